# Binary packages of the installed libraries (scripts/package.sh makes them).
#
# Linux (native builds): Debian packages, made by CPack's DEB generator from the install
# components of cmake/VqInstall.cmake. Per library <name> (underscores written as hyphens, the
# only spelling Debian package names allow):
#   lib<name><soversion>   the runtime component: the library and its SONAME link; named
#                          after the SONAME (libvornfft-double.so.0 -> libvornfft-double0)
#   lib<name>-dev          the development component: headers, the .so link, the CMake
#                          package and the pkg-config module; depends on the exact runtime
# Each has /usr/share/doc/<package>/copyright (the MIT licence of LICENSE, in Debian's
# machine-readable format) and changelog.Debian.gz. Run-time dependencies
# come from the binaries (dpkg-shlibdeps), and each runtime package declares its library in a
# shlibs file, so that packages built against it depend on it in turn. Two development
# packages that install the same header (the stack-trace variants) conflict with each other.
# The packaging build is configured with CMAKE_INSTALL_PREFIX=/usr (preset `package`).
#
# Windows: `cmake --install` also puts the compiler's runtime DLLs that the C++ libraries need
# (libstdc++, libgcc_s, libwinpthread) into bin/, so that an installed prefix (and the archive
# that packaging/windows_archive.cmake makes of it) runs on a machine without mingw-w64.
#
# Read at the end of the top-level directory, after every library has been declared.

get_property(_vq_libraries GLOBAL PROPERTY VQ_INSTALLED_LIBRARIES)
if(NOT _vq_libraries)
  return()
endif()

set(VQ_PACKAGE_MAINTAINER "vornquarn maintainers <maintainers@users.noreply.c-seed-447d7a4e.example>")

# One target that builds every library and nothing else (scripts/package.sh).
add_custom_target(vq_libraries)
add_dependencies(vq_libraries ${_vq_libraries})

if(MINGW)
  set(_vq_runtime_dlls "")
  foreach(_vq_dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libgcc_s_sjlj-1.dll
                  libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_vq_dll}
      OUTPUT_VARIABLE _vq_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(IS_ABSOLUTE "${_vq_path}" AND EXISTS "${_vq_path}")
      get_filename_component(_vq_path "${_vq_path}" REALPATH)
      list(APPEND _vq_runtime_dlls "${_vq_path}")
    endif()
  endforeach()
  install(FILES ${_vq_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT compiler_runtime)
  return()
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
  return()
endif()

# The Debian changelog: one entry for this version, dated like its release in CHANGELOG.md
# (today's date while the version is unreleased there).
set(_vq_date "")
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" _vq_release
  REGEX "^## ${PROJECT_VERSION} - [0-9]+-[0-9]+-[0-9]+$")
if(_vq_release MATCHES " - ([0-9]+-[0-9]+-[0-9]+)$")
  set(_vq_day "${CMAKE_MATCH_1}")
else()
  string(TIMESTAMP _vq_day "%Y-%m-%d" UTC)
endif()
execute_process(COMMAND date -u -R -d "${_vq_day} 00:00:00 UTC"
  OUTPUT_VARIABLE _vq_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_vq_debian_version "${PROJECT_VERSION}-${VQ_DEBIAN_REVISION}")
