/* The public header compiled as C: the record's layout seen from C must be the one the
 * library was built with, which the C++ tests compare against. */
#include <stddef.h>

#include "vuops.h"

_Static_assert(_Alignof(VU_stack_anchor) == 2 * sizeof(void *), "record aligned to two words");
_Static_assert(sizeof(VU_stack_anchor) == 4 * sizeof(void *), "record of four words");

size_t vuops_c_anchor_size(void) { return sizeof(VU_stack_anchor); }
size_t vuops_c_anchor_alignment(void) { return _Alignof(VU_stack_anchor); }
size_t vuops_c_head_offset(void) { return offsetof(VU_stack_anchor, head); }
size_t vuops_c_reserved_offset(void) { return offsetof(VU_stack_anchor, reserved); }
