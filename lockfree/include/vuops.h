/**
 * @file vuops.h
 * @brief A lock-free last-in, first-out stack of caller-owned elements, and a lock-free
 * power-of-two allocator that serves every request from one fixed region inside the library.
 *
 * Every function may be called from any number of threads at once. None takes a lock,
 * allocates through the system, makes a system call or waits for another thread.
 * The functions are plain C functions without name decoration.
 *
 * @par Words and sizes
 *
 * A word is as wide as a pointer: 4 bytes on 32-bit targets, 8 bytes on 64-bit targets.
 * Every size of the allocator follows from the word width W:
 *
 *                                           32-bit   64-bit
 *     block header (first word of block)         4        8    W
 *     size bound of VU_malloc                65532    65528    65536 - W
 *     largest request served                 32764    32760    32768 - W  (see VU_malloc)
 *     bytes before a chunk's first block        12        8    16 - W
 *     smallest block (a request of 0)            4        8    W
 *
 * so the pointer handed out for block i of a chunk is always chunk start + 16 + i * 2^k,
 * and pointers of blocks of 16 bytes and more are 16-byte aligned on every target.
 *
 * @par Valid inputs
 *
 *     stack    a VU_stack_anchor, aligned to twice the word width, that is zero-filled or
 *              has been through VU_stack_init; never null.
 *     element  the address of a writable, word-aligned link word inside memory that stays
 *              readable while the stack is in use (see VU_stack_anchor), not already on
 *              any stack.
 *     block    (VU_free) null, or a pointer VU_malloc returned that has not been freed since.
 *
 * Anything else is undefined: the functions do not check their arguments, except VU_free,
 * which ends the process on a block header it does not recognise.
 */
#ifndef VUOPS_H
#define VUOPS_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(VUOPS_STATIC)
#    define VUOPS_API
#  elif defined(VUOPS_BUILDING)
#    define VUOPS_API __declspec(dllexport)
#  else
#    define VUOPS_API __declspec(dllimport)
#  endif
#else
#  define VUOPS_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#  define VUOPS_ALIGNAS(bytes) alignas(bytes)
extern "C" {
#else
#  define VUOPS_ALIGNAS(bytes) _Alignas(bytes)
#endif

/**
 * @brief The stack record: a pop counter and the top element, swapped together.
 *
 * An element is any piece of caller memory that contains one pointer-sized, pointer-aligned
 * word, its link word. Elements are named by the address of their link word: a push takes
 * it, a pop returns it. The stack reads and writes the link word while the element is on
 * the stack and nothing else of the element; off the stack the word is the owner's again.
 * While an element is on the stack its link word holds the address of the next element's
 * link word, or null for the bottom element.
 *
 * The caller owns the record and places it anywhere (static data, inside another record,
 * heap) on a boundary of twice the word width, which the type's alignment gives ordinary
 * objects. A record whose four words are all zero is an empty stack, so a record in
 * zero-filled static data needs no VU_stack_init.
 *
 * Memory lifetime: a pop may read the link word of an element that another thread has just
 * popped, and discards the value when its swap fails. Memory that has held an element must
 * therefore stay readable for as long as any thread may pop from that stack: never give it
 * back to the operating system while the stack is in use. Reusing it otherwise is fine.
 */
typedef struct VU_stack_anchor {
    /** Number of successful pops so far, wrapping at the word width; pushes never change it.
     *  A pop replaces it together with head by one double-width compare-and-swap, so a pop
     *  whose view of the stack has gone stale fails even when the same element is back on
     *  top (the ABA problem). */
    VUOPS_ALIGNAS(2 * sizeof(void *)) uintptr_t pop_count;
    /** Address of the link word of the top element; null when the stack is empty. */
    void *head;
    /** Set to zero by VU_stack_init; nothing else reads or writes them. */
    uintptr_t reserved[2];
} VU_stack_anchor;

/**
 * @brief Writes zero to all four words of *stack, making it an empty stack.
 *
 * Not atomic: it must finish before the record is shared with other threads.
 */
VUOPS_API void VU_stack_init(VU_stack_anchor *stack);

/**
 * @brief Puts the element whose link word is at @p element on top of *stack.
 *
 * The element must not already be on a stack. Release ordering: everything the calling
 * thread wrote before the call, to the element or anywhere else, is visible to the thread
 * that pops the element. Changes head only, never pop_count.
 */
VUOPS_API void VU_stack_push_release(VU_stack_anchor *stack, void *element);

/**
 * @brief Removes the top element and returns the address of its link word, or null when
 * the stack is empty (then nothing changes).
 *
 * Acquire ordering: the caller sees everything the pushing thread wrote before its push.
 * Each successful pop adds one to pop_count.
 */
VUOPS_API void *VU_stack_pop_acquire(VU_stack_anchor *stack);

/**
 * @brief The current head: the top element's link-word address, or null.
 *
 * A plain read without ordering. With VU_stack_next_ptr it walks the stack without removing
 * anything: start at the head and follow each element's link word until null. The walk is
 * an unsynchronised read; it shows a consistent picture only while no other thread pops.
 */
VUOPS_API void *VU_stack_head_ptr(const VU_stack_anchor *stack);

/**
 * @brief Given a link value (the word read from an element's link word), returns the
 * address of the next element's link word, which is the value itself; null at the bottom.
 */
VUOPS_API void *VU_stack_next_ptr(void *link);

/** @brief Returns 1: the stack never takes a lock, on any target. */
VUOPS_API int VU_stack_is_lock_free(void);

/**
 * @brief Returns a pointer to at least @p size bytes from the library's static region, or
 * null.
 *
 * The allocator hands out blocks of 2^k bytes, the size class k, from a static region of
 * 34 chunks of 65536 bytes. A chunk, once claimed, serves one class for the life of the
 * process; freed blocks go back to their class and are handed out again for that class
 * only, most recently freed first. The region is never given back and nothing is ever asked
 * from the operating system.
 *
 * The first word of each block is its header; the pointer handed out is W bytes past the
 * block start, and the word just before it holds the class k while the block is handed out.
 * A request of n bytes gets the smallest class with 2^k >= n + W. The largest class a chunk
 * holds is 15 (32768-byte blocks, one per chunk), so the largest request served is
 * 32768 - W bytes.
 *
 * Returns null, changing nothing, when
 *   - size is above 65536 - W,
 *   - size needs class 16 (more than 32768 - W bytes: a chunk cannot hold such a block
 *     after its prefix), or
 *   - the class has no free block and all 34 chunks are claimed.
 *
 * The memory is not cleared: a reused block keeps what its previous user left in it.
 * Alignment of the pointer: 16 bytes for blocks of 16 bytes and more; 8 bytes for 8-byte
 * blocks (requests of 1 to 4 bytes on 32-bit targets, of 0 on 64-bit targets); 4 bytes for
 * 4-byte blocks (requests of 0 on 32-bit targets).
 */
VUOPS_API void *VU_malloc(size_t size);

/**
 * @brief Gives back a block that VU_malloc returned; null is ignored.
 *
 * Whatever the caller wrote into the block is visible to the thread that receives it next.
 * If the header word before @p block does not hold a class from 0 to 16, the process ends
 * through abort(). No other misuse is detected: neither a pointer that VU_malloc did not
 * return nor a block freed twice.
 */
VUOPS_API void VU_free(void *block);

/** @brief Does nothing: the allocator never maps memory. */
VUOPS_API void VU_malloc_enable_mmap(void);

#if defined(__cplusplus)
}
#endif

#endif /* VUOPS_H */
