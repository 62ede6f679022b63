// The full stack-trace variant: captures return addresses and renders each one with the path
// of the module that holds it.
#include <quarn/stacktrace/frame.hpp>

#include <cstdint>
#include <stdexcept>

#include "stack_platform.hpp"

namespace quarn::stacktrace {
namespace {

// Room reserved per line of a frame list.
constexpr std::size_t line_reserve = 64;

constexpr char hex_digits[] = "0123456789ABCDEF";

// Digits of an address: every 4-bit group of the full pointer width.
constexpr std::size_t address_digits = sizeof(void*) * 2;

// Appends the frame text of `address` to `text`: "0x", the zero-filled upper-case digits, and
// " in " with the module path when a loaded module holds the address.
void append_frame_text(std::string& text, const void* address) {
    char digits[2 + address_digits + 1];
    digits[0] = '0';
    digits[1] = 'x';
    auto value = reinterpret_cast<std::uintptr_t>(address);
    for (std::size_t i = address_digits; i > 0; --i) {
        digits[1 + i] = hex_digits[value & 0xF];
        value >>= 4;
    }
    digits[2 + address_digits] = '\0';
    text.append(digits, 2 + address_digits);

    char path[platform::module_path_capacity];
    const std::size_t path_length = platform::module_path(address, path, sizeof path);
    if (path_length != 0) {
        text.append(" in ");
        text.append(path, path_length);
    }
}

// Appends `index` in decimal, without sign or leading zeros.
void append_decimal(std::string& text, std::size_t index) {
    char digits[40];
    std::size_t count = 1;
    for (std::size_t rest = index / 10; rest != 0; rest /= 10) {
        ++count;
    }
    std::size_t position = sizeof digits - 1;
    digits[position] = '\0';
    for (std::size_t i = 0; i < count; ++i) {
        digits[--position] = static_cast<char>('0' + index % 10);
        index /= 10;
    }
    text.append(digits + position, count);
}

}  // namespace

std::string frame::name() const { return std::string(); }

std::string frame::source_file() const { return std::string(); }

std::size_t frame::source_line() const noexcept { return 0; }

std::string to_string(const frame& f) {
    std::string text;
    if (f.address != nullptr) {
        append_frame_text(text, f.address);
    }
    return text;
}

namespace detail {

std::size_t this_thread_frames::collect(const void** out, std::size_t capacity,
                                        std::size_t skip) noexcept {
    const std::size_t count = platform::capture_return_addresses(out, capacity, skip);
    // The capture counts from this function's own frame, which must therefore still be on the
    // stack: keep the call above from being turned into a jump.
    asm volatile("" ::: "memory");
    return count;
}

std::size_t dump(const char*, const void* const*, std::size_t) noexcept { return 0; }

std::size_t dump(void*, const void* const*, std::size_t) noexcept { return 0; }

std::string to_string(const frame* frames, std::size_t count) {
    std::string text;
    if (count == 0) {
        return text;
    }
    // Checked before multiplying, so that a product that wraps around cannot pass for a small
    // reservation and let the loop read past the caller's array.
    if (count > text.max_size() / line_reserve) {
        throw std::length_error("quarn::stacktrace::detail::to_string: too many frames");
    }
    text.reserve(count * line_reserve);
    std::string frame_text;
    for (std::size_t j = 0; j < count; ++j) {
        if (j < 10) {
            text.push_back(' ');
        }
        append_decimal(text, j);
        text.append("# ");
        frame_text.clear();
        append_frame_text(frame_text, frames[j].address);
        text.append(frame_text);
        text.push_back('\n');
    }
    return text;
}

}  // namespace detail
}  // namespace quarn::stacktrace
