/// @file quarn/stacktrace/frame.hpp
/// Stack frames of the calling thread: capture as raw return addresses, rendering as text.
///
/// Two libraries export this interface, under the same names and types, and an application
/// links exactly one of them:
///
///     quarn_stacktrace_basic  captures the calling thread's return addresses and renders each
///                             address with the full path of the module that holds it;
///     quarn_stacktrace_noop   captures nothing and renders nothing: every call answers 0 or an
///                             empty text.
///
/// Neither variant resolves function names or source positions, and neither keeps any state:
/// every call works on its arguments alone, so every function may run on any thread,
/// concurrently with any other. Arrays are read during the call only; nothing is kept.
///
/// Valid inputs. An array argument is a pointer to its first element and a count; the pointer
/// may be null only when the count is 0. A frame may hold any address, null included: the
/// address is only printed and looked up, never read through.
///
/// Text format (basic variant). The frame text of an address A is "0x" followed by A in
/// upper-case hexadecimal, zero-filled to the full pointer width (8 digits for 32-bit
/// addresses, 16 for 64-bit ones); when A lies inside a loaded module it continues with " in "
/// and the module's full file path, directory included. A frame list is one line per entry j:
/// a space when j < 10, j in decimal, "# ", the frame text of the entry and a line feed, the
/// last line included. For example, with 64-bit addresses:
///
///      0# 0x00007F3A1C2D4E5F in /usr/lib/libexample.so.1
///      1# 0x0000000000001000
///     ...
///     10# 0x000055D0C0FFEE00 in /home/user/app
#ifndef QUARN_STACKTRACE_FRAME_HPP
#define QUARN_STACKTRACE_FRAME_HPP

#include <cstddef>
#include <string>
#include <type_traits>

// Both libraries define QUARN_STACKTRACE_BUILDING while they are being built.
#if defined(_WIN32)
#  if defined(QUARN_STACKTRACE_BUILDING)
#    define QUARN_STACKTRACE_API __declspec(dllexport)
#  else
#    define QUARN_STACKTRACE_API __declspec(dllimport)
#  endif
#else
#  define QUARN_STACKTRACE_API __attribute__((visibility("default")))
#endif

namespace quarn::stacktrace {

/// One code address, as a rule a return address taken from a stack; null marks an empty frame.
/// A frame is exactly one address wide, so an array of frames has the layout of an array of
/// addresses.
class frame {
public:
    /// The code address this frame stands for.
    const void* address = nullptr;

    /// An empty frame (null address).
    constexpr frame() noexcept = default;

    /// The frame of `code_address`.
    constexpr explicit frame(const void* code_address) noexcept : address(code_address) {}

    /// The function name at the address. Names are not resolved: always an empty text.
    QUARN_STACKTRACE_API std::string name() const;

    /// The source file of the address. Not resolved: always an empty text.
    QUARN_STACKTRACE_API std::string source_file() const;

    /// The source line of the address. Not resolved: always 0.
    QUARN_STACKTRACE_API std::size_t source_line() const noexcept;

    /// True for the empty frame.
    constexpr bool empty() const noexcept { return address == nullptr; }

    /// True when both frames hold the same address.
    friend constexpr bool operator==(const frame& a, const frame& b) noexcept {
        return a.address == b.address;
    }
};

static_assert(sizeof(frame) == sizeof(const void*) && std::is_standard_layout_v<frame>,
              "a frame array must have the layout of an address array");

/// The frame text of `f` ("0x", the digits, and " in " with the module path when a module holds
/// the address), without index and without line feed; an empty text when f's address is null.
/// The caller owns the text. Throws std::bad_alloc when the text cannot be allocated.
/// The noop variant always returns an empty text.
QUARN_STACKTRACE_API std::string to_string(const frame& f);

namespace detail {

/// Capture of the calling thread's stack.
struct this_thread_frames {
    /// Writes up to `capacity` return addresses of the calling thread into `out`, innermost
    /// first, after dropping the `skip` innermost ones, and returns how many it wrote. Frames
    /// are counted from this function itself: with a skip of 0 the first address is the return
    /// point inside collect, and a caller that wants the trace to start at its own call site
    /// passes 1. Entries of `out` at and beyond the returned count are left as they were; a
    /// capacity of 0 writes nothing and returns 0 (`out` may then be null). Reports no error:
    /// 0 means that nothing was captured. On targets whose unwinder relies on unwind tables
    /// (32-bit ARM Linux), the walk ends at the first frame of code built without them
    /// (build callers with -funwind-tables there). On 32-bit Windows the system's walker follows
    /// the chain of frame pointers, which GCC omits there by default: a caller's function built
    /// without one is left out of the trace, or ends it, or (its register holding data that
    /// looks like a frame) adds stray addresses; build callers with -fno-omit-frame-pointer
    /// there. The library's own functions keep theirs.
    /// The noop variant returns 0 and never touches `out`.
    QUARN_STACKTRACE_API static std::size_t collect(const void** out, std::size_t capacity,
                                                    std::size_t skip) noexcept;
};

/// Would write the `count` addresses of `frames` to the file named `path`. Not supported by
/// either variant: returns 0 for any arguments, a null path included, and creates, opens or
/// writes nothing.
QUARN_STACKTRACE_API std::size_t dump(const char* path, const void* const* frames,
                                      std::size_t count) noexcept;

/// Would write the `count` addresses of `frames` to the open file `handle`. Not supported by
/// either variant: returns 0 for any arguments, a null handle included; the handle is not
/// touched.
QUARN_STACKTRACE_API std::size_t dump(void* handle, const void* const* frames,
                                      std::size_t count) noexcept;

/// The frame-list text of the `count` frames at `frames`: one line per frame, as described at
/// the top of this header; an empty text when count is 0. Null frames are rendered like any
/// other address. The text is reserved once, 64 characters per frame, before any line is
/// written: a count whose reservation exceeds the string's largest size throws
/// std::length_error without reading the array; running out of memory throws std::bad_alloc.
/// The caller owns the text. The noop variant always returns an empty text.
QUARN_STACKTRACE_API std::string to_string(const frame* frames, std::size_t count);

}  // namespace detail
}  // namespace quarn::stacktrace

#endif  // QUARN_STACKTRACE_FRAME_HPP
