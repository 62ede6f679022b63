#include <quarn/context/stack_traits.hpp>

namespace quarn::context {

stack_context::stack_context() noexcept : first_word(0), second_word(0) {}

namespace {

// The assignments are the compiler's trivial ones, declared in the header so that the record
// stays trivially copyable. Taking their addresses here makes this library emit them, so they
// are exported like the constructor.
[[gnu::used]] constexpr stack_context& (stack_context::*exported_context_copy)(
    const stack_context&) noexcept = &stack_context::operator=;
[[gnu::used]] constexpr stack_context& (stack_context::*exported_context_move)(
    stack_context&&) noexcept = &stack_context::operator=;

}  // namespace
}  // namespace quarn::context
