// Runs a test body in a process of its own, so that it starts from the allocator's state at
// load whatever other tests in the same executable did.
//
// The body runs inside a GoogleTest death test: a fork on POSIX systems, a fresh start of the
// test executable on Windows. Its assertion failures are printed on the child's standard
// error, which GoogleTest shows when the child does not exit with status 0. The parent
// process must never touch the allocator itself, or a fork would inherit its state.
#ifndef VUOPS_TESTS_FRESH_PROCESS_H
#define VUOPS_TESTS_FRESH_PROCESS_H

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vuops_test {

template <typename Body>
[[noreturn]] void run_body_and_exit(Body body) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        body();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult &failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?",
                     failure.line_number(), failure.message());
    }
    std::fflush(stderr);
    std::exit(failures.size() == 0 ? 0 : 1);
}

} // namespace vuops_test

// Takes the body as a lambda; variadic so that commas inside it need no extra parentheses.
#define VUOPS_IN_FRESH_PROCESS(...) \
    EXPECT_EXIT(::vuops_test::run_body_and_exit(__VA_ARGS__), ::testing::ExitedWithCode(0), "")

#endif
