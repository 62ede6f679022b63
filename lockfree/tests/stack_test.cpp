// The stack's single-threaded behaviour: order, the pop counter, the walk and the record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vuops.h"

extern "C" {
// Exercises the stack from one thread, where each result can be predicted exactly. Elements are
// linked through a word inside them: a push stores the old head in that word and makes its address
// the new head, and a pop returns that address and advances the count. Most tests use a fixture
// with a freshly initialised stack and three elements, while the record tests compare the layout
// seen by C++ with the values these C functions report. Elements must outlive their time on the
// stack, which holds only their addresses.
std::size_t vuops_c_anchor_size(void);
std::size_t vuops_c_anchor_alignment(void);
std::size_t vuops_c_head_offset(void);
std::size_t vuops_c_reserved_offset(void);
}

namespace {

// An element whose link word is not its first member, so that the tests see the stack hand
// back exactly the address it was given and touch nothing else of the element.
struct Element {
    std::uint32_t before = 0xA5A5A5A5u;
    void *link = nullptr;
    std::uint32_t after = 0x5A5A5A5Au;
};

// Takes the address of a link word and returns what is stored there. The walk needs this step
// because VU_stack_next_ptr is given the link's value, not its address.
void *link_value(void *element_link) { return *static_cast<void **>(element_link); }

// GoogleTest builds a new fixture object for every test, so no links or counts carry over from one
// test to the next.
class StackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Filling the record with non-zero bytes first means the tests depend on VU_stack_init
        // really writing, not on memory that happened to be zero.
        std::memset(&stack, 0xAB, sizeof stack);
        VU_stack_init(&stack);
    }
    VU_stack_anchor stack;
    Element a, b, c;
};

TEST(StackRecordTest, LayoutIsFourWordsAlignedToTwoWords) {
    constexpr std::size_t w = sizeof(void *);
    // The static assertions fail at compile time, and the comparisons with the C values follow at
    // run time. With 8-byte words the record is 32 bytes aligned to 16: count at 0, head at 8,
    // reserved words from 16 to the end.
    static_assert(alignof(VU_stack_anchor) == 2 * w);
    static_assert(sizeof(VU_stack_anchor) == 4 * w);
    static_assert(offsetof(VU_stack_anchor, pop_count) == 0);
    static_assert(offsetof(VU_stack_anchor, head) == w);
    static_assert(offsetof(VU_stack_anchor, reserved) == 2 * w);
    static_assert(sizeof(VU_stack_anchor::pop_count) == w);
    EXPECT_EQ(vuops_c_anchor_size(), sizeof(VU_stack_anchor));
    EXPECT_EQ(vuops_c_anchor_alignment(), alignof(VU_stack_anchor));
    EXPECT_EQ(vuops_c_head_offset(), offsetof(VU_stack_anchor, head));
    EXPECT_EQ(vuops_c_reserved_offset(), offsetof(VU_stack_anchor, reserved));
}

TEST(StackRecordTest, InitWritesZeroToAllFourWords) {
    VU_stack_anchor stack;
    std::memset(&stack, 0xAB, sizeof stack);
    VU_stack_init(&stack);
    // Compares every byte, so the reserved words must be cleared too, not just the count and the
    // head.
    const unsigned char zero[sizeof stack] = {};
    EXPECT_EQ(std::memcmp(&stack, zero, sizeof stack), 0);
}

TEST(StackRecordTest, IsLockFreeReturnsOneOnEveryCall) {
    EXPECT_EQ(VU_stack_is_lock_free(), 1);
    EXPECT_EQ(VU_stack_is_lock_free(), 1);
}

// Only a pop that returns an element advances the count; finding the stack empty must leave the
// record as it was.
TEST_F(StackTest, PopOfEmptyStackReturnsNullAndLeavesCountAlone) {
    EXPECT_EQ(VU_stack_pop_acquire(&stack), nullptr);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), nullptr);
    EXPECT_EQ(stack.pop_count, 0u);
    EXPECT_EQ(stack.head, nullptr);
}

TEST_F(StackTest, PopsReturnPushesInReverseOrderAndCountOnlyPops) {
    VU_stack_push_release(&stack, &a.link);
    VU_stack_push_release(&stack, &b.link);
    EXPECT_EQ(stack.pop_count, 0u) << "pushes never change the count";
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &b.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &a.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), nullptr);
    EXPECT_EQ(stack.pop_count, 2u);
}

