// A C++ program against the installed stack traces (either variant) and stack traits: prints
// its own stack and the stack sizes.
#include <cstddef>
#include <iostream>

#include <quarn/context/stack_traits.hpp>
#include <quarn/stacktrace/frame.hpp>

namespace {

void print_own_stack() {
    const void* addresses[32];
    // Skip 1: start at this function's call of collect.
    std::size_t count = quarn::stacktrace::detail::this_thread_frames::collect(addresses, 32, 1);
    std::cout << "frames captured: " << (count > 0 ? "some" : "none") << '\n';
    // A frame is one address wide, so the address array is a frame array.
    const auto* frames = reinterpret_cast<const quarn::stacktrace::frame*>(addresses);
    std::cout << quarn::stacktrace::detail::to_string(frames, count);

    // Skip 0: the first address is the return point inside collect, in the library itself.
    const void* inside[1] = {nullptr};
    quarn::stacktrace::detail::this_thread_frames::collect(inside, 1, 0);
    std::cout << "inside the library: ["
              << quarn::stacktrace::to_string(quarn::stacktrace::frame(inside[0])) << "]\n";
}

}  // namespace

int main() {
    print_own_stack();

    using traits = quarn::context::stack_traits;
    std::size_t page = traits::page_size();
    bool page_is_power_of_two = page != 0 && (page & (page - 1)) == 0;
    std::cout << "page size: " << page << (page_is_power_of_two ? " (a power of two)" : "") << '\n'
              << "stack sizes: minimum " << traits::minimum_size() << ", default "
              << traits::default_size() << ", maximum " << traits::maximum_size()
              << (traits::is_unbounded() ? ", unbounded" : "") << '\n';

    quarn::context::stack_context record;
    record.first_word = 1;
    quarn::context::stack_context copy;
    copy = record;
    std::cout << "stack context copy: " << copy.first_word << ' ' << copy.second_word << '\n';
    return 0;
}
