# Fails when the disassembly of LIBRARY holds any fused multiply-add or multiply-subtract
# instruction (x86 vfmadd/vfmsub/vfnmadd/vfnmsub and their add-subtract forms; ARM vfma/vfms/
# vfnma/vfnms). Every product and sum of the FFT code must be rounded on its own.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P check_no_fused_multiply_add.cmake
execute_process(COMMAND "${OBJDUMP}" -d "${LIBRARY}"
                OUTPUT_VARIABLE disassembly
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed (${status})")
endif()
string(LENGTH "${disassembly}" size)
if(size LESS 1000)
  message(FATAL_ERROR "${OBJDUMP} printed no disassembly for ${LIBRARY}")
endif()
string(REGEX MATCHALL "[\t ]v?fn?m(add|sub|a|s)[a-z0-9.]*[\t ][^\n]*" fused "${disassembly}")
if(fused)
  list(LENGTH fused count)
  list(GET fused 0 first)
  message(FATAL_ERROR "${count} fused multiply-add instructions in ${LIBRARY}, first: ${first}")
endif()
message(STATUS "no fused multiply-add in ${LIBRARY}")
