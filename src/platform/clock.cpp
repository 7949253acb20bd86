/*
 * Reads the system's wall clock and the process's processor time, and sleeps through POSIX calls;
 * the functions share no state.
 */
#include "platform/clock.hpp"

#include <sched.h>
#include <sys/time.h>
#include <time.h>

namespace korva::platform {

LocalDateTime local_date_time() {
  LocalDateTime r;
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  struct tm lt;
  // When the conversion fails, every field stays 0, so a month of 0 marks an unknown date.
  if (!::localtime_r(&secs, &lt)) return r;
  r.year = lt.tm_year + 1900;
  r.month = lt.tm_mon + 1;
  r.day = lt.tm_mday;
  r.utc_offset_minutes = static_cast<int>(lt.tm_gmtoff / 60);
  r.hour = lt.tm_hour;
  r.minute = lt.tm_min;
  r.second = lt.tm_sec;
  r.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return r;
}

long long process_cpu_milliseconds() {
  struct timespec ts;
  if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<long long>(ts.tv_sec) * 1000LL + ts.tv_nsec / 1000000L;
}

void sleep_ms(int milliseconds) {
  if (milliseconds <= 0) {
    ::sched_yield();
    return;
  }
  struct timespec req;
  req.tv_sec = milliseconds / 1000;
  // nanosleep needs the part below a second in nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
  req.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Sleep the whole time even when a signal interrupts.
  while (::nanosleep(&req, &req) != 0) {
  }
}

}  // namespace korva::platform
