// Local date and time, and sleeping.
#pragma once

namespace korva::platform {

// The local date and time as the run reports it: year, month (1-12), day,
// the offset of local time from universal time in minutes (east positive),
// hour, minute, second and millisecond.
struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int utc_offset_minutes = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalDateTime local_date_time();

// The processor time (user and system) this process has used so far, in
// milliseconds; 0 where the system cannot tell.
long long process_cpu_milliseconds();

// Sleeps for the given milliseconds; 0 (or less) gives up the processor once.
void sleep_ms(int milliseconds);

}  // namespace korva::platform