set(_vq_doc_dir "${CMAKE_BINARY_DIR}/vq_debian")
file(MAKE_DIRECTORY "${_vq_doc_dir}")
file(WRITE "${_vq_doc_dir}/changelog.Debian"
"${PROJECT_NAME} (${_vq_debian_version}) unstable; urgency=medium

  * Binary packages of the ${PROJECT_NAME} ${PROJECT_VERSION} libraries, built with CMake and
    CPack; the changes of the libraries are in changelog.gz.

 -- ${VQ_PACKAGE_MAINTAINER}  ${_vq_date}
")
# The Debian copyright file, in the machine-readable format: the MIT licence of LICENSE, its
# text (from the permission notice on) indented by one space and blank lines written as " .".
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _vq_license_lines)
set(VQ_LICENSE_TEXT "")
set(_vq_in_notice FALSE)
foreach(_vq_line IN LISTS _vq_license_lines)
  if(_vq_line MATCHES "^Permission is hereby granted")
    set(_vq_in_notice TRUE)
  endif()
  if(_vq_in_notice)
    if(_vq_line STREQUAL "")
      string(APPEND VQ_LICENSE_TEXT " .\n")
    else()
      string(APPEND VQ_LICENSE_TEXT " ${_vq_line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" VQ_LICENSE_TEXT "${VQ_LICENSE_TEXT}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${_vq_doc_dir}/copyright" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

# Debian wants documentation compressed at the highest level and without a time stamp.
foreach(_vq_pair "changelog.Debian|changelog.Debian" "${PROJECT_SOURCE_DIR}/CHANGELOG.md|changelog")
  string(REPLACE "|" ";" _vq_pair "${_vq_pair}")
  list(GET _vq_pair 0 _vq_in)
  list(GET _vq_pair 1 _vq_out)
  execute_process(COMMAND gzip -9nc "${_vq_in}" WORKING_DIRECTORY "${_vq_doc_dir}"
    OUTPUT_FILE "${_vq_doc_dir}/${_vq_out}.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md")

# debian_name(<out> <library>): the library's name as Debian spells package names.
function(_vq_debian_name out library)
  string(TOLOWER "${library}" name)
  string(REPLACE "_" "-" name "${name}")
  set(${out} "lib${name}" PARENT_SCOPE)
endfunction()

# _vq_wrap(<out> <text>): the text in lines of at most 72 characters (Debian descriptions).
function(_vq_wrap out text)
  string(REGEX REPLACE "[ \n]+" ";" words "${text}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line AND length GREATER 72)
      string(APPEND result "${line}\n")
      set(line "${word}")
    elseif(line)
      string(APPEND line " ${word}")
    else()
      set(line "${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VQ_PACKAGE_MAINTAINER}")
# The licence, for the generators that show or record one (the Debian packages carry it in
# their copyright files).
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VQ_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENTS_ALL "")

foreach(_vq_library IN LISTS _vq_libraries)
  _vq_debian_name(_vq_base ${_vq_library})
  get_target_property(_vq_soversion ${_vq_library} SOVERSION)
  get_target_property(_vq_summary ${_vq_library} VQ_DESCRIPTION)
  # Debian inserts a hyphen between a name that ends in a digit and the SONAME version.
  if(_vq_base MATCHES "[0-9]$")
    set(_vq_runtime_package "${_vq_base}-${_vq_soversion}")
  else()
    set(_vq_runtime_package "${_vq_base}${_vq_soversion}")
  endif()
  set(_vq_dev_package "${_vq_base}-dev")
  string(TOUPPER "${_vq_library}_runtime" _vq_rt)
  string(TOUPPER "${_vq_library}_development" _vq_dev)
  list(APPEND CPACK_COMPONENTS_ALL ${_vq_library}_runtime ${_vq_library}_development)

  _vq_wrap(_vq_summary "${_vq_summary}.")
  _vq_wrap(_vq_family "${_vq_library} is one of the ${PROJECT_NAME} libraries: small,
    self-contained shared libraries, none of which links or loads another.")
  _vq_wrap(_vq_dev_contents "This package contains what a build needs to use ${_vq_library}:
    the headers, the development link, the CMake package ${_vq_library} (find_package) and
    the pkg-config module ${_vq_library}.")
  set(_vq_about "${_vq_summary}\n.\n${_vq_family}")

  set(CPACK_DEBIAN_${_vq_rt}_PACKAGE_NAME ${_vq_runtime_package})
  set(CPACK_DEBIAN_${_vq_rt}_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_${_vq_rt}_DESCRIPTION "${_vq_library} shared library
${_vq_about}
.
This package contains the shared library lib${_vq_library}.so.${_vq_soversion}.")
  # ldconfig runs through dpkg's trigger instead of the maintainer scripts that CPack would
  # write for a library directory; the empty scripts take their place.
  set(CPACK_DEBIAN_${_vq_rt}_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/triggers"
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
    "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")

  set(CPACK_DEBIAN_${_vq_dev}_PACKAGE_NAME ${_vq_dev_package})
  set(CPACK_DEBIAN_${_vq_dev}_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_${_vq_dev}_PACKAGE_DEPENDS "${_vq_runtime_package} (= ${_vq_debian_version})")
  set(CPACK_DEBIAN_${_vq_dev}_DESCRIPTION "${_vq_library} development files
${_vq_about}
.
${_vq_dev_contents}")

  foreach(_vq_component_package "${_vq_library}_runtime|${_vq_runtime_package}"
                                "${_vq_library}_development|${_vq_dev_package}")
    string(REPLACE "|" ";" _vq_pair "${_vq_component_package}")
    list(GET _vq_pair 0 _vq_component)
    list(GET _vq_pair 1 _vq_package)
    # Debian's own documentation files: part of the packages only, not of a plain
    # `cmake --install` (EXCLUDE_FROM_ALL keeps them to installs of their component).
    install(FILES "${_vq_doc_dir}/copyright"
                  "${_vq_doc_dir}/changelog.Debian.gz" "${_vq_doc_dir}/changelog.gz"
      DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${_vq_package}"
      COMPONENT ${_vq_component} EXCLUDE_FROM_ALL)
  endforeach()
endforeach()

# Development packages that install a header in common conflict with each other.
foreach(_vq_library IN LISTS _vq_libraries)
  get_target_property(_vq_headers ${_vq_library} VQ_INSTALLED_HEADERS)
  set(_vq_conflicts "")
  foreach(_vq_other IN LISTS _vq_libraries)
    if(_vq_other STREQUAL _vq_library)
      continue()
    endif()
    get_target_property(_vq_other_headers ${_vq_other} VQ_INSTALLED_HEADERS)
    set(_vq_own ${_vq_headers})
    list(REMOVE_ITEM _vq_own ${_vq_other_headers} "")
    list(LENGTH _vq_headers _vq_all)
    list(LENGTH _vq_own _vq_left)
    if(_vq_left LESS _vq_all)
      _vq_debian_name(_vq_other_base ${_vq_other})
      list(APPEND _vq_conflicts "${_vq_other_base}-dev")
    endif()
  endforeach()
  if(_vq_conflicts)
    string(TOUPPER "${_vq_library}_development" _vq_dev)
    list(JOIN _vq_conflicts ", " _vq_conflicts)
    set(CPACK_DEBIAN_${_vq_dev}_PACKAGE_CONFLICTS "${_vq_conflicts}")
    set(CPACK_DEBIAN_${_vq_dev}_PACKAGE_REPLACES "${_vq_conflicts}")
  endif()
endforeach()

include(CPack)
