# The documentation check, test api_docs: Doxygen over the public headers and the pages in docs/
# (scripts/docs.sh) must run without a single warning, so that every exported function, type and
# field stays documented and every link between the pages resolves. The pages are built in the
# build tree (<build>/docs/html).
#
# Read at the end of the top-level directory (cmake/VqInstall.cmake). The pages do not depend
# on the target, so cross builds leave the check to the host build.

if(NOT VQ_BUILD_TESTS OR CMAKE_CROSSCOMPILING)
  return()
endif()

find_program(VQ_DOXYGEN doxygen)
if(NOT VQ_DOXYGEN)
  vq_add_skipped_test(api_docs "doxygen not found (scripts/deps.sh installs it)")
  return()
endif()

add_test(NAME api_docs COMMAND "${CMAKE_SOURCE_DIR}/scripts/docs.sh" "${CMAKE_BINARY_DIR}/docs")
set_tests_properties(api_docs PROPERTIES LABELS docs)
