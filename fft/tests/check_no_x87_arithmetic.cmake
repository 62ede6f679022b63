# Fails when any function of the FFT code in LIBRARY (names containing vornfft, and the exported
# vorn_ and vfc_ functions) computes with the x87 unit: on 32-bit x86 its 80-bit registers
# would round a product or sum to double only on the way to memory, or twice. Loads and stores
# of the x87 stack stay allowed (32-bit x86 returns a double there), arithmetic does not.
# Code of the C runtime inside the library (its cos, sin and sqrt) is not the FFT's.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P check_no_x87_arithmetic.cmake
include("${CMAKE_CURRENT_LIST_DIR}/disassembly.cmake")
# One block per function: its label line and its instruction lines, up to the blank line.
string(REGEX MATCHALL "[0-9a-f]+ <[^>\n]*(vornfft|_vorn_|_vfc_)[^>\n]*>:\n([^\n]+\n)*"
       functions "${disassembly}")
list(LENGTH functions count)
if(count LESS 20)
  message(FATAL_ERROR "found only ${count} FFT functions in ${LIBRARY}")
endif()
set(x87 "[\t ]f(i?(add|subr?|mul|divr?)[lsp]?|sqrt|prem1?|scale|rndint|sin|cos|sincos|ptan|patan|yl2x(p1)?|2xm1)[\t \n]")
set(failures "")
foreach(function IN LISTS functions)
  if(function MATCHES "${x87}")
    string(REGEX MATCH "<[^>]+>" name "${function}")
    list(APPEND failures "${name}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "x87 arithmetic in ${LIBRARY}: ${failures}")
endif()
message(STATUS "no x87 arithmetic in the ${count} FFT functions of ${LIBRARY}")
