// The allocator's single-threaded behaviour, each test from the state at load: it runs in a
// fresh process of its own (see fresh_process.h), and this process never allocates itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocator_state.h"
#include "fresh_process.h"
#include "vuops.h"

namespace {

namespace detail = vuops::detail;

// Checks the allocator by exact addresses: a block's size class, its place in a 65536-byte chunk
// and the order of hand-out are all predicted by arithmetic and compared with what VU_malloc
// returns. The helpers turn pointers into integers for that arithmetic and read the header word in
// front of a payload. The size-class tables drive one parameterised test, while the other tests
// cover refusal, reuse after VU_free, bad headers and an exhausted region. Expected addresses
// count from the start of the region, so they hold only if nothing was allocated earlier in the
// same process.
constexpr std::size_t word_bytes = sizeof(void *);
constexpr std::uintptr_t chunk = 65536;

std::uintptr_t region_start() { return reinterpret_cast<std::uintptr_t>(detail::static_region); }
std::uintptr_t cursor() { return reinterpret_cast<std::uintptr_t>(detail::region_cursor); }
std::uintptr_t address(const void *p) { return reinterpret_cast<std::uintptr_t>(p); }
// The header is the word directly below the payload. It holds the size class while the block is
// handed out, so call this only on a non-null pointer to such a block or to a fake one.
std::uintptr_t header_of(const void *p) { return static_cast<const std::uintptr_t *>(p)[-1]; }

// One size class as the allocator serves it on a target of the given word width.
struct ClassRow {
    unsigned size_class;
    // Request plus header must fit in 2^size_class bytes. With 8-byte words, 56 + 8 = 64 still
    // fits class 6, 57 + 8 = 65 needs class 7, and 120 + 8 = 128 fills it exactly.
    std::size_t smallest_request;
    std::size_t largest_request;
    // The bytes skipped before the first block cost space at the end of the chunk: for class 7,
    // 65536 / 128 is 512, but only 511 blocks fit.
    std::size_t blocks_per_chunk;
    std::uintptr_t alignment;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ClassRow; without it a failing parameter is printed as raw bytes.
void PrintTo(const ClassRow &row, std::ostream *out) { *out << "class " << row.size_class; }

// 4-byte words: 4-byte header, first block 12 bytes into the chunk.
const ClassRow classes_with_4_byte_words[] = {
    {2, 0, 0, 16381, 4},          {3, 1, 4, 8190, 8},           {4, 5, 12, 4095, 16},
    {5, 13, 28, 2047, 16},        {6, 29, 60, 1023, 16},        {7, 61, 124, 511, 16},
    {8, 125, 252, 255, 16},       {9, 253, 508, 127, 16},       {10, 509, 1020, 63, 16},
    {11, 1021, 2044, 31, 16},     {12, 2045, 4092, 15, 16},     {13, 4093, 8188, 7, 16},
    {14, 8189, 16380, 3, 16},     {15, 16381, 32764, 1, 16},
};

// 8-byte words: 8-byte header, first block 8 bytes into the chunk.
const ClassRow classes_with_8_byte_words[] = {
    {3, 0, 0, 8191, 8},           {4, 1, 8, 4095, 16},          {5, 9, 24, 2047, 16},
    {6, 25, 56, 1023, 16},        {7, 57, 120, 511, 16},        {8, 121, 248, 255, 16},
    {9, 249, 504, 127, 16},       {10, 505, 1016, 63, 16},      {11, 1017, 2040, 31, 16},
    {12, 2041, 4088, 15, 16},     {13, 4089, 8184, 7, 16},      {14, 8185, 16376, 3, 16},
    {15, 16377, 32760, 1, 16},
};

// Requests refused on this word width: above the bound, or needing a class-16 block.
constexpr std::size_t first_refused_by_bound = word_bytes == 4 ? 65533 : 65529;
// One byte more than class 15 can hold: 32761 + 8 and 32765 + 4 both give 32769, just past 2^15.
constexpr std::size_t smallest_class_16_request = word_bytes == 4 ? 32765 : 32761;
constexpr std::size_t class_7_request = 100;

// Call this before the first successful VU_malloc in a process, since serving a request moves the
// cursor or changes a stack. The pop counts are checked as well as the heads, because a pop
// followed by a push could leave the head as it was.
void expect_untouched_state() {
    EXPECT_EQ(cursor(), region_start()) << "no chunk claimed";
    for (unsigned k = 0; k < detail::class_count; ++k) {
        EXPECT_EQ(detail::size_class_stacks[k].head, nullptr) << "class " << k;
        EXPECT_EQ(detail::size_class_stacks[k].pop_count, 0u) << "class " << k;
    }
}

TEST(AllocatorTest, FirstRequestsOfAFreshLibraryWalkDownTheFirstChunk) {
    VUOPS_IN_FRESH_PROCESS([] {
        void *first = VU_malloc(class_7_request);
        // Block 510 is the top one of 511, and its payload lies at 16 + 510 * 128 = 65296.
        EXPECT_EQ(address(first), region_start() + 65296);
        EXPECT_EQ(header_of(first), 7u);
        EXPECT_EQ(cursor(), region_start() + chunk);

        void *second = VU_malloc(class_7_request);
        EXPECT_EQ(address(second), address(first) - 128);
        EXPECT_EQ(header_of(second), 7u);

        void *lowest = second;
        // Two blocks are already taken, so these 509 requests use up the chunk exactly and the
        // cursor must still not have moved.
        for (int i = 2; i < 511; ++i) {
            lowest = VU_malloc(class_7_request);
        }
        EXPECT_EQ(address(lowest), region_start() + 16) << "block 0 of the first chunk";
        EXPECT_EQ(cursor(), region_start() + chunk);

        void *from_second_chunk = VU_malloc(class_7_request);
        EXPECT_EQ(address(from_second_chunk), region_start() + chunk + 65296);
        EXPECT_EQ(cursor(), region_start() + 2 * chunk);
    });
}

class AllocatorClassTest : public ::testing::TestWithParam<ClassRow> {};

// Every request size of the class gets a block of the class, with the promised alignment;
// a chunk holds the stated number of blocks, handed out from the top down without overlap.
TEST_P(AllocatorClassTest, ChunkOfTheClassIsHandedOutTopDown) {
    const ClassRow row = GetParam();
    VUOPS_IN_FRESH_PROCESS([row] {
        const std::uintptr_t block_bytes = std::uintptr_t{1} << row.size_class;
        // Payload address of the highest block. For class 14 with three blocks this is 16 + 2 *
        // 16384 = 32784 bytes into the region; for class 15 the only block is also the top one, at
        // 16.
        const std::uintptr_t top = region_start() + 16 + (row.blocks_per_chunk - 1) * block_bytes;

        std::vector<unsigned char *> blocks;
        for (std::size_t i = 0; i < row.blocks_per_chunk; ++i) {
            // Alternating between the two ends of the range shows that both land in the same
            // class. Class 15 has a single block per chunk, so here it sees only its largest
            // request; its smallest one is made after the loop.
            const std::size_t size = i % 2 == 0 ? row.largest_request : row.smallest_request;
            auto *p = static_cast<unsigned char *>(VU_malloc(size));
            // A fatal assertion returns from the lambda only; the wrapper then prints the failure
            // and exits with status 1.
            ASSERT_NE(p, nullptr) << "request " << i;
            ASSERT_EQ(address(p), top - i * block_bytes) << "request " << i;
            ASSERT_EQ(header_of(p), row.size_class) << "request " << i << " of " << size << " bytes";
            ASSERT_EQ(address(p) % row.alignment, 0u);
            // Fills the whole payload even when the request was smaller, right up to the header of
            // the block above. The value is i modulo 256, so neighbouring blocks always differ.
            std::memset(p, static_cast<int>(i), row.largest_request);
            blocks.push_back(p);
        }
        EXPECT_EQ(address(blocks.back()), region_start() + 16);
        // Headers and contents are read again only after every block has been filled, because a
        // later fill that ran too far would damage a block checked earlier.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(header_of(blocks[i]), row.size_class) << "block " << i;
            for (std::size_t b = 0; b < row.largest_request; ++b) {
                ASSERT_EQ(blocks[i][b], static_cast<unsigned char>(i)) << "block " << i << " byte " << b;
            }
        }

        void *next = VU_malloc(row.smallest_request);
        EXPECT_EQ(address(next), top + chunk) << "the next request claims the second chunk";
        // Must come before the requests below, which may claim further chunks for the neighbouring
        // classes.
        EXPECT_EQ(cursor(), region_start() + 2 * chunk);

        // The lowest class starts at a request of 0 and has no class beneath it; subtracting 1
        // there would wrap to SIZE_MAX.
        if (row.smallest_request > 0) {
            EXPECT_EQ(header_of(VU_malloc(row.smallest_request - 1)), row.size_class - 1);
        }
        void *larger = VU_malloc(row.largest_request + 1);
        if (row.size_class < 15) {
            ASSERT_NE(larger, nullptr);
            EXPECT_EQ(header_of(larger), row.size_class + 1);
        } else {
            EXPECT_EQ(larger, nullptr) << "class 16 is refused";
        }
    });
}

// ValuesIn yields the same generator type for both tables although their lengths differ, so a
// conditional expression can choose between them.
INSTANTIATE_TEST_SUITE_P(
    Classes, AllocatorClassTest,
    word_bytes == 4 ? ::testing::ValuesIn(classes_with_4_byte_words)
                    : ::testing::ValuesIn(classes_with_8_byte_words),
    [](const ::testing::TestParamInfo<ClassRow> &info) {
        return "class_" + std::to_string(info.param.size_class);
    });

TEST(AllocatorTest, RefusedRequestsReturnNullAndChangeNothing) {
    VUOPS_IN_FRESH_PROCESS([] {
        // The two sizes near SIZE_MAX would wrap if a header were simply added: SIZE_MAX - 2 plus
        // 8 is 5, which looks like a tiny request.
        const std::size_t refused[] = {
            smallest_class_16_request,   // no chunk holds a class-16 block
            first_refused_by_bound - 1,  // the largest request the bound lets through
            first_refused_by_bound,      SIZE_MAX - 2, SIZE_MAX,
        };
        for (std::size_t size : refused) {
            EXPECT_EQ(VU_malloc(size), nullptr) << size << " bytes";
        }
        // Has to precede the class-15 request, which succeeds and claims a chunk.
        expect_untouched_state();
        EXPECT_NE(VU_malloc(smallest_class_16_request - 1), nullptr) << "class 15 is served";
    });
}

TEST(AllocatorTest, FreedBlockIsTheNextHandedOutForItsClassAndKeepsItsContents) {
    VUOPS_IN_FRESH_PROCESS([] {
        auto *a = static_cast<char *>(VU_malloc(class_7_request));
        auto *b = static_cast<char *>(VU_malloc(class_7_request));
        std::strcpy(a, "left by a");
        std::strcpy(b, "left by b");
        VU_free(a);
        VU_free(b);

        EXPECT_NE(VU_malloc(200), b) << "another class never gets the block";
        // The smallest and then the largest class-7 request: reuse depends on the class alone, not
        // on the size first asked for.
        char *again_b = static_cast<char *>(VU_malloc(word_bytes == 4 ? 61 : 57));
        char *again_a = static_cast<char *>(VU_malloc(word_bytes == 4 ? 124 : 120));
        EXPECT_EQ(again_b, b) << "last freed, first handed out";
        EXPECT_EQ(again_a, a);
        // The header must hold the class again after the block's stay on the free stack.
        EXPECT_EQ(header_of(again_a), 7u);
        EXPECT_STREQ(again_a, "left by a") << "blocks are not cleared";
        EXPECT_STREQ(again_b, "left by b");
    });
}

TEST(AllocatorTest, FreeOfNullChangesNothing) {
    VUOPS_IN_FRESH_PROCESS([] {
        VU_free(nullptr);
        expect_untouched_state();
    });
}

TEST(AllocatorTest, EnableMmapChangesNothing) {
    VUOPS_IN_FRESH_PROCESS([] {
        VU_malloc_enable_mmap();
        expect_untouched_state();
        EXPECT_EQ(VU_malloc(first_refused_by_bound), nullptr);
        EXPECT_EQ(VU_malloc(smallest_class_16_request), nullptr);
        // The same address as for a first request without the call, so the refusals above used up
        // nothing either.
        EXPECT_EQ(address(VU_malloc(class_7_request)), region_start() + 65296);
    });
}

// A block whose header word holds `header`, in memory that stays valid for the whole process
// (a block given to VU_free may stay on a size-class stack for good). The blocks are reused
// round robin; only child processes ever give them to VU_free.
void *fake_block_with_header(std::intptr_t header) {
    // Static storage outlives the call, and each slot is separate, so the three blocks of the
    // stack test can be on stacks at the same time. The result points one word past the header, as
    // a payload pointer from VU_malloc does.
    alignas(16) static std::uintptr_t storage[8][4];
    static unsigned used = 0;
    std::uintptr_t *block = storage[used++ % 8];
    block[0] = static_cast<std::uintptr_t>(header);
    return block + 1;
}

TEST(AllocatorDeathTest, FreeOfHeaderOutsideTheClassRangeAborts) {
    // 17 is the first value above the accepted range 0 to 16; the negative ones check the lower
    // end.
    for (std::intptr_t header : {std::intptr_t{17}, std::intptr_t{-1}, std::intptr_t{1000}, INTPTR_MIN}) {
        void *p = fake_block_with_header(header);
        // VU_free runs in the child, so the parent's stacks stay untouched. The empty pattern
        // accepts any error output.
        EXPECT_DEATH(VU_free(p), "") << "header " << header;
    }
}

TEST(AllocatorTest, HeadersZeroOneAndSixteenGoOntoStacksThatMallocNeverPops) {
    VUOPS_IN_FRESH_PROCESS([] {
        for (std::intptr_t k : {0, 1, 16}) {
            void *p = fake_block_with_header(k);
            VU_free(p);
            // The stack links blocks by their header word, one word below the payload.
            EXPECT_EQ(detail::size_class_stacks[k].head, static_cast<std::uintptr_t *>(p) - 1)
                << "class " << k;
        }
        // Null although stack 16 now holds a block, so the refusal does not come from an empty
        // stack.
        EXPECT_EQ(VU_malloc(first_refused_by_bound - 1), nullptr) << "class 16 stays refused";
        void *smallest = VU_malloc(0);
        ASSERT_NE(smallest, nullptr);
        EXPECT_EQ(header_of(smallest), word_bytes == 4 ? 2u : 3u);
        EXPECT_GE(address(smallest), region_start()) << "from the region, not from class 0 or 1";
        EXPECT_LT(address(smallest), region_start() + detail::region_bytes);
    });
}

TEST(AllocatorTest, ExhaustedRegionServesOnlyClassesWithFreeBlocks) {
    VUOPS_IN_FRESH_PROCESS([] {
        const std::size_t one_per_chunk = smallest_class_16_request - 1;  // class 15
        // Has to come first: this one request ties chunk 0 to class 7, leaving 33 of the 34 chunks
        // for class 15.
        std::vector<void *> class_7 = {VU_malloc(class_7_request)};       // claims chunk 0
        std::vector<void *> class_15;
        for (void *p; (p = VU_malloc(one_per_chunk)) != nullptr;) {
            class_15.push_back(p);
        }
        EXPECT_EQ(class_15.size(), 33u) << "34 chunks in all";
        EXPECT_EQ(cursor(), region_start() + detail::region_bytes);
        EXPECT_EQ(address(class_15.back()), region_start() + 33 * chunk + 16);

        // No block of this class was ever carved out and no chunk is left to claim; the failed
        // attempts must not push the cursor past the end.
        EXPECT_EQ(VU_malloc(0), nullptr) << "a class without free blocks";
        EXPECT_EQ(VU_malloc(one_per_chunk), nullptr);
        EXPECT_EQ(cursor(), region_start() + detail::region_bytes);
        EXPECT_EQ(detail::size_class_stacks[15].head, nullptr);

        for (void *p; (p = VU_malloc(class_7_request)) != nullptr;) {
            class_7.push_back(p);
        }
        // The first request plus the 510 blocks that were still free.
        EXPECT_EQ(class_7.size(), 511u) << "the rest of the class-7 chunk is still served";

        // The class-15 stack is empty here, so the freed block is the only one that can come back,
        // and a second request fails again.
        VU_free(class_15[5]);
        EXPECT_EQ(VU_malloc(one_per_chunk), class_15[5]) << "freed blocks are served again";
        EXPECT_EQ(VU_malloc(one_per_chunk), nullptr);
        VU_free(class_7[100]);
        EXPECT_EQ(VU_malloc(class_7_request), class_7[100]);
    });
}

} // namespace
