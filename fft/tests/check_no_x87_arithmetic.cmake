# Fails when any code in LIBRARY computes with the x87 unit. On 32-bit x86 its 80-bit registers
# round a product or sum to double only on the way to memory, or twice, and its transcendental
# instructions (fsin, fsincos, ...) use their own 66-bit pi: results would differ from the other
# targets'. Every double operation must be done with SSE2.
#
# The whole DLL is checked, not only the FFT's functions: also what the linker put into it
# besides them, the C runtime's start-up, thread-local-storage and relocation code and libgcc's
# helpers (such as __chkstk_ms and __cpu_indicator_init). What the DLL imports is not in it: the
# C runtime's malloc, memcpy and the like from msvcrt.dll, libgcc's 64-bit integer division from
# its DLL; none of them computes with doubles. The library calls none of the C runtime's math
# functions: its cosine and sine are its own (src/sincos*.cpp).
#
# Allowed: loads and stores of the x87 stack (fld, fst, fild, fistp and their forms), since
# 32-bit x86 returns a double in st(0) and moving a double through it rounds nothing, and the
# unit's control instructions (the C runtime's _fpreset runs fninit).
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P check_no_x87_arithmetic.cmake
include("${CMAKE_CURRENT_LIST_DIR}/disassembly.cmake")
# One block per function (or per unnamed piece of a section): its label line and its instruction
# lines, up to the blank line.
string(REGEX MATCHALL "[0-9a-f]+ <[^>\n]*>:\n([^\n]+\n)*" functions "${disassembly}")
list(LENGTH functions count)
# The FFT's own functions must be among them, or the disassembly was not read as intended.
string(REGEX MATCHALL "\n[0-9a-f]+ <[^>\n]*(vornfft|_vorn_|_vfc_)[^>\n]*>:" fft_functions
       "${disassembly}")
list(LENGTH fft_functions fft_count)
if(fft_count LESS 20)
  message(FATAL_ERROR "found only ${fft_count} FFT functions in ${LIBRARY}")
endif()
# An instruction line: the address, a tab, the mnemonic, its operands if any.
set(x87 "\tf(i?(add|subr?|mul|divr?)[lsp]?|sqrt|prem1?|scale|rndint|sin|cos|sincos|ptan|patan|yl2x(p1)?|2xm1)( [^\n]*)?\n")
set(failures "")
foreach(function IN LISTS functions)
  string(REGEX MATCHALL "${x87}" instructions "${function}")
  if(instructions)
    string(REGEX MATCH "<[^>]+>" name "${function}")
    list(LENGTH instructions instruction_count)
    list(GET instructions 0 first)
    string(STRIP "${first}" first)
    string(APPEND failures "\n  ${name}: ${instruction_count} x87 instructions, first: ${first}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "x87 arithmetic in ${LIBRARY}:${failures}")
endif()
message(STATUS "no x87 arithmetic in the ${count} functions of ${LIBRARY} (${fft_count} of the FFT)")
