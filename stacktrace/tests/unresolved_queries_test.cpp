// Queries that both variants answer alike: no names, no source positions, no dumps.
#include <quarn/stacktrace/frame.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace st = quarn::stacktrace;

namespace {

// Static storage gives an address inside the program's own image, in data rather than code.
int some_object = 0;

// One frame of each kind: null, inside a module, and at the top of the address space.
const st::frame sample_frames[] = {
    st::frame(),
    st::frame(&some_object),
    st::frame(reinterpret_cast<const void*>(UINTPTR_MAX)),
};

TEST(UnresolvedQueries, NameSourceFileAndLineAreEmptyForEveryFrame) {
    for (const st::frame& f : sample_frames) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(f.address));
        EXPECT_EQ(f.name(), "");
        EXPECT_EQ(f.source_file(), "");
        EXPECT_EQ(f.source_line(), 0u);
    }
}

// Gives each test its own target path, cleared before and after the test body.
class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The running test's name is part of the file name, so tests of this fixture do not share
        // a file.
        target_ = std::filesystem::temp_directory_path() /
                  (std::string("quarn_stacktrace_dump_") + info->name() + ".txt");
        // A file left by an interrupted run would make the check for no file fail. Removing a path
        // that does not exist is not an error.
        std::filesystem::remove(target_);
    }
    void TearDown() override { std::filesystem::remove(target_); }

    std::filesystem::path target_;
    const void* addresses_[3] = {&some_object, nullptr, &target_};
};

TEST_F(DumpTest, ToAPathReturnsZeroAndCreatesNoFile) {
    // The temporary string lives until the full expression ends, so the pointer stays valid during
    // the call.
    EXPECT_EQ(st::detail::dump(target_.string().c_str(), addresses_, 3), 0u);
    EXPECT_EQ(st::detail::dump(target_.string().c_str(), addresses_, 0), 0u);
    EXPECT_EQ(st::detail::dump(target_.string().c_str(), nullptr, 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(target_));
}

TEST_F(DumpTest, ToANullPathReturnsZero) {
    // dump accepts a path or a handle; the cast selects the path overload, since a bare nullptr
    // would fit both.
    EXPECT_EQ(st::detail::dump(static_cast<const char*>(nullptr), addresses_, 3), 0u);
}

TEST_F(DumpTest, ToAHandleReturnsZeroAndLeavesTheHandleAlone) {
    std::array<unsigned char, 64> handle_memory;
    // The buffer takes the place of a handle's memory, and the known fill makes a changed byte
    // show in the comparison with the copy.
    handle_memory.fill(0xA5);
    const auto before = handle_memory;
    EXPECT_EQ(st::detail::dump(static_cast<void*>(handle_memory.data()), addresses_, 3), 0u);
    EXPECT_EQ(handle_memory, before);
    EXPECT_EQ(st::detail::dump(static_cast<void*>(nullptr), addresses_, 3), 0u);
}

}  // namespace
