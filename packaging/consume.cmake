# Included by the install tests (install_and_consume.cmake, debian_packages_test.sh through
# consume_installed.cmake): builds the consumer programs against installed libraries twice,
# with CMake's find_package and with pkg-config and a plain compiler command line, runs every
# program and checks every line it prints.
#
# Inputs: LIBRARIES (the installed packages), PREFIX_LIBDIR (where their files are),
# WORK_DIR, CONSUMERS_DIR, CONFIG, GENERATOR, C_COMPILER, CXX_COMPILER, C_FLAGS, CXX_FLAGS,
# EXE_LINKER_FLAGS, PKG_CONFIG, VERSION, VERSION_MAJOR, SIZEOF_VOID_P, and
#   PREFIX      the installation prefix, handed to find_package, pkg-config and the run-time
#               search path; empty for libraries installed in the system's own directories,
#               which both tools and the loader find without help
#   LOADED_LIBDIR_REGEX  (optional) a regex for the directory the loader reports for a loaded
#               library (a system library directory can be reached through several paths);
#               by default PREFIX_LIBDIR itself
# and the functions run() and fail().

# --- the consumer programs and what they must print ------------------------------------------

# The programs to build, each "<name>|<source>|<packages, comma-separated>", for the
# packages that this build installed.
set(programs "")
foreach(entry
    "fft_vuops|fft_vuops.c|vornfft-double,vuops"
    "stack_basic|stack.cpp|quarn_stacktrace_basic,quarn_context"
    "stack_noop|stack.cpp|quarn_stacktrace_noop,quarn_context"
    "thrower|thrower.cpp|hxtba,quarn_system,quarn_date_time")
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 2 needs)
  string(REPLACE "," ";" needs "${needs}")
  set(available ON)
  foreach(package IN LISTS needs)
    if(NOT package IN_LIST LIBRARIES)
      set(available OFF)
    endif()
  endforeach()
  if(available)
    list(APPEND programs "${entry}")
  else()
    list(GET fields 0 name)
    message(STATUS "not built: ${name} (needs ${needs})")
  endif()
endforeach()

run(page_size getconf PAGESIZE)
string(STRIP "${page_size}" page_size)
math(EXPR address_digits "${SIZEOF_VOID_P} * 2")
string(REPEAT "[0-9A-F]" ${address_digits} address)
set(address "0x${address}")

# check_lines(<program> <output> <line-regex>...): the output must be exactly one line per
# regex, each matching its whole line. A regex "<regex>*" stands for any number of lines
# matching <regex>, at least one.
function(check_lines program output)
  string(REGEX REPLACE "\n$" "" output "${output}")
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(patterns ${ARGN})
  list(LENGTH lines line_count)
  set(i 0)
  foreach(pattern IN LISTS patterns)
    set(repeat OFF)
    if(pattern MATCHES "^(.*)\\*$")
      set(repeat ON)
      set(pattern "${CMAKE_MATCH_1}")
    endif()
    set(matched 0)
    while(i LESS line_count)
      list(GET lines ${i} line)
      if(NOT line MATCHES "^${pattern}$")
        break()
      endif()
      math(EXPR i "${i} + 1")
      math(EXPR matched "${matched} + 1")
      if(NOT repeat)
        break()
      endif()
    endwhile()
    if(matched EQUAL 0)
      if(i LESS line_count)
        list(GET lines ${i} line)
      else()
        set(line "<end of output>")
      endif()
      fail("${program}: line ${i} is\n  ${line}\nexpected a line matching\n  ${pattern}\nwhole output:\n${output}")
    endif()
  endforeach()
  if(i LESS line_count)
    list(GET lines ${i} line)
    fail("${program}: unexpected line ${i}:\n  ${line}\nwhole output:\n${output}")
  endif()
endfunction()

