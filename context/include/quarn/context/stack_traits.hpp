/// @file quarn/context/stack_traits.hpp
/// Sizes of coroutine stacks, the platform's page size, and the record that describes one stack.
///
/// This library allocates no stack and switches no context: code that does asks stack_traits
/// how large a stack should be, and keeps what it allocated in a stack_context. Every function
/// may run on any thread, concurrently with any other. The only state is the page size, asked
/// of the platform on the first page_size() call and kept for the life of the process.
///
/// The three sizes are fixed constants, in bytes:
///
///     minimum_size()    4096        (4 KiB)
///     default_size()    131072      (128 KiB)
///     maximum_size()    1073741824  (1 GiB)
///
/// None depends on the page size or on is_unbounded().
#ifndef QUARN_CONTEXT_STACK_TRAITS_HPP
#define QUARN_CONTEXT_STACK_TRAITS_HPP

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(_WIN32)
#  if defined(QUARN_CONTEXT_BUILDING)
#    define QUARN_CONTEXT_API __declspec(dllexport)
#  else
#    define QUARN_CONTEXT_API __declspec(dllimport)
#  endif
#else
#  define QUARN_CONTEXT_API __attribute__((visibility("default")))
#endif

// For the trivial assignments defined in this header: the library emits and exports them, so
// that they are in its interface, while callers use the inline definitions (a definition
// cannot be imported).
#if defined(QUARN_CONTEXT_BUILDING)
#  define QUARN_CONTEXT_INLINE_API QUARN_CONTEXT_API
#else
#  define QUARN_CONTEXT_INLINE_API
#endif

namespace quarn::context {

/// The record of one coroutine stack: two machine words, in this order. Their meaning belongs
/// to the code that allocates stacks and switches contexts; this library sets both to 0 on
/// construction and otherwise only copies them, always both together. The record is trivially
/// copyable.
struct stack_context {
    std::uintptr_t first_word;   ///< The first word, as its owner set it (0 after construction).
    std::uintptr_t second_word;  ///< The second word, as its owner set it (0 after construction).

    /// Both words 0. Cannot fail; any thread.
    QUARN_CONTEXT_API stack_context() noexcept;

    /// Both words of the given record (inline in the caller).
    stack_context(const stack_context&) noexcept = default;
    /// Both words of the given record, which keeps them (inline in the caller).
    stack_context(stack_context&&) noexcept = default;

    /// Copy first_word, then second_word, from `other`; return *this. The move is the same
    /// copy: `other` keeps its values. Self-assignment changes nothing.
    QUARN_CONTEXT_INLINE_API stack_context& operator=(const stack_context& other) noexcept =
        default;
    /// The same copy as the copy assignment: `other` keeps its values. Returns *this.
    QUARN_CONTEXT_INLINE_API stack_context& operator=(stack_context&& other) noexcept = default;
};

static_assert(std::is_trivially_copyable_v<stack_context>);
static_assert(sizeof(stack_context) == 2 * sizeof(void*));

/// Stack-size traits. The type has no data: all queries are static, and assigning one object
/// to another changes nothing.
struct stack_traits {
    /// An object without data (inline in the caller).
    stack_traits() noexcept = default;
    /// Copies nothing (inline in the caller).
    stack_traits(const stack_traits&) noexcept = default;
    /// Moves nothing (inline in the caller).
    stack_traits(stack_traits&&) noexcept = default;

    /// No effect; return *this.
    QUARN_CONTEXT_INLINE_API stack_traits& operator=(const stack_traits&) noexcept = default;
    /// No effect; return *this.
    QUARN_CONTEXT_INLINE_API stack_traits& operator=(stack_traits&&) noexcept = default;

    /// Whether stacks may grow without bound: always true. maximum_size() still answers its
    /// constant.
    QUARN_CONTEXT_API static bool is_unbounded() noexcept;

    /// The platform's page size in bytes, as the platform reports it. The first call in the
    /// process asks the platform; callers arriving meanwhile wait for it, and every later call
    /// reads the stored value without locking or calling the platform.
    QUARN_CONTEXT_API static std::size_t page_size() noexcept;

    /// 131072 (128 KiB).
    QUARN_CONTEXT_API static std::size_t default_size() noexcept;

    /// 4096 (4 KiB), whatever the page size.
    QUARN_CONTEXT_API static std::size_t minimum_size() noexcept;

    /// 1073741824 (1 GiB).
    QUARN_CONTEXT_API static std::size_t maximum_size() noexcept;
};

}  // namespace quarn::context

#endif  // QUARN_CONTEXT_STACK_TRAITS_HPP
