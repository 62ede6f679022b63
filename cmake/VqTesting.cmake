# Test support: GoogleTest and the vq_add_test helper.

find_package(GTest REQUIRED)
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
