# Test support: GoogleTest and the vq_add_test helper.
#
# On the host GoogleTest comes from the system (find_package). A cross build cannot use the
# host's GoogleTest libraries, so it compiles GoogleTest from Debian's source package
# (VQ_GTEST_SOURCE_DIR, /usr/src/googletest by default) with the cross compiler, as part of
# the build, and offers the same targets: GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main.

if(CMAKE_CROSSCOMPILING)
  set(VQ_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
      "GoogleTest source tree compiled for cross builds")
  if(NOT EXISTS "${VQ_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest source in ${VQ_GTEST_SOURCE_DIR} "
                        "(install Debian's googletest package: scripts/deps.sh)")
  endif()
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  if(WIN32)
    # GoogleTest uses the Win32 thread API on Windows; its pthread mode is for POSIX only.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  # GoogleTest is third-party code: build it with default visibility and without our warnings.
  set(_vq_saved_visibility ${CMAKE_CXX_VISIBILITY_PRESET})
  set(CMAKE_CXX_VISIBILITY_PRESET default)
  add_subdirectory("${VQ_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
  set(CMAKE_CXX_VISIBILITY_PRESET ${_vq_saved_visibility})
  foreach(_vq_gtest_lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_vq_gtest_lib})
      add_library(GTest::${_vq_gtest_lib} ALIAS ${_vq_gtest_lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# vq_add_test(<name> SOURCES <files...> [LIBRARIES <libs...>] [LABELS <labels...>])
#
# Builds one GoogleTest executable and registers it with CTest as one test. Under a
# cross-compiling emulator CTest runs it through CMAKE_CROSSCOMPILING_EMULATOR.
function(vq_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main vq_warnings ${ARG_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# vq_add_disassembly_test(<target> <function> <instruction-regex>...)
#
# Registers the test <target>_<function>_disassembly: the code of <function> in the built
# library, with every function of the library it branches to, must contain each instruction
# (an extended regular expression over "mnemonic operands") and must not call out of the
# library. The caller names the instructions of the processor the build is for.
get_filename_component(_VQ_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
function(vq_add_disassembly_test target function)
  add_test(NAME ${target}_${function}_disassembly
    COMMAND ${_VQ_SCRIPTS_DIR}/check-disassembly.sh ${CMAKE_OBJDUMP}
            $<TARGET_FILE:${target}> ${function} ${ARGN})
endfunction()

# vq_add_x86_32_disassembly_test(<target> <function> <instruction-regex>...)
#
# The same check on a 32-bit x86 build (test <target>_<function>_disassembly_x86_32); on
# Windows, where every C name gets an underscore in front, the function's symbol has it too.
# Other builds register nothing.
function(vq_add_x86_32_disassembly_test target function)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(symbol ${function})
    if(WIN32)
      set(symbol _${function})
    endif()
    add_test(NAME ${target}_${function}_disassembly_x86_32
      COMMAND ${_VQ_SCRIPTS_DIR}/check-disassembly.sh ${CMAKE_OBJDUMP}
              $<TARGET_FILE:${target}> ${symbol} ${ARGN})
  endif()
endfunction()

# vq_add_skipped_test(<name> <reason>)
#
# Registers <name> as a test that CTest reports as skipped ("Not Run (Skipped)"), printing the
# reason: for a test that a build cannot run (for instance one that needs a library that is
# not available for the target), so that its absence shows in every test summary.
function(vq_add_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()
