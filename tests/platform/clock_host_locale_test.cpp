// Local time, host name, current directory, sleeping and the locale table.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <time.h>
#include <filesystem>

#include "platform/clock.hpp"
#include "platform/host.hpp"
#include "platform/locale.hpp"

using namespace korva::platform;

namespace {

// Seconds since the epoch of a local reading, with its milliseconds.
double epoch_of(const LocalDateTime& t) {
  std::tm lt{};
  lt.tm_year = t.year - 1900;
  lt.tm_mon = t.month - 1;
  lt.tm_mday = t.day;
  lt.tm_hour = t.hour;
  lt.tm_min = t.minute;
  lt.tm_sec = t.second;
  lt.tm_isdst = -1;
  return static_cast<double>(::timegm(&lt)) - 60.0 * t.utc_offset_minutes + t.millisecond / 1000.0;
}

double fine_now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

TEST(Clock, LocalDateTimeMatchesTheSystemClock) {
  // The program's reading must lie between two fine readings of the same
  // clock taken around it (the coarse std::time clock can lag the fine one
  // by milliseconds, so it is no reference near a second boundary). The
  // reading keeps whole milliseconds, hence the 1 ms allowance below.
  const double before = fine_now();
  const LocalDateTime t = local_date_time();
  const double after = fine_now();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE(t.second >= 0 && t.second <= 60);
  EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
  const std::time_t b = static_cast<std::time_t>(before);
  std::tm lt{};
  ::localtime_r(&b, &lt);
  EXPECT_EQ(t.utc_offset_minutes, lt.tm_gmtoff / 60);
  const double at = epoch_of(t);
  EXPECT_GE(at, before - 1e-3);
  EXPECT_LE(at, after);
}

TEST(Clock, SleepReturns) {
  sleep_ms(0);
  sleep_ms(2);
  SUCCEED();
}

TEST(Host, NameAndDirectory) {
  std::string h = host_name();
  EXPECT_FALSE(h.empty());
  EXPECT_EQ(h.find('.'), std::string::npos);
  EXPECT_EQ(current_directory(), std::filesystem::current_path().string());
}

TEST(Locale, TableMapsWindowsNames) {
  auto c = locale_candidates("english-us");
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), "en_US.UTF-8");
  EXPECT_EQ(c.back(), "C.UTF-8");
  EXPECT_EQ(locale_candidates("English_United States.1252").front(), "en_US.UTF-8");
  EXPECT_EQ(locale_candidates("GERMAN").front(), "de_DE.UTF-8");
  // Names outside the table go to the run-time as they are.
  EXPECT_EQ(locale_candidates("de_DE.UTF-8"), std::vector<std::string>{"de_DE.UTF-8"});
}

TEST(Locale, SetByNameAndFallBack) {
  std::string before = current_locale_name();
  auto r = set_locale_by_name("english-us");
  ASSERT_TRUE(r.has_value());  // en_US or the C.UTF-8 fallback
  EXPECT_EQ(*r, current_locale_name());
  // An unknown name is refused and the locale stays.
  auto bad = set_locale_by_name("no-such-locale-xx");
  EXPECT_FALSE(bad.has_value());
  EXPECT_EQ(current_locale_name(), *r);
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
