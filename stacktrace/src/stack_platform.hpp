// The two operating-system services the basic stack-trace library relies on. One source file
// per platform implements them; the build picks the one of the target.
#ifndef QUARN_STACKTRACE_STACK_PLATFORM_HPP
#define QUARN_STACKTRACE_STACK_PLATFORM_HPP

#include <cstddef>

namespace quarn::stacktrace::platform {

// Writes up to `capacity` return addresses of the calling thread into `out`, innermost first,
// and returns how many it wrote. Frames are counted from the caller of this function: with a
// skip of 0 the first address is the return point inside the caller (the point right after
// its call of capture_return_addresses). Entries at and beyond the returned count are not
// written. Must be called directly (not as a tail call) by the function whose frame counts as
// the first one.
std::size_t capture_return_addresses(const void** out, std::size_t capacity,
                                      std::size_t skip) noexcept;

// Size of a path buffer large enough for module_path on this platform, terminator included.
#if defined(_WIN32)
inline constexpr std::size_t module_path_capacity = 260;
#else
inline constexpr std::size_t module_path_capacity = 4096;
#endif

// Finds the loaded module (executable or shared library) whose image holds `address` and
// writes its full file path, NUL-terminated and cut to fit `capacity` (at least 1), into
// `path`. Returns the length of the path written, or 0 when no loaded module holds the
// address or the platform reports no path for it.
std::size_t module_path(const void* address, char* path, std::size_t capacity) noexcept;

}  // namespace quarn::stacktrace::platform

#endif  // QUARN_STACKTRACE_STACK_PLATFORM_HPP
