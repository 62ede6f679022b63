#include <quarn/context/stack_traits.hpp>

#include "page_size_platform.hpp"

namespace quarn::context {

bool stack_traits::is_unbounded() noexcept { return true; }

std::size_t stack_traits::page_size() noexcept {
    // Initialised once, thread-safely, by the first caller; later calls only read it.
    static const std::size_t size = platform::query_page_size();
    return size;
}

std::size_t stack_traits::default_size() noexcept { return 128 * 1024; }

std::size_t stack_traits::minimum_size() noexcept { return 4 * 1024; }

std::size_t stack_traits::maximum_size() noexcept { return 1024 * 1024 * 1024; }

namespace {

// The assignments are the compiler's trivial ones, declared in the header so that the types
// stay trivially copyable. Taking their addresses here makes this library emit them, so they
// are exported like the other members.
[[gnu::used]] constexpr stack_traits& (stack_traits::*exported_traits_copy)(
    const stack_traits&) noexcept = &stack_traits::operator=;
[[gnu::used]] constexpr stack_traits& (stack_traits::*exported_traits_move)(
    stack_traits&&) noexcept = &stack_traits::operator=;

}  // namespace
}  // namespace quarn::context
