# Script mode: compares a shared library's exported functions with an expected list.
# Inputs: LIBRARY, EXPECTED, NM, OBJDUMP, CXXFILT.
# For a DLL, a list <EXPECTED>.windows next to the expected list takes its place when it
# exists (for names that the Windows toolchain decorates differently).

if(LIBRARY MATCHES "\\.dll$")
  # PE: the export table printed by objdump -p, between "[Ordinal/Name Pointer] Table" and
  # the next blank line; each row is "[ n] name".
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}")
  endif()
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]*\\[[^\n]*\n)*)" table "${dump}")
  set(table "${CMAKE_MATCH_1}")
  # Drop the "[ n] " row prefixes before splitting the rows into a list: an unbalanced
  # bracket inside a list element would stop CMake from splitting at the next ';'.
  string(REGEX REPLACE "[ \t]*\\[[ 0-9]*\\][ \t]*" "" table "${table}")
  string(STRIP "${table}" table)
  string(REPLACE "\n" ";" mangled "${table}")
else()
  # ELF: defined dynamic symbols of code and data, without the linker's own markers.
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  string(REPLACE "\n" ";" lines "${dump}")
  set(mangled "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* +[TtWwDdBbRrVviu] +([^ ]+)$")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
        list(APPEND mangled "${name}")
      endif()
    endif()
  endforeach()
endif()

# A DLL's export table names functions without the symbol prefix of the target's object files
# (32-bit Windows puts an underscore before every C and C++ name, which the export table drops):
# c++filt must take the names as they are instead of stripping that prefix first.
set(filt_options "")
if(LIBRARY MATCHES "\\.dll$")
  set(filt_options --no-strip-underscore)
endif()
set(actual "")
foreach(name IN LISTS mangled)
  execute_process(COMMAND ${CXXFILT} ${filt_options} "${name}" OUTPUT_VARIABLE demangled OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND actual "${demangled}")
endforeach()
list(SORT actual)

if(LIBRARY MATCHES "\\.dll$" AND EXISTS "${EXPECTED}.windows")
  set(EXPECTED "${EXPECTED}.windows")
endif()
file(STRINGS ${EXPECTED} expected_lines)
set(expected "")
foreach(line IN LISTS expected_lines)
  string(STRIP "${line}" line)
  if(line AND NOT line MATCHES "^#")
    list(APPEND expected "${line}")
  endif()
endforeach()
list(SORT expected)

if(NOT actual STREQUAL expected)
  string(REPLACE ";" "\n  " a "${actual}")
  string(REPLACE ";" "\n  " e "${expected}")
  message(FATAL_ERROR "Exported symbols of ${LIBRARY} differ.\nExpected:\n  ${e}\nActual:\n  ${a}")
endif()
message(STATUS "Exports of ${LIBRARY} match ${EXPECTED}")
