# Installation of the libraries, so that other projects can use them as installed packages.
#
# Every library is its own package, named like the library, with one namespaced imported target:
#
#   package                  imported target               pkg-config module
#   vornfft-double           vornfft::vornfft-double       vornfft-double
#   vuops                    vuops::vuops                  vuops
#   quarn_stacktrace_basic   quarn::stacktrace_basic       quarn_stacktrace_basic
#   quarn_stacktrace_noop    quarn::stacktrace_noop        quarn_stacktrace_noop
#   quarn_context            quarn::context                quarn_context
#   quarn_system             quarn::system                 quarn_system
#   quarn_date_time          quarn::date_time              quarn_date_time
#   hxtba                    hxtba::hxtba                  hxtba
#
# `cmake --install <build> [--prefix <dir>]` puts, under the prefix (GNUInstallDirs layout):
#   lib/lib<name>.so.<x.y.z>, its SONAME link lib<name>.so.<x> and the link lib<name>.so (Linux);
#   bin/<name>.dll and its import library lib/lib<name>.dll.a (Windows);
#   include/...                    the library's public headers;
#   lib/cmake/<name>/              <name>-config.cmake, <name>-config-version.cmake and the
#                                  imported target (<name>-targets*.cmake);
#   lib/pkgconfig/<name>.pc        the pkg-config module.
# Each library has two install components: "<name>_runtime" holds what a program needs at run
# time (the library file, its SONAME link), "<name>_development" what a build needs against it
# (headers, the development link or import library, the CMake package, the pkg-config module).
# The Debian packages (cmake/VqPackaging.cmake) are made from these components.
#
# The version of every file comes from the one project version, which also gives the SONAME.
# A package accepts a request for any version with the same major number (the SONAME's rule).

include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# vq_install_library(<target> NAMESPACE <ns> [EXPORT_NAME <name>] DESCRIPTION <text> [CXX]
#                    [HEADERS <paths>...])
#
# Installs the shared library <target>, the headers of its public include directories, the
# package <target> offering the imported target <ns>::<name> (<name> defaults to <target>) and
# the pkg-config module <target>. CXX marks a library with a C++ interface: consumers then
# compile as C++17 or later. HEADERS limits the headers to the given paths (relative to the
# include directory), for libraries that share one include directory; by default every .h and
# .hpp file there is the library's. Call it after the target's include directories are set.
function(vq_install_library target)
  cmake_parse_arguments(ARG "CXX" "NAMESPACE;EXPORT_NAME;DESCRIPTION" "HEADERS" ${ARGN})
  if(NOT ARG_NAMESPACE OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "vq_install_library(${target}): NAMESPACE and DESCRIPTION are required")
  endif()
  if(ARG_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_EXPORT_NAME})
  endif()
  if(ARG_CXX)
    target_compile_features(${target} INTERFACE cxx_std_17)
  endif()

  # Public include directories: installed as they are, and kept out of the installed
  # package, whose consumers find the headers under the prefix instead.
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(build_dirs "")
  set(header_dirs "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
      set(path "${CMAKE_MATCH_1}")
    elseif(dir MATCHES "^\\$<")
      list(APPEND build_dirs "${dir}")
      continue()
    else()
      set(path "${dir}")
    endif()
    list(APPEND build_dirs "$<BUILD_INTERFACE:${path}>")
    list(APPEND header_dirs "${path}")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${build_dirs}")
  set(runtime ${target}_runtime)
  set(development ${target}_development)
  # The installed headers, relative to the include directory, are recorded on the target
  # (VQ_INSTALLED_HEADERS): two libraries that install the same header cannot have their
  # development files installed side by side, which the Debian packages declare.
  set(installed_headers "")
  foreach(dir IN LISTS header_dirs)
    if(ARG_HEADERS)
      set(headers ${ARG_HEADERS})
    else()
      file(GLOB_RECURSE headers RELATIVE "${dir}" "${dir}/*.h" "${dir}/*.hpp")
    endif()
    foreach(header IN LISTS headers)
      if(NOT EXISTS "${dir}/${header}")
        message(FATAL_ERROR "vq_install_library(${target}): no header ${dir}/${header}")
      endif()
      get_filename_component(subdir "${header}" DIRECTORY)
      install(FILES "${dir}/${header}" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${subdir}"
        COMPONENT ${development})
      list(APPEND installed_headers "${header}")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES
    VQ_INSTALLED_HEADERS "${installed_headers}"
    VQ_DESCRIPTION "${ARG_DESCRIPTION}")

  install(TARGETS ${target} EXPORT ${target}-targets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${runtime}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${runtime}
            NAMELINK_COMPONENT ${development}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${development}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

  # The CMake package.
  set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/${target}")
  set(staging "${CMAKE_CURRENT_BINARY_DIR}/vq_install/${target}")
  install(EXPORT ${target}-targets NAMESPACE ${ARG_NAMESPACE}::
    DESTINATION ${package_dir} COMPONENT ${development})
  set(VQ_PACKAGE ${target})
  if(ARG_EXPORT_NAME)
    set(VQ_PACKAGE_TARGET ${ARG_NAMESPACE}::${ARG_EXPORT_NAME})
  else()
    set(VQ_PACKAGE_TARGET ${ARG_NAMESPACE}::${target})
  endif()
  set(VQ_PACKAGE_DESCRIPTION "${ARG_DESCRIPTION}")
  configure_package_config_file(
    "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/templates/package-config.cmake.in"
    "${staging}/${target}-config.cmake" INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file("${staging}/${target}-config-version.cmake"
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES "${staging}/${target}-config.cmake" "${staging}/${target}-config-version.cmake"
    DESTINATION ${package_dir} COMPONENT ${development})

  # The pkg-config module. Its paths are those of the prefix given at install time
  # (`cmake --install --prefix`), so it is written when the installation runs.
  set(pc_template "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/templates/library.pc.in")
  if(ARG_CXX)
    set(pc_description "${ARG_DESCRIPTION} (C++17 or later)")
  else()
    set(pc_description "${ARG_DESCRIPTION}")
  endif()
  foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
      set(pc_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
      set(pc_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
  endforeach()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(pc_destination "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  else()
    set(pc_destination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  endif()
  install(CODE "
    set(VQ_PC_NAME \"${target}\")
    set(VQ_PC_DESCRIPTION \"${pc_description}\")
    set(VQ_PC_VERSION \"${PROJECT_VERSION}\")
    set(VQ_PC_LIBRARY \"$<TARGET_FILE_BASE_NAME:${target}>\")
    set(VQ_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(VQ_PC_LIBDIR \"\\${pc_LIBDIR}\")
    set(VQ_PC_INCLUDEDIR \"\\${pc_INCLUDEDIR}\")
    configure_file(\"${pc_template}\" \"${staging}/${target}.pc\" @ONLY)
    file(INSTALL DESTINATION \"${pc_destination}\"
         TYPE FILE FILES \"${staging}/${target}.pc\")
  " COMPONENT ${development})

  set_property(GLOBAL APPEND PROPERTY VQ_INSTALLED_LIBRARIES ${target})
endfunction()

# The install-and-consume test (packaging/install_test.cmake) and the documentation check
# (docs/docs_test.cmake) need every library target, so they are read once, at the end of the
# top-level directory, after the whole project has been read.
function(_vq_add_packaging_checks)
  foreach(file packaging/install_test.cmake docs/docs_test.cmake)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${file}")
      include("${CMAKE_SOURCE_DIR}/${file}")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vq_add_packaging_checks)
# The binary packages, likewise at the end of the top-level directory, in its scope (CPack
# reads its settings from the directory's variables).
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include VqPackaging)
