# Script mode (cmake -DSETTINGS=<file> -P install_and_consume.cmake): installs the build into a
# fresh prefix, checks what was installed, then builds the consumer programs against the
# prefix twice, with CMake's find_package and with pkg-config and a plain compiler command
# line, runs every program and checks every line it prints (consume.cmake).

cmake_minimum_required(VERSION 3.25)
include("${SETTINGS}")
set(PREFIX "${WORK_DIR}/prefix")
set(PREFIX_LIBDIR "${PREFIX}/${LIBDIR}")
if(IS_ABSOLUTE "${LIBDIR}")
  message(FATAL_ERROR "an absolute library directory (${LIBDIR}) cannot be installed into a test prefix")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/run_helpers.cmake")

# --- install ---------------------------------------------------------------------------------

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
message(STATUS "building ${LIBRARIES}")
run(ignored "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --config "${CONFIG}" --target ${LIBRARIES})
message(STATUS "installing into ${PREFIX}")
run(ignored "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${PREFIX}")

# Each library: the file named by its full version, the SONAME link, the development link,
# the SONAME recorded in the library, its CMake package and its pkg-config module.
foreach(library IN LISTS LIBRARIES)
  set(base "${PREFIX_LIBDIR}/lib${library}.so")
  if(NOT EXISTS "${base}.${VERSION}" OR IS_SYMLINK "${base}.${VERSION}")
    fail("missing library file ${base}.${VERSION}")
  endif()
  foreach(link_and_target "${base}.${VERSION_MAJOR}|lib${library}.so.${VERSION}"
                          "${base}|lib${library}.so.${VERSION_MAJOR}")
    string(REPLACE "|" ";" pair "${link_and_target}")
    list(GET pair 0 link)
    list(GET pair 1 expected)
    if(NOT IS_SYMLINK "${link}")
      fail("${link} is not a symbolic link")
    endif()
    file(READ_SYMLINK "${link}" points_to)
    if(NOT points_to STREQUAL expected)
      fail("${link} points to ${points_to}, expected ${expected}")
    endif()
  endforeach()
  run(dynamic "${READELF}" -d "${base}.${VERSION}")
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[lib${library}\\.so\\.${VERSION_MAJOR}\\]")
    fail("lib${library}.so.${VERSION} does not carry the SONAME lib${library}.so.${VERSION_MAJOR}")
  endif()
  foreach(file "cmake/${library}/${library}-config.cmake"
               "cmake/${library}/${library}-config-version.cmake"
               "pkgconfig/${library}.pc")
    if(NOT EXISTS "${PREFIX_LIBDIR}/${file}")
      fail("missing ${PREFIX_LIBDIR}/${file}")
    endif()
  endforeach()
endforeach()
if(EXISTS "${PREFIX}/bin")
  file(GLOB_RECURSE stray RELATIVE "${PREFIX}" "${PREFIX}/bin/*")
  fail("programs were installed: ${stray}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/consume.cmake")
