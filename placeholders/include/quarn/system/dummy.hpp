/// @file quarn/system/dummy.hpp
/// quarn_system: a placeholder library. It has no working content; its one export gives
/// applications an interface to link against and load.
#ifndef QUARN_SYSTEM_DUMMY_HPP
#define QUARN_SYSTEM_DUMMY_HPP

#if defined(_WIN32)
#  if defined(QUARN_SYSTEM_BUILDING)
#    define QUARN_SYSTEM_API __declspec(dllexport)
#  else
#    define QUARN_SYSTEM_API __declspec(dllimport)
#  endif
#else
#  define QUARN_SYSTEM_API __attribute__((visibility("default")))
#endif

namespace quarn::system {

/// Does nothing and returns at once. Any thread may call it, any number of times.
QUARN_SYSTEM_API void dummy_exported_function() noexcept;

}  // namespace quarn::system

#endif  // QUARN_SYSTEM_DUMMY_HPP
