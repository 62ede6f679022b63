# Script mode: makes the Windows archive of a Windows build and checks it.
#
#   cmake -DBUILD_DIR=<build> -DOUTPUT_DIR=<dir> [-DCONFIG=<config>] [-DEXPECTED=<file list>]
#         -P windows_archive.cmake
#
# Installs the build into a staging prefix and zips it as
# <OUTPUT_DIR>/vornquarn-<version>-windows-<processor>.zip, with bin/ (the libraries' DLLs and
# the compiler's runtime DLLs they need), lib/ (import libraries, CMake packages, pkg-config
# modules) and include/ at the top. Then checks the archive:
# - every DLL that a DLL in bin/ imports is in bin/ too, or is one of Windows' own DLLs;
# - the archive's entries, sorted, are exactly the lines of EXPECTED (by default
#   windows-<processor>.files beside this script, when there is one; blank lines and lines
#   starting with '#' are ignored; "@CONFIG@" stands for the configuration in lower case).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/run_helpers.cmake")
foreach(input BUILD_DIR OUTPUT_DIR)
  if(NOT ${input})
    fail("windows_archive.cmake: ${input} is required")
  endif()
  get_filename_component(${input} "${${input}}" ABSOLUTE)
endforeach()
if(NOT CONFIG)
  set(CONFIG RelWithDebInfo)
endif()

# The version, the processor and the tools, as the build recorded them.
function(cached out variable)
  file(STRINGS "${BUILD_DIR}/CMakeCache.txt" line REGEX "^${variable}:")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
cached(version CMAKE_PROJECT_VERSION)
cached(project CMAKE_PROJECT_NAME)
cached(OBJDUMP CMAKE_OBJDUMP)
file(GLOB system_files "${BUILD_DIR}/CMakeFiles/*/CMakeSystem.cmake")
list(GET system_files 0 system_file)
include("${system_file}")
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  fail("${BUILD_DIR} is a build for ${CMAKE_SYSTEM_NAME}, not Windows")
endif()
set(name "${project}-${version}-windows-${CMAKE_SYSTEM_PROCESSOR}")
if(NOT DEFINED EXPECTED AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/windows-${CMAKE_SYSTEM_PROCESSOR}.files")
  set(EXPECTED "${CMAKE_CURRENT_LIST_DIR}/windows-${CMAKE_SYSTEM_PROCESSOR}.files")
endif()

set(stage "${OUTPUT_DIR}/${name}.stage")
set(archive "${OUTPUT_DIR}/${name}.zip")
file(REMOVE_RECURSE "${stage}")
file(REMOVE "${archive}")
file(MAKE_DIRECTORY "${stage}")
run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${stage}")
file(GLOB top RELATIVE "${stage}" "${stage}/*")
list(SORT top)
run(ignored "${CMAKE_COMMAND}" -E chdir "${stage}" "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip ${top})
message(STATUS "wrote ${archive}")

# --- the DLLs find what they import ----------------------------------------------------------

# Windows' own DLLs, which every Windows installation has.
set(system_dlls kernel32.dll msvcrt.dll ntdll.dll advapi32.dll user32.dll dbghelp.dll psapi.dll
                ucrtbase.dll)
file(GLOB dlls RELATIVE "${stage}/bin" "${stage}/bin/*.dll")
string(TOLOWER "${dlls}" shipped)
foreach(dll IN LISTS dlls)
  run(dump "${OBJDUMP}" -p "${stage}/bin/${dll}")
  string(REGEX MATCHALL "DLL Name: [^\n]+" rows "${dump}")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^DLL Name: " "" imported "${row}")
    string(STRIP "${imported}" imported)
    string(TOLOWER "${imported}" imported_lower)
    if(NOT imported_lower IN_LIST shipped AND NOT imported_lower IN_LIST system_dlls
       AND NOT imported_lower MATCHES "^api-ms-win-")
      fail("bin/${dll} imports ${imported}, which the archive does not contain")
    endif()
  endforeach()
endforeach()

# --- the whole file list ---------------------------------------------------------------------

if(EXPECTED)
  run(listing "${CMAKE_COMMAND}" -E tar tf "${archive}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" actual "${listing}")
  list(SORT actual)
  file(STRINGS "${EXPECTED}" expected_lines)
  set(expected "")
  foreach(line IN LISTS expected_lines)
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
      string(TOLOWER "${CONFIG}" config)
      string(REPLACE "@CONFIG@" "${config}" line "${line}")
      list(APPEND expected "${line}")
    endif()
  endforeach()
  list(SORT expected)
  if(NOT actual STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${actual})
    set(extra ${actual})
    list(REMOVE_ITEM extra ${expected})
    string(REPLACE ";" "\n  " missing "${missing}")
    string(REPLACE ";" "\n  " extra "${extra}")
    string(REPLACE ";" "\n  " all "${actual}")
    fail("${archive} differs from ${EXPECTED}.\nMissing:\n  ${missing}\nUnexpected:\n  ${extra}\nWhole list:\n  ${all}")
  endif()
  list(LENGTH actual count)
  message(STATUS "${archive}: ${count} entries as listed in ${EXPECTED}")
endif()
