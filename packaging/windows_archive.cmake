# Script mode: makes the Windows archive of a Windows build and checks it.
#
#   cmake -DBUILD_DIR=<build> -DOUTPUT_DIR=<dir> [-DCONFIG=<config>] [-DEXPECTED=<file list>]
#         [-DCONSUMERS=ON] [-DEMULATOR=<command, words separated by |>] [-DONLY_RUN=ON]
#         -P windows_archive.cmake
#
# Installs the build into a staging prefix, strips the DLLs and zips it as
# <OUTPUT_DIR>/vornquarn-<version>-windows-<processor>.zip, with bin/ (the libraries' DLLs and
# the compiler's runtime DLLs they need), lib/ (import libraries, CMake packages, pkg-config
# modules), include/ and LICENSE (the MIT licence) at the top. Then checks the archive:
# - every DLL that a DLL in bin/ imports is in bin/ too, or is one of Windows' own DLLs;
# - the archive's entries, sorted, are exactly the lines of EXPECTED (by default
#   windows-<processor>.files beside this script, when there is one; blank lines and lines
#   starting with '#' are ignored; "@CONFIG@" stands for the configuration in lower case);
# - with CONSUMERS: the archive, unpacked into <OUTPUT_DIR>/<archive name>.unpacked, builds the
#   consumer programs (consumers/src) with pkg-config and its import libraries, into its bin/;
# - with EMULATOR (the build's way to run Windows programs): those programs run from the
#   unpacked bin/ directory, whose DLLs the Windows loader takes first, and print what they
#   must; then the unpacked archive is removed.
# ONLY_RUN (with EMULATOR) does the last step alone, on the programs that an earlier call with
# CONSUMERS built: the test windows_archive_consumers, which a host that cannot run the
# build's programs leaves out while windows_archive still makes and checks the archive.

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
cached(STRIP CMAKE_STRIP)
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
set(unpacked "${OUTPUT_DIR}/${name}.unpacked")
# "<program>|<source>|<modules, comma-separated>|<a line it must print>"
set(consumers
  "fft_vuops|fft_vuops.c|vornfft-double,vuops|vuops popped: 3 2 1"
  "stack_basic|stack.cpp|quarn_stacktrace_basic,quarn_context|frames captured: some"
  "stack_noop|stack.cpp|quarn_stacktrace_noop,quarn_context|frames captured: none"
  "thrower|thrower.cpp|hxtba,quarn_system,quarn_date_time|caught std::bad_alloc: std::bad_alloc")

if(NOT ONLY_RUN)
  file(REMOVE_RECURSE "${stage}" "${unpacked}")
  file(REMOVE "${archive}")
  file(MAKE_DIRECTORY "${stage}")
  run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${stage}")
  # The licence at the top, where a user who unpacks the archive looks for it.
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/../LICENSE" DESTINATION "${stage}")
  # Without debug information: the compiler's own libstdc++ DLL carries 20 MB of it.
  file(GLOB stage_dlls "${stage}/bin/*.dll")
  foreach(dll IN LISTS stage_dlls)
    run(ignored "${STRIP}" --strip-unneeded "${dll}")
  endforeach()
  # The pkg-config modules name the prefix they were installed into; the archive's are to work
  # wherever it is unpacked, so their prefix is their own place, two levels up.
  file(GLOB pc_files "${stage}/lib/pkgconfig/*.pc")
  foreach(pc IN LISTS pc_files)
    file(READ "${pc}" text)
    string(REPLACE "prefix=${stage}\n" "prefix=\${pcfiledir}/../..\n" text "${text}")
    file(WRITE "${pc}" "${text}")
  endforeach()
  # No file may name the staging directory.
  file(GLOB_RECURSE text_files "${stage}/*.pc" "${stage}/*.cmake" "${stage}/*.h" "${stage}/*.hpp")
  foreach(file IN LISTS text_files)
    file(STRINGS "${file}" hits REGEX "${stage}")
    if(hits)
      fail("${file} names the staging directory: ${hits}")
    endif()
  endforeach()

  file(GLOB top RELATIVE "${stage}" "${stage}/*")
  list(SORT top)
  run(ignored "${CMAKE_COMMAND}" -E chdir "${stage}" "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip ${top})
  message(STATUS "wrote ${archive}")

  # --- the DLLs find what they import ------------------------------------------------------------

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

  # --- the whole file list -----------------------------------------------------------------------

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

  # --- programs built against the unpacked archive -----------------------------------------------

  if(CONSUMERS)
    # The build's compilers, as it recorded them.
    get_filename_component(platform_dir "${system_file}" DIRECTORY)
    include("${platform_dir}/CMakeCCompiler.cmake")
    include("${platform_dir}/CMakeCXXCompiler.cmake")
    set(C_COMPILER "${CMAKE_C_COMPILER}")
    set(CXX_COMPILER "${CMAKE_CXX_COMPILER}")
    find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
    file(MAKE_DIRECTORY "${unpacked}")
    run(ignored "${CMAKE_COMMAND}" -E chdir "${unpacked}" "${CMAKE_COMMAND}" -E tar xf "${archive}")
    set(ENV{PKG_CONFIG_LIBDIR} "${unpacked}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    foreach(entry IN LISTS consumers)
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 program)
      list(GET fields 1 source)
      list(GET fields 2 modules)
      string(REPLACE "," ";" modules "${modules}")
      run(flags "${PKG_CONFIG}" --cflags --libs ${modules})
      separate_arguments(flags UNIX_COMMAND "${flags}")
      if(source MATCHES "\\.c$")
        set(compile "${C_COMPILER}" -std=c11)
      else()
        set(compile "${CXX_COMPILER}" -std=c++17)
      endif()
      run(ignored ${compile} -Wall -Wextra -Werror "${CMAKE_CURRENT_LIST_DIR}/consumers/src/${source}"
          -o "${unpacked}/bin/${program}.exe" ${flags})
      message(STATUS "${program}: built against the unpacked archive")
    endforeach()
  endif()

endif()  # NOT ONLY_RUN

# --- the programs run from the unpacked archive's bin/ -------------------------------------------

if(EMULATOR)
  string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
  foreach(entry IN LISTS consumers)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 3 expected_line)
    set(exe "${unpacked}/bin/${program}.exe")
    if(NOT EXISTS "${exe}")
      fail("${exe} is missing: it is built by the test windows_archive (CONSUMERS=ON)")
    endif()
    run(output ${EMULATOR} "${exe}")
    string(REPLACE "\r" "" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    if(NOT expected_line IN_LIST lines)
      fail("${program}, built against the archive, does not print \"${expected_line}\":\n${output}")
    endif()
    message(STATUS "${program}: runs from the unpacked archive's bin/")
  endforeach()
  file(REMOVE_RECURSE "${unpacked}")
endif()
