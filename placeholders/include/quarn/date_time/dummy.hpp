/// @file quarn/date_time/dummy.hpp
/// quarn_date_time: a placeholder library. It has no working content; its one export gives
/// applications an interface to link against and load. The function lives in the namespace
/// quarn::gregorian.
#ifndef QUARN_DATE_TIME_DUMMY_HPP
#define QUARN_DATE_TIME_DUMMY_HPP

#if defined(_WIN32)
#  if defined(QUARN_DATE_TIME_BUILDING)
#    define QUARN_DATE_TIME_API __declspec(dllexport)
#  else
#    define QUARN_DATE_TIME_API __declspec(dllimport)
#  endif
#else
#  define QUARN_DATE_TIME_API __attribute__((visibility("default")))
#endif

namespace quarn::gregorian {

/// Does nothing and returns at once. Any thread may call it, any number of times.
QUARN_DATE_TIME_API void date_time_dummy_exported_function() noexcept;

}  // namespace quarn::gregorian

#endif  // QUARN_DATE_TIME_DUMMY_HPP
