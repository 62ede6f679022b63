// Rendering of frames and frame lists by the basic variant.
#include <quarn/stacktrace/frame.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace st = quarn::stacktrace;
using quarn_test::hex_text;

namespace {

// Frame digits fill the pointer width: 16 of them with 8-byte pointers, otherwise 8. Tests that
// spell a text out in full give both forms and choose with this.
constexpr bool wide_addresses = sizeof(void*) == 8;

// The line of entry `index` of a frame list, built from its pieces.
std::string list_line(std::size_t index, const std::string& frame_text) {
    // Only a one-digit index is padded, with one space: 9 gives " 9# ", 10 gives "10# " and 100
    // gives "100# ".
    return (index < 10 ? " " : "") + std::to_string(index) + "# " + frame_text + "\n";
}

// Level 0 means the function the builtin is compiled into. If this were inlined, that would be the
// enclosing function, and the result would point into whatever called it instead of into
// address_in_test_program.
[[gnu::noinline]] const void* return_address_in_caller() {
    return __builtin_return_address(0);
}

// The result is the point just after the call below, so it is a code address inside the test
// executable, whichever test asks for it.
const void* address_in_test_program() {
    const void* address = return_address_in_caller();
    asm volatile("" ::: "memory");  // keeps the call above a real call
    return address;
}

// Addresses that lie in no loaded module, with their texts spelled out.
struct bare_address_case {
    std::uintptr_t value;
    const char* text;
};

// The small values check zero filling, 0xA the upper-case digits, and the last two the full width,
// where no zero is added.
const bare_address_case bare_address_cases[] = {
    {1, wide_addresses ? "0x0000000000000001" : "0x00000001"},
    {0xA, wide_addresses ? "0x000000000000000A" : "0x0000000A"},
    {0xBEEF0, wide_addresses ? "0x00000000000BEEF0" : "0x000BEEF0"},
    {static_cast<std::uintptr_t>(wide_addresses ? 0xFEDCBA9876543210ull : 0xFEDCBA98ull),
     wide_addresses ? "0xFEDCBA9876543210" : "0xFEDCBA98"},
    {std::numeric_limits<std::uintptr_t>::max(),
     wide_addresses ? "0xFFFFFFFFFFFFFFFF" : "0xFFFFFFFF"},
};

// The expected texts have no " in " part, so a module name found for any of these addresses fails
// the comparison.
TEST(FrameText, AddressOutsideEveryModuleIsTheDigitsAlone) {
    for (const auto& c : bare_address_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(st::to_string(st::frame(reinterpret_cast<const void*>(c.value))), c.text);
    }
}

TEST(FrameText, HeapAddressHasNoModule) {
    // Element 10 lies inside the allocation, not at its start. Heap memory is mapped, so on
    // Windows module_path gets past its free-region check and relies on the loader having no file
    // name for the block.
    auto block = std::make_unique<int[]>(64);
    EXPECT_EQ(st::to_string(st::frame(block.get() + 10)), hex_text(block.get() + 10));
}

TEST(FrameText, AddressInTheProgramNamesItsAbsolutePath) {
    const void* address = address_in_test_program();
    const std::string path = quarn_test::executable_path();
    // Checked first because the expected text is built from this path: a relative one on both
    // sides would otherwise compare equal.
    ASSERT_TRUE(quarn_test::is_absolute_path(path)) << path;
    EXPECT_EQ(st::to_string(st::frame(address)), hex_text(address) + " in " + path);
}

TEST(FrameText, AddressInASharedLibraryNamesItsPath) {
    const void* address = nullptr;
    // With skip 0 the first captured address is the return point inside collect itself, which
    // gives an address in the library's code. The assertion stops the test before a null address
    // is looked up.
    ASSERT_EQ(st::detail::this_thread_frames::collect(&address, 1, 0), 1u);
    // The file name is what follows the last separator of either kind. Without a separator,
    // find_last_of gives npos, npos + 1 wraps to 0, and the whole path is compared.
    const std::string path = quarn_test::library_path_of(address);
    // The file the loader opened (quarn_stacktrace_basic.dll on Windows, the SONAME link
    // libquarn_stacktrace_basic.so.<major> elsewhere).
    ASSERT_EQ(path.substr(path.find_last_of("/\\") + 1), QUARN_TEST_LIBRARY_FILE_NAME) << path;
    EXPECT_TRUE(quarn_test::is_absolute_path(path)) << path;
    EXPECT_EQ(st::to_string(st::frame(address)), hex_text(address) + " in " + path);
}

// A null frame on its own gives no text, whereas the same frame inside a list still gets a line
// with zero digits.
TEST(FrameText, NullFrameIsEmpty) {
    EXPECT_EQ(st::to_string(st::frame()), "");
}

TEST(FrameListText, NoFramesIsEmpty) {
    // A valid pointer is paired with count 0, so the empty text must come from the count. The null
    // pointer is accepted with that count as well.
    const st::frame one(reinterpret_cast<const void*>(1));
    EXPECT_EQ(st::detail::to_string(&one, 0), "");
    EXPECT_EQ(st::detail::to_string(nullptr, 0), "");
}

TEST(FrameListText, OneFrameIsOneLineEndingInALineFeed) {
    const st::frame one(reinterpret_cast<const void*>(1));
    EXPECT_EQ(st::detail::to_string(&one, 1),
              wide_addresses ? " 0# 0x0000000000000001\n" : " 0# 0x00000001\n");
}

// Frames 0..count-1 at addresses 1..count, none of them in a module.
std::vector<st::frame> numbered_frames(std::size_t count) {
    // Starting at address 1 keeps every frame non-null and each address one above its index, so
    // entry 9 shows 0xA.
    std::vector<st::frame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        frames.emplace_back(reinterpret_cast<const void*>(i + 1));
    }
    return frames;
}

