/*
 * Has GetSystemInfo fill a local record and widens its DWORD page size.
 */
#include "page_size_platform.hpp"

#include <windows.h>

namespace quarn::context::platform {

std::size_t query_page_size() noexcept {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace quarn::context::platform
