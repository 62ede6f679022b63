// Prints the stack trace of its own call chain: main -> render_at_depth (several levels) ->
// print_trace, one line per return address, innermost first, each with the module that holds
// it. Usage: stacktrace_print [depth]   (default 3, at most 50)
#include <quarn/stacktrace/frame.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Prints the calling thread's frames. A skip of 1 drops the return point inside collect, so
// the trace starts inside print_trace.
[[gnu::noinline]] int print_trace() {
    const void* addresses[64];
    const std::size_t count =
        quarn::stacktrace::detail::this_thread_frames::collect(addresses, 64, 1);
    std::vector<quarn::stacktrace::frame> frames(addresses, addresses + count);
    const std::string text = quarn::stacktrace::detail::to_string(frames.data(), count);
    std::printf("%zu frames, innermost first:\n%s", count, text.c_str());
    return count == 0 ? EXIT_FAILURE : EXIT_SUCCESS;
}

// Adds `depth` frames of its own before printing, so that the trace shows a chain of calls.
[[gnu::noinline]] int render_at_depth(int depth) {
    const int status = depth > 0 ? render_at_depth(depth - 1) : print_trace();
    asm volatile("" ::: "memory");  // keeps the calls above real calls with their own frames
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int depth = argc > 1 ? std::atoi(argv[1]) : 3;
    if (depth < 0 || depth > 50) {
        std::fprintf(stderr, "usage: stacktrace_print [depth 0..50]\n");
        return EXIT_FAILURE;
    }
    const int status = render_at_depth(depth);
    asm volatile("" ::: "memory");  // keeps main's frame on the stack during the call
    return status;
}
