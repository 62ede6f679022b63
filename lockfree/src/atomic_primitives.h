// The processor primitives the stack and the allocator are built from:
//
//   full_barrier()                  orders every earlier load and store of the calling thread
//                                   before every later one, as seen by all processors.
//   barrier_before_swap()           the same, for use right before one of the swaps below:
//                                   where a swap instruction is itself a full barrier, this
//                                   costs nothing but keeps the compiler from moving accesses.
//   compare_and_swap_word(a, e, d)  if the word at a holds e, replaces it with d; returns
//                                   whether it did. Implies no ordering of its own.
//   compare_and_swap_pair(a, e0, e1, d0, d1)
//                                   the same for the two adjacent words at a (a aligned to
//                                   twice the word width), compared and replaced as one unit.
//
// Each is a short instruction sequence that never takes a lock and never calls a library.
// One header per processor family provides them.
#ifndef VUOPS_ATOMIC_PRIMITIVES_H
#define VUOPS_ATOMIC_PRIMITIVES_H

#if defined(__x86_64__) || defined(_M_X64)
#  include "atomic_primitives_x86_64.h"
#elif defined(__i386__) || defined(_M_IX86)
#  include "atomic_primitives_x86_32.h"
#elif defined(__arm__) && !defined(__aarch64__)
#  include "atomic_primitives_arm32.h"
#elif defined(__aarch64__)
#  include "atomic_primitives_aarch64.h"
#else
#  error "vuops supports x86 (32- and 64-bit) and ARM (32- and 64-bit) only: add an atomic_primitives header with a lock-free double-width compare-and-swap for this processor."
#endif

#endif
