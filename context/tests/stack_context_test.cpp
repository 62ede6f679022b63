// Construction and copies of the stack-context record.
#include <quarn/context/stack_traits.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ctx = quarn::context;

namespace {

static_assert(std::is_trivially_copyable_v<ctx::stack_context>);
// Standard layout is what makes offsetof well defined for the two checks that follow.
static_assert(std::is_standard_layout_v<ctx::stack_context>);
static_assert(offsetof(ctx::stack_context, first_word) == 0);
// The second word starts right after the first, with no padding between them: offset 8 where
// pointers have 8 bytes.
static_assert(offsetof(ctx::stack_context, second_word) == sizeof(void*));

TEST(StackContext, DefaultConstructionZeroesBothWords) {
    // Construct over memory full of ones, so that a word left alone shows.
    alignas(ctx::stack_context) unsigned char storage[sizeof(ctx::stack_context)];
    std::memset(storage, 0xFF, sizeof storage);
    // Without parentheses or braces this is default-initialisation, so only the constructor's own
    // writes can replace the 0xFF bytes.
    auto* record = ::new (static_cast<void*>(storage)) ctx::stack_context;
    EXPECT_EQ(record->first_word, 0u);
    EXPECT_EQ(record->second_word, 0u);
    const ctx::stack_context value_initialised{};
    EXPECT_EQ(value_initialised.first_word, 0u);
    EXPECT_EQ(value_initialised.second_word, 0u);
}

// Every bit set, so a copy that dropped the upper half of a word would compare unequal.
const std::uintptr_t high = ~std::uintptr_t{0};

TEST(StackContext, CopyAssignmentCopiesBothWords) {
    ctx::stack_context source;
    source.first_word = high;
    source.second_word = 0x1234;
    ctx::stack_context target;
    // The result is bound to a reference so that its address can show that the assignment returns
    // the target itself, not a copy.
    ctx::stack_context& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.first_word, high);
    EXPECT_EQ(target.second_word, 0x1234u);
    EXPECT_EQ(source.first_word, high);
    EXPECT_EQ(source.second_word, 0x1234u);
}

TEST(StackContext, MoveAssignmentCopiesAndTheSourceKeepsItsValues) {
    ctx::stack_context source;
    source.first_word = 0x4000;
    source.second_word = high;
    ctx::stack_context target;
    // Non-zero values that differ from the source's, so a word the assignment skipped would still
    // read 7 or 9.
    target.first_word = 7;
    target.second_word = 9;
    ctx::stack_context& result = (target = std::move(source));
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.first_word, 0x4000u);
    EXPECT_EQ(target.second_word, high);
    // Reading the source after std::move is meaningful here because the trivial move assignment is
    // a plain copy.
    EXPECT_EQ(source.first_word, 0x4000u);
    EXPECT_EQ(source.second_word, high);
}

TEST(StackContext, SelfAssignmentKeepsTheValues) {
    ctx::stack_context record;
    record.first_word = 3;
    record.second_word = 5;
    // The reference makes both sides of the assignment the same object.
    ctx::stack_context& alias = record;
    record = alias;
    EXPECT_EQ(record.first_word, 3u);
    EXPECT_EQ(record.second_word, 5u);
}

}  // namespace
