/*
 * Throws a local std::bad_alloc; the exception object outlives this frame.
 */
#include <hxtba.hpp>

#include <new>

void HX_throw_bad_alloc() {
    std::bad_alloc failure;
    throw failure;
}
