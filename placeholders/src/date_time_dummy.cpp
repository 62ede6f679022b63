/*
 * Defines the empty export, which takes its visibility from the header's declaration.
 */
#include <quarn/date_time/dummy.hpp>

namespace quarn::gregorian {

void date_time_dummy_exported_function() noexcept {}

}  // namespace quarn::gregorian