TEST_F(StackTest, LinkWordHoldsPreviousHeadAndNothingElseOfTheElementChanges) {
    a.link = &a;  // garbage that the push must overwrite
    VU_stack_push_release(&stack, &a.link);
    EXPECT_EQ(a.link, nullptr) << "first element on an empty stack links to null";
    VU_stack_push_release(&stack, &b.link);
    // The link holds the address of the other element's link word, not of the element's start.
    EXPECT_EQ(b.link, &a.link);
    for (const Element *e : {&a, &b}) {
        EXPECT_EQ(e->before, 0xA5A5A5A5u);
        EXPECT_EQ(e->after, 0x5A5A5A5Au);
    }
}

TEST_F(StackTest, HeadAndNextWalkTheStackTopToBottom) {
    EXPECT_EQ(VU_stack_head_ptr(&stack), nullptr);
    VU_stack_push_release(&stack, &a.link);
    VU_stack_push_release(&stack, &b.link);
    VU_stack_push_release(&stack, &c.link);

    void *expected[] = {&c.link, &b.link, &a.link};
    std::size_t seen = 0;
    for (void *e = VU_stack_head_ptr(&stack); e != nullptr; e = VU_stack_next_ptr(link_value(e))) {
        // Stops a walk that runs in a circle and keeps the index inside the expected array.
        ASSERT_LT(seen, 3u);
        EXPECT_EQ(e, expected[seen]);
        ++seen;
    }
    EXPECT_EQ(seen, 3u);
    EXPECT_EQ(VU_stack_next_ptr(link_value(&b.link)), &a.link);
    EXPECT_EQ(VU_stack_next_ptr(link_value(&a.link)), nullptr);
    EXPECT_EQ(stack.pop_count, 0u) << "walking pops nothing";
}

TEST_F(StackTest, PopCountWrapsToZeroAndTheStackGoesOn) {
    // Starts the count at its largest value, so the first successful pop wraps it to 0. The next
    // two make it 1 and 2, and the pop of the empty stack adds nothing.
    stack.pop_count = UINTPTR_MAX;
    VU_stack_push_release(&stack, &a.link);
    VU_stack_push_release(&stack, &b.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &b.link);
    EXPECT_EQ(stack.pop_count, 0u);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &a.link);
    EXPECT_EQ(stack.pop_count, 1u);
    VU_stack_push_release(&stack, &c.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &c.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), nullptr);
    EXPECT_EQ(stack.pop_count, 2u);
}

TEST_F(StackTest, PushAndPopNeverTouchTheReservedWords) {
    stack.reserved[0] = 0x1234;
    stack.reserved[1] = UINTPTR_MAX;
    VU_stack_push_release(&stack, &a.link);
    VU_stack_pop_acquire(&stack);
    // The second pop finds the stack empty, so both outcomes of a pop are covered.
    VU_stack_pop_acquire(&stack);
    EXPECT_EQ(stack.reserved[0], 0x1234u);
    EXPECT_EQ(stack.reserved[1], UINTPTR_MAX);
}

// The same address becomes head twice with different successors: b first links to a, and after c
// is pushed in between it links to c. The head alone cannot tell these states apart, but the count
// has gone from 0 to 1. The last three pops bring it to 4.
TEST_F(StackTest, ElementPoppedAndPushedAgainGoesBackOnTop) {
    VU_stack_push_release(&stack, &a.link);
    VU_stack_push_release(&stack, &b.link);
    void *top = VU_stack_pop_acquire(&stack);
    VU_stack_push_release(&stack, &c.link);
    VU_stack_push_release(&stack, top);
    EXPECT_EQ(b.link, &c.link) << "the element links to the head it found on its second push";
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &b.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &c.link);
    EXPECT_EQ(VU_stack_pop_acquire(&stack), &a.link);
    EXPECT_EQ(stack.pop_count, 4u);
}

// A record in zero-filled static data is an empty stack without VU_stack_init.
VU_stack_anchor zero_filled_stack;

// Uses the static record without any set-up call, so the null head and the zero count must come
// from static zero-initialisation. The first push therefore stores null in its link, just as on an
// initialised stack.
TEST(ZeroFilledStackTest, BehavesLikeAnInitialisedOne) {
    Element a, b;
    EXPECT_EQ(VU_stack_head_ptr(&zero_filled_stack), nullptr);
    EXPECT_EQ(VU_stack_pop_acquire(&zero_filled_stack), nullptr);
    VU_stack_push_release(&zero_filled_stack, &a.link);
    VU_stack_push_release(&zero_filled_stack, &b.link);
    EXPECT_EQ(a.link, nullptr);
    EXPECT_EQ(VU_stack_pop_acquire(&zero_filled_stack), &b.link);
    EXPECT_EQ(VU_stack_pop_acquire(&zero_filled_stack), &a.link);
    EXPECT_EQ(VU_stack_pop_acquire(&zero_filled_stack), nullptr);
    EXPECT_EQ(zero_filled_stack.pop_count, 2u);
}

} // namespace
