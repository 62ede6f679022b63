// The platform's page size, asked of the operating system on every call.
#ifndef QUARN_CONTEXT_PAGE_SIZE_PLATFORM_HPP
#define QUARN_CONTEXT_PAGE_SIZE_PLATFORM_HPP

#include <cstddef>

namespace quarn::context::platform {

// The page size in bytes as the operating system reports it, unchecked.
std::size_t query_page_size() noexcept;

}  // namespace quarn::context::platform

#endif  // QUARN_CONTEXT_PAGE_SIZE_PLATFORM_HPP
