// The inert stack-trace variant: the same interface as the basic one, answering every call
// with 0 or an empty text without looking at its arguments.
#include <quarn/stacktrace/frame.hpp>

namespace quarn::stacktrace {

std::string frame::name() const { return std::string(); }

std::string frame::source_file() const { return std::string(); }

std::size_t frame::source_line() const noexcept { return 0; }

std::string to_string(const frame&) { return std::string(); }

namespace detail {

std::size_t this_thread_frames::collect(const void**, std::size_t, std::size_t) noexcept {
    return 0;
}

std::size_t dump(const char*, const void* const*, std::size_t) noexcept { return 0; }

std::size_t dump(void*, const void* const*, std::size_t) noexcept { return 0; }

std::string to_string(const frame*, std::size_t) { return std::string(); }

}  // namespace detail
}  // namespace quarn::stacktrace
