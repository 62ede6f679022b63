# Helpers shared by every library target of the project.

# Warnings used by all of our own code.
add_library(vq_warnings INTERFACE)
target_compile_options(vq_warnings INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall -Wextra>
  $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-Wall -Wextra>)

# Flags every FFT translation unit needs: each double product and sum is rounded on its own,
# so the compiler must never contract a multiply and an add into one fused operation.
# On 32-bit x86 the arithmetic must also leave the x87 unit, whose 80-bit intermediates would
# round some results twice: SSE2 rounds every double operation to double.
add_library(vq_exact_fp INTERFACE)
target_compile_options(vq_exact_fp INTERFACE -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|X86)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_compile_options(vq_exact_fp INTERFACE -msse2 -mfpmath=sse)
endif()

# Code whose speed rests on the compiler inlining whole kernels into their loops (the FFT): built
# at -O3 in both optimised configurations, whatever level the build type names. At RelWithDebInfo's
# -O2, GCC's smaller inlining limits leave butterflies as calls, and transforms run up to 2.4 times
# as long. Debug builds stay unoptimised.
add_library(vq_full_optimisation INTERFACE)
target_compile_options(vq_full_optimisation INTERFACE $<$<CONFIG:Release,RelWithDebInfo>:-O3>)

# Code whose own frames a stack capture must find: the stack-trace library and the programs that
# test or show it. On 32-bit Windows the system's stack walker follows the chain of saved frame
# pointers (ebp), which GCC omits there by default: a frame without one is skipped, and one
# that uses ebp for data ends the walk.
add_library(vq_frame_pointers INTERFACE)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_compile_options(vq_frame_pointers INTERFACE -fno-omit-frame-pointer)
endif()

# True when the build instruments code with a sanitizer; such builds cannot link with
# --no-undefined because the sanitizer runtime resolves its symbols at load time.
string(FIND "${CMAKE_CXX_FLAGS}" "-fsanitize" _vq_sanitized)
if(_vq_sanitized GREATER -1)
  set(VQ_SANITIZED ON)
else()
  set(VQ_SANITIZED OFF)
endif()

# vq_add_shared_library(<target> SOURCES <files...> [C_RUNTIME_ONLY])
#
# Creates the shared library <target> with hidden visibility, the project's SONAME version and
# warnings; on Windows the DLL is named <target>.dll, its import library lib<target>.dll.a.
# C_RUNTIME_ONLY builds C++ sources without exceptions and RTTI and links the library as C, so
# that it needs no C++ runtime at load time.
function(vq_add_shared_library target)
  cmake_parse_arguments(ARG "C_RUNTIME_ONLY" "" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE vq_warnings)
  if(WIN32)
    # A Windows program imports from the DLL by its file name, which is the library's own name
    # (vornfft-double.dll, not libvornfft-double.dll). The import library keeps the lib prefix
    # (libvornfft-double.dll.a), the name the GNU linker looks for with -lvornfft-double.
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  endif()
  if(ARG_C_RUNTIME_ONLY)
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
    if(NOT WIN32)
      # CMake still names the C++ runtime on the link line of a target with C++ sources. GCC
      # drops such unused libraries by itself except in sanitizer builds, so ask for it always:
      # the library must load with the C runtime alone in every build.
      target_link_options(${target} PRIVATE "LINKER:--as-needed")
    endif()
  endif()
  if(NOT VQ_SANITIZED AND NOT WIN32)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Record the C library as needed even where no symbol of it is used (the placeholders,
    # the thrower, which calls the C++ runtime only): the dynamic loader then orders libc
    # before the library, and Debian's checks expect every library to name it. The file is
    # named directly: the libc.so linker script would bring it in as-needed again.
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" "-l:libc.so.6"
                                            "-Wl,--pop-state")
  endif()
endfunction()