# regex_quote(<out> <text>): <text> as a regex matching exactly itself.
function(regex_quote out text)
  string(REGEX REPLACE "([][+.*?()^$|\\\\{}])" "\\\\\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# run_program(<how> <name> <executable>): runs a consumer and checks its output.
function(run_program how name executable)
  run(output "${executable}")
  get_filename_component(real_executable "${executable}" REALPATH)
  regex_quote(exe "${real_executable}")
  if(LOADED_LIBDIR_REGEX)
    set(lib "${LOADED_LIBDIR_REGEX}/libquarn_stacktrace_basic\\.so\\.${VERSION_MAJOR}")
  else()
    regex_quote(lib "${PREFIX_LIBDIR}/libquarn_stacktrace_basic.so.${VERSION_MAJOR}")
  endif()
  if(name STREQUAL "fft_vuops")
    check_lines("${how} ${name}" "${output}"
      "fft\\[0\\] = 10\\.000 \\+0\\.000i"
      "fft\\[1\\] = -2\\.000 \\+2\\.000i"
      "fft\\[2\\] = -2\\.000 \\+0\\.000i"
      "fft\\[3\\] = -2\\.000 -2\\.000i"
      "fftr\\[0\\] = 4\\.000 \\+0\\.000i"
      "fftr\\[1\\] = 1\\.000 -2\\.414i"
      "fftr\\[2\\] = 0\\.000 \\+0\\.000i"
      "fftr\\[3\\] = 1\\.000 -0\\.414i"
      "fftr\\[4\\] = 0\\.000 \\+0\\.000i"
      "cached round trip / 6 = 1\\.000 \\+2\\.000i \\.\\.\\. 11\\.000 \\+12\\.000i"
      "next fast size after 97 = 100"
      "vuops popped: 3 2 1"
      "vuops lock free = 1")
  elseif(name STREQUAL "stack_basic")
    # The innermost frames are the program's own; the first one inside collect is the
    # library's, loaded from the prefix.
    check_lines("${how} ${name}" "${output}"
      "frames captured: some"
      " 0# ${address} in ${exe}"
      "( [1-9]|[1-9][0-9])# ${address}( in /.+)?*"
      "inside the library: \\[${address} in ${lib}\\]"
      "page size: ${page_size} \\(a power of two\\)"
      "stack sizes: minimum 4096, default 131072, maximum 1073741824, unbounded"
      "stack context copy: 1 0")
  elseif(name STREQUAL "stack_noop")
    check_lines("${how} ${name}" "${output}"
      "frames captured: none"
      "inside the library: \\[\\]"
      "page size: ${page_size} \\(a power of two\\)"
      "stack sizes: minimum 4096, default 131072, maximum 1073741824, unbounded"
      "stack context copy: 1 0")
  elseif(name STREQUAL "thrower")
    check_lines("${how} ${name}" "${output}"
      "placeholders called"
      "caught std::bad_alloc: std::bad_alloc")
  endif()
  message(STATUS "${how} ${name}: output as expected")
endfunction()

# --- find_package ----------------------------------------------------------------------------

set(names "")
foreach(entry IN LISTS programs)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(APPEND names ${name})
endforeach()

set(consumer "${WORK_DIR}/find_package")
file(WRITE "${WORK_DIR}/find_package_settings.cmake" "
set(CMAKE_BUILD_TYPE [[${CONFIG}]] CACHE STRING \"\")
set(CMAKE_C_COMPILER [[${C_COMPILER}]] CACHE FILEPATH \"\")
set(CMAKE_CXX_COMPILER [[${CXX_COMPILER}]] CACHE FILEPATH \"\")
set(CMAKE_C_FLAGS [[${C_FLAGS}]] CACHE STRING \"\")
set(CMAKE_CXX_FLAGS [[${CXX_FLAGS}]] CACHE STRING \"\")
set(CMAKE_EXE_LINKER_FLAGS [[${EXE_LINKER_FLAGS}]] CACHE STRING \"\")
set(CMAKE_PREFIX_PATH [[${PREFIX}]] CACHE PATH \"\")
set(CMAKE_FIND_USE_PACKAGE_REGISTRY OFF CACHE BOOL \"\")
set(CMAKE_COMPILE_WARNING_AS_ERROR ON CACHE BOOL \"\")
set(VQ_VERSION [[${VERSION}]] CACHE STRING \"\")
set(VQ_PACKAGES [[${LIBRARIES}]] CACHE STRING \"\")
")
run(ignored "${CMAKE_COMMAND}" -S "${CONSUMERS_DIR}/find_package" -B "${consumer}"
    -G "${GENERATOR}" -C "${WORK_DIR}/find_package_settings.cmake")
run(ignored "${CMAKE_COMMAND}" --build "${consumer}")

# Every package must have come from the installation under test (a system directory may be
# found through a symbolic link, such as /lib -> usr/lib).
file(STRINGS "${consumer}/CMakeCache.txt" found_dirs REGEX "_DIR:PATH=")
foreach(line IN LISTS found_dirs)
  if(line MATCHES "^([^:]+)_DIR:PATH=(.*)$" AND CMAKE_MATCH_1 IN_LIST LIBRARIES)
    get_filename_component(found "${CMAKE_MATCH_2}" REALPATH)
    get_filename_component(expected "${PREFIX_LIBDIR}/cmake/${CMAKE_MATCH_1}" REALPATH)
    if(NOT found STREQUAL expected)
      fail("find_package(${CMAKE_MATCH_1}) found ${CMAKE_MATCH_2}, not ${PREFIX_LIBDIR}/cmake/${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()

foreach(name IN LISTS names)
  run_program("find_package" ${name} "${consumer}/${name}")
endforeach()

# --- pkg-config and a plain compiler command line --------------------------------------------

if(NOT PKG_CONFIG)
  fail("pkg-config not found (scripts/deps.sh installs it)")
endif()
if(PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX_LIBDIR}/pkgconfig")
  set(rpath "-Wl,-rpath,${PREFIX_LIBDIR}")
else()
  # pkg-config's own search path, as a user of the system's packages has it.
  unset(ENV{PKG_CONFIG_LIBDIR})
  set(rpath "")
endif()
set(ENV{PKG_CONFIG_PATH} "")
foreach(library IN LISTS LIBRARIES)
  run(module_version "${PKG_CONFIG}" --modversion ${library})
  string(STRIP "${module_version}" module_version)
  if(NOT module_version STREQUAL VERSION)
    fail("pkg-config gives ${library} version ${module_version}, expected ${VERSION}")
  endif()
  run(module_libdir "${PKG_CONFIG}" --variable=libdir ${library})
  string(STRIP "${module_libdir}" module_libdir)
  get_filename_component(module_libdir_real "${module_libdir}" REALPATH)
  get_filename_component(prefix_libdir_real "${PREFIX_LIBDIR}" REALPATH)
  if(NOT module_libdir_real STREQUAL prefix_libdir_real)
    fail("pkg-config gives ${library} the library directory ${module_libdir}, expected ${PREFIX_LIBDIR}")
  endif()
endforeach()

set(consumer "${WORK_DIR}/pkg_config")
file(MAKE_DIRECTORY "${consumer}")
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")
foreach(entry IN LISTS programs)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  list(GET fields 2 modules)
  string(REPLACE "," ";" modules "${modules}")
  run(cflags "${PKG_CONFIG}" --cflags ${modules})
  run(libs "${PKG_CONFIG}" --libs ${modules})
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  if(source MATCHES "\\.c$")
    set(compile "${C_COMPILER}" -std=c11 ${c_flags})
  else()
    set(compile "${CXX_COMPILER}" -std=c++17 ${cxx_flags})
  endif()
  # As a user would type it: cc -Wall prog.c $(pkg-config --cflags --libs ...) -Wl,-rpath,...
  run(ignored ${compile} -Wall -Wextra -Werror ${cflags} "${CONSUMERS_DIR}/src/${source}"
      -o "${consumer}/${name}" ${link_flags} ${libs} ${rpath})
  run_program("pkg-config" ${name} "${consumer}/${name}")
endforeach()

list(LENGTH programs count)
message(STATUS "${count} programs built both ways against ${PREFIX_LIBDIR}, all output as expected")
