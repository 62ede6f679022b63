# Fails when the disassembly of LIBRARY holds any fused multiply-add or multiply-subtract
# instruction (x86 vfmadd/vfmsub/vfnmadd/vfnmsub and their add-subtract forms; 32-bit ARM vfma/
# vfms/vfnma/vfnms; 64-bit ARM fmadd/fmsub/fnmadd/fnmsub and the vector fmla/fmls). Every
# product and sum of the FFT code must be rounded on its own.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P check_no_fused_multiply_add.cmake
# With -DLISTING=<file> instead, the check reads that text as the disassembly (for testing the
# check itself).
if(DEFINED LISTING)
  file(READ "${LISTING}" disassembly)
  set(LIBRARY "${LISTING}")
else()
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
endif()
# A mnemonic, preceded by the address column's tab or a space and followed by its operands.
# fmax, fmaxnm, fmin and fmul are not fused and must not match.
set(mnemonic "v?fn?m(add|sub)[a-z0-9]*|vfn?m[as][a-z0-9.]*|fml[as][a-z0-9.]*")
string(REGEX MATCHALL "[\t ](${mnemonic})[\t ][^\n]*" fused "${disassembly}")
if(fused)
  list(LENGTH fused count)
  list(GET fused 0 first)
  message(FATAL_ERROR "${count} fused multiply-add instructions in ${LIBRARY}, first: ${first}")
endif()
message(STATUS "no fused multiply-add in ${LIBRARY}")
