# The parts of a mingw-w64 cross build that do not depend on the processor, included by the
# toolchain file of each Windows target after it has set:
#   _vq_triple     the compiler triple (x86_64-w64-mingw32, i686-w64-mingw32)
#   _vq_dll_names  the compiler's runtime DLLs that the test programs load
#   _vq_wine_arch  optional: the Wine prefix architecture (win32 for a 32-bit prefix)
# Compilers are Debian's posix-thread-model variants, so that std::thread and std::mutex are
# available. Libraries are DLLs with import libraries. Test executables run under Wine through
# scripts/wine-run.sh, which keeps a Wine prefix inside the build directory and puts the
# project's DLLs and the compiler's runtime DLLs on the Windows search path.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${_vq_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vq_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_vq_triple}-windres)
include("${CMAKE_CURRENT_LIST_DIR}/cross-binutils.cmake")

# pkg-config must describe libraries of the target, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${_vq_triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Directories of the compiler's runtime DLLs, handed to the Wine wrapper.
set(_vq_dll_dirs "")
foreach(_vq_dll IN LISTS _vq_dll_names)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_vq_dll}
    OUTPUT_VARIABLE _vq_dll_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(IS_ABSOLUTE "${_vq_dll_path}" AND EXISTS "${_vq_dll_path}")
    get_filename_component(_vq_dll_dir "${_vq_dll_path}" DIRECTORY)
    get_filename_component(_vq_dll_dir "${_vq_dll_dir}" REALPATH)
    list(APPEND _vq_dll_dirs "${_vq_dll_dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _vq_dll_dirs)
set(_vq_wine_args "")
if(_vq_wine_arch)
  list(APPEND _vq_wine_args --wine-arch ${_vq_wine_arch})
endif()
foreach(_vq_dll_dir IN LISTS _vq_dll_dirs)
  list(APPEND _vq_wine_args --dll-dir "${_vq_dll_dir}")
endforeach()

get_filename_component(_vq_wrapper "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${_vq_wrapper};${_vq_wine_args};--")