// Each piece keeps its line feed, so "a\nb\n" gives "a\n" and "b\n", and empty text gives no
// pieces.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start + 1));
    }
    // After the last line feed start equals the text size; for "a\nb" it would be 2 against 3.
    // EXPECT is used because ASSERT returns without a value, which a function returning a vector
    // does not allow.
    EXPECT_EQ(start, text.size()) << "text after the last line feed";
    return lines;
}

TEST(FrameListText, IndexWidthGrowsWithoutPaddingFromTen) {
    // The last indexes are 9, 10, 100 and 1000: the widest padded one, then the first with two,
    // three and four digits.
    for (std::size_t count : {10u, 11u, 101u, 1001u}) {
        SCOPED_TRACE(count);
        const auto frames = numbered_frames(count);
        const std::string text = st::detail::to_string(frames.data(), count);
        std::string expected;
        for (std::size_t j = 0; j < count; ++j) {
            expected += list_line(j, hex_text(j + 1));
        }
        EXPECT_EQ(text, expected);
        const auto lines = split_lines(text);
        ASSERT_EQ(lines.size(), count);
        // These literals do not go through list_line or hex_text, so a mistake in those helpers
        // cannot hide behind the full comparison above.
        EXPECT_EQ(lines[9], wide_addresses ? " 9# 0x000000000000000A\n" : " 9# 0x0000000A\n");
        if (count > 10) {
            EXPECT_EQ(lines[10], wide_addresses ? "10# 0x000000000000000B\n" : "10# 0x0000000B\n");
        }
        if (count > 100) {
            EXPECT_EQ(lines[100],
                      wide_addresses ? "100# 0x0000000000000065\n" : "100# 0x00000065\n");
            // Both addresses have the same number of digits, so the extra character is the third
            // index digit.
            EXPECT_EQ(lines[100].size(), lines[99].size() + 1);
        }
        if (count > 1000) {
            EXPECT_EQ(lines[1000],
                      wide_addresses ? "1000# 0x00000000000003E9\n" : "1000# 0x000003E9\n");
        }
    }
}

TEST(FrameListText, EveryEntryIsRenderedNullOnesIncluded) {
    auto block = std::make_unique<int>(7);
    const void* in_program = address_in_test_program();
    const st::frame frames[] = {
        st::frame(in_program),
        st::frame(),
        st::frame(block.get()),
        st::frame(in_program),
    };
    const std::string program = quarn_test::executable_path();
    // The null entry keeps its place and index, with digits but no module. Entry 3 repeats entry 0
    // after two entries without a module, so its path must not depend on its neighbours.
    const std::string expected = list_line(0, hex_text(in_program) + " in " + program) +
                                 list_line(1, hex_text(std::uintptr_t{0})) +
                                 list_line(2, hex_text(block.get())) +
                                 list_line(3, hex_text(in_program) + " in " + program);
    EXPECT_EQ(st::detail::to_string(frames, 4), expected);
}

TEST(FrameListText, TwoFramesInOneModuleHaveTheDocumentedLength) {
    const void* in_program = address_in_test_program();
    const st::frame frames[] = {st::frame(in_program), st::frame(in_program)};
    const std::size_t path_length = quarn_test::executable_path().size();
    // " 0# ", "0x", the digits, " in ", the line feed
    const std::size_t fixed = 4 + 2 + sizeof(void*) * 2 + 4 + 1;
    // With 8-byte pointers the fixed part is 4 + 2 + 16 + 4 + 1 = 27, so a 20-character path gives
    // 2 * 47 = 94. This holds for one-digit indexes only.
    EXPECT_EQ(st::detail::to_string(frames, 2).size(), 2 * (fixed + path_length));
}

TEST(FrameListText, CountBeyondTheLargestTextThrowsLengthErrorBeforeReading) {
    // Only one frame exists: the call must fail before it reads any entry.
    const st::frame one(reinterpret_cast<const void*>(1));
    // Rounding down and adding one makes this the smallest count whose product with 64 exceeds
    // max_size. The next count wraps that product to 0, so a limit check made after multiplying
    // would let it through.
    const std::size_t too_many = std::string().max_size() / 64 + 1;
    const std::size_t wrapping = std::numeric_limits<std::size_t>::max() / 64 + 1;  // x 64 == 0
    for (std::size_t count : {too_many, wrapping, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(count);
        EXPECT_THROW(st::detail::to_string(&one, count), std::length_error);
    }
}

}  // namespace
