# The installation tests. install_and_consume installs this build into a fresh prefix, then
# builds small programs against the installed libraries, once with CMake's find_package and
# once with pkg-config and a plain compiler command line, and runs them; debian_packages does
# the same with the Debian packages installed on the machine; windows_archive makes and checks
# the Windows archive.
#
# Read at the end of the top-level directory (cmake/VqInstall.cmake), when every library
# target exists.

get_property(_vq_libraries GLOBAL PROPERTY VQ_INSTALLED_LIBRARIES)
if(NOT VQ_BUILD_TESTS OR NOT _vq_libraries)
  return()
endif()

if(WIN32)
  # The Windows archive (scripts/package.sh writes it too), checked against its file list
  # windows-<processor>.files when there is one, and used by programs run under the emulator.
  if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/windows-${CMAKE_SYSTEM_PROCESSOR}.files")
    message(STATUS "windows_archive: no file list windows-${CMAKE_SYSTEM_PROCESSOR}.files; only the DLL imports are checked")
  endif()
  # Two tests: windows_archive makes the archive, checks it and builds the consumer programs
  # against it, which needs no emulator; windows_archive_consumers runs them under the emulator
  # (a host that cannot run the build's programs leaves that one out).
  string(REPLACE ";" "|" _vq_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(_vq_archive_args -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCONFIG=$<CONFIG>
    -DOUTPUT_DIR=${CMAKE_BINARY_DIR}/packaging/windows_archive)
  add_test(NAME windows_archive
    COMMAND ${CMAKE_COMMAND} ${_vq_archive_args} -DCONSUMERS=ON
      -P ${CMAKE_CURRENT_LIST_DIR}/windows_archive.cmake)
  add_test(NAME windows_archive_consumers
    COMMAND ${CMAKE_COMMAND} ${_vq_archive_args} -DONLY_RUN=ON "-DEMULATOR=${_vq_emulator}"
      -P ${CMAKE_CURRENT_LIST_DIR}/windows_archive.cmake)
  set_tests_properties(windows_archive PROPERTIES LABELS packaging FIXTURES_SETUP windows_archive)
  set_tests_properties(windows_archive_consumers PROPERTIES LABELS packaging
    FIXTURES_REQUIRED windows_archive)
endif()

if(CMAKE_CROSSCOMPILING)
  vq_add_skipped_test(install_and_consume
    "libraries built for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}: the consumer programs are built and run on the host only")
  return()
endif()

find_program(VQ_PKG_CONFIG NAMES pkg-config pkgconf)

# The settings go through files: lists and flags would not survive a test's command line.
# The consumer programs' build: compilers, flags and tools.
set(_vq_consumer_settings "
set(CONFIG [[$<CONFIG>]])
set(CONSUMERS_DIR [[${CMAKE_CURRENT_LIST_DIR}/consumers]])
set(VERSION [[${PROJECT_VERSION}]])
set(VERSION_MAJOR [[${PROJECT_VERSION_MAJOR}]])
set(GENERATOR [[${CMAKE_GENERATOR}]])
set(C_COMPILER [[${CMAKE_C_COMPILER}]])
set(CXX_COMPILER [[${CMAKE_CXX_COMPILER}]])
set(C_FLAGS [[${CMAKE_C_FLAGS}]])
set(CXX_FLAGS [[${CMAKE_CXX_FLAGS}]])
set(EXE_LINKER_FLAGS [[${CMAKE_EXE_LINKER_FLAGS}]])
set(PKG_CONFIG [[${VQ_PKG_CONFIG}]])
set(READELF [[${CMAKE_READELF}]])
set(SIZEOF_VOID_P [[${CMAKE_SIZEOF_VOID_P}]])
")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/packaging/install_and_consume_$<CONFIG>.cmake" CONTENT "
set(BUILD_DIR [[${CMAKE_BINARY_DIR}]])
set(WORK_DIR [[${CMAKE_BINARY_DIR}/packaging/install_and_consume]])
set(LIBRARIES [[${_vq_libraries}]])
set(LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
${_vq_consumer_settings}")

add_test(NAME install_and_consume
  COMMAND ${CMAKE_COMMAND}
    -DSETTINGS=${CMAKE_BINARY_DIR}/packaging/install_and_consume_$<CONFIG>.cmake
    -P ${CMAKE_CURRENT_LIST_DIR}/install_and_consume.cmake)
set_tests_properties(install_and_consume PROPERTIES LABELS packaging TIMEOUT 900)

# The Debian package test: installs the packages of scripts/package.sh on this machine, uses
# them from /usr and removes them (debian_packages_test.sh). Sanitizer builds leave it to the
# plain one: it installs the same packages.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT VQ_SANITIZED)
  set(VQ_DEBIAN_PACKAGES_DIR "${PROJECT_SOURCE_DIR}/build/packages" CACHE PATH
      "Where the Debian package test finds the packages of scripts/package.sh")
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/packaging/debian_packages_$<CONFIG>.cmake"
       CONTENT "${_vq_consumer_settings}")
  add_test(NAME debian_packages
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_packages_test.sh "${VQ_DEBIAN_PACKAGES_DIR}"
      "${PROJECT_VERSION}-${VQ_DEBIAN_REVISION}"
      ${CMAKE_BINARY_DIR}/packaging/debian_packages_$<CONFIG>.cmake
      ${CMAKE_BINARY_DIR}/packaging/debian_packages)
  set_tests_properties(debian_packages PROPERTIES LABELS packaging TIMEOUT 1800
    SKIP_REGULAR_EXPRESSION "^skipped: ")
endif()
