/// @file hxtba.hpp
/// hxtba: raises the standard allocation-failure exception on request, so that code which finds
/// memory unavailable can report it to its callers as std::bad_alloc without throwing itself.
#ifndef HXTBA_HPP
#define HXTBA_HPP

#if defined(_WIN32)
#  if defined(HXTBA_BUILDING)
#    define HXTBA_API __declspec(dllexport)
#  else
#    define HXTBA_API __declspec(dllimport)
#  endif
#else
#  define HXTBA_API __attribute__((visibility("default")))
#endif

/// Throws a default-constructed std::bad_alloc, by value; never returns. The exception's type
/// is exactly std::bad_alloc, so handlers for std::bad_alloc and for std::exception both catch
/// it, and its what() is the standard library's own text. Without a matching handler the
/// standard rules for an uncaught exception end the process. Any thread may call it, any
/// number of times; it touches no shared state.
[[noreturn]] HXTBA_API void HX_throw_bad_alloc();

#endif  // HXTBA_HPP
