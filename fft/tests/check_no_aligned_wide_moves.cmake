# Fails when the disassembly of LIBRARY holds an aligned 256- or 512-bit move to or from memory
# (vmovaps, vmovapd, vmovdqa, vmovdqa32, vmovdqa64 with a ymm or zmm register and an address), or
# holds no 256-bit instruction at all (then the wide paths were not built and the check would
# prove nothing). On Windows the stack is aligned to 16 bytes only, so such a move to a spill slot
# can fault; the wide executors must be assembled with unaligned moves alone.
#   cmake -DOBJDUMP=<objdump> -DLIBRARY=<file> -P check_no_aligned_wide_moves.cmake
include("${CMAKE_CURRENT_LIST_DIR}/disassembly.cmake")
string(REGEX MATCHALL "[\t ]vmov(ap[sd]|dqa|dqa32|dqa64)[\t ]+[^\n]*%[yz]mm[^\n]*" aligned
       "${disassembly}")
list(FILTER aligned INCLUDE REGEX "\\(")
if(aligned)
  list(LENGTH aligned count)
  list(GET aligned 0 first)
  message(FATAL_ERROR "${count} aligned wide moves to or from memory in ${LIBRARY}, first: ${first}")
endif()
string(REGEX MATCH "%ymm" wide "${disassembly}")
if(NOT wide)
  message(FATAL_ERROR "no 256-bit instruction in ${LIBRARY}: the wide paths are missing")
endif()
message(STATUS "no aligned wide move to or from memory in ${LIBRARY}")
