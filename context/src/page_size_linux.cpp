/*
 * Asks sysconf on each call and converts its long to std::size_t.
 */
#include "page_size_platform.hpp"

#include <unistd.h>

namespace quarn::context::platform {

std::size_t query_page_size() noexcept {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace quarn::context::platform
