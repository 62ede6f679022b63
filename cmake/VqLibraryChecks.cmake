# Checks on the built libraries themselves, registered as CTest tests.

set(_VQ_CHECK_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}")

# vq_add_exports_test(<target> <expected-list-file>)
#
# Compares the library's exported functions, one demangled name per line, sorted, with the
# file's lines (blank lines and lines starting with '#' are ignored).
function(vq_add_exports_test target expected)
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_COMMAND}
      -DLIBRARY=$<TARGET_FILE:${target}>
      -DEXPECTED=${expected}
      -DNM=${CMAKE_NM}
      -DOBJDUMP=${CMAKE_OBJDUMP}
      -DCXXFILT=${VQ_CXXFILT}
      -P ${_VQ_CHECK_SCRIPTS}/check_exports.cmake)
endfunction()

# vq_add_runtime_deps_test(<target> <forbidden-regex>)
#
# Fails when any library the target needs at load time matches the regex
# (for example "stdc\\+\\+" for a library that must need the C runtime only).
function(vq_add_runtime_deps_test target forbidden)
  add_test(NAME ${target}_runtime_deps
    COMMAND ${CMAKE_COMMAND}
      -DLIBRARY=$<TARGET_FILE:${target}>
      -DFORBIDDEN=${forbidden}
      -DREADELF=${CMAKE_READELF}
      -DOBJDUMP=${CMAKE_OBJDUMP}
      -P ${_VQ_CHECK_SCRIPTS}/check_runtime_deps.cmake)
endfunction()

if(NOT VQ_CXXFILT)
  get_filename_component(_vq_bin_dir "${CMAKE_NM}" DIRECTORY)
  get_filename_component(_vq_nm_name "${CMAKE_NM}" NAME)
  string(REGEX REPLACE "nm$" "c++filt" _vq_filt_name "${_vq_nm_name}")
  find_program(VQ_CXXFILT NAMES ${_vq_filt_name} c++filt HINTS "${_vq_bin_dir}")
endif()
