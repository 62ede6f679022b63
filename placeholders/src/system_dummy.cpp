/*
 * Gives the empty function an out-of-line body, so callers have a symbol to link.
 */
#include <quarn/system/dummy.hpp>

namespace quarn::system {

void dummy_exported_function() noexcept {}

}  // namespace quarn::system
