# Included by the disassembly checks run with cmake -P: sets `disassembly` to the output of
# OBJDUMP -d --no-show-raw-insn on LIBRARY ("mnemonic operands" per instruction line), or fails.
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${LIBRARY}"
                OUTPUT_VARIABLE disassembly
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed (${status})")
endif()
