#include "run/storage_checks.hpp"

#include <array>
#include <string>

#include "run/run_state.hpp"
#include "run/seams_runframe.hpp"
#include "textio/textio.hpp"

namespace korva {
namespace {

using textio::FreeLine;

template <std::size_t N>
struct PointerRecord {
  bool recorded = false;
  std::array<int32, N> values{};
};

PointerRecord<13> g_nexc_record;
PointerRecord<4> g_txfr_record;
PointerRecord<4> g_rtc_record;

void free_line(std::string_view s) { FreeLine().text(s).write(); }

// Compares a group with its record (recording at the first call); true when
// the run may go on.
template <std::size_t N>
bool compare(PointerRecord<N>& rec, const std::array<int32, N>& now) {
  if (!rec.recorded) {
    rec.values = now;
    rec.recorded = true;
    return true;
  }
  return rec.values == now;
}

void value_line(std::string_view label, int32 recorded, int32 current) {
  textio::console_write(textio::pad(label, 13) + textio::fmt_I(recorded, 8) + std::string(6, ' ') +
                        textio::fmt_I(current, 8) + "\n");
}

template <std::size_t N>
[[noreturn]] void corrupt_report(const char* routine, const char* advice, const PointerRecord<N>& rec,
                                 const std::array<int32, N>& now, const std::array<const char*, N>& labels,
                                 std::size_t split_after) {
  free_line(std::string(51, '*'));
  free_line("ERROR: Storage Pointers have become Corrupt!");
  free_line("This usually occurs when user-written subroutines");
  free_line(advice);
  free_line("when using IF/ELSE/ENDIF logic.");
  free_line("It also occurs when using invalid snapshot files!");
  free_line(" ");
  free_line("User Pointer values:");
  textio::console_write(std::string(" Values At:    TIME=0     ") + textio::fmt_G(g_run.TIME, 18, 6) + " Sec.\n");
  for (std::size_t k = 0; k < N; ++k) {
    if (k == split_after) free_line("HALDO Pointer values:");
    value_line(labels[k], rec.values[k], now[k]);
  }
  free_line("Check user-written models to ensure these pointers");
  free_line("are incremented by the same amount each time step.");
  free_line("");
  g_seams_runframe.abnormal_end(routine, 0);
}

void exceeded(const char* msg, int32 required, bool& failed) {
  free_line(msg);
  FreeLine().text("Required Dimension:").integer(required).write();
  failed = true;
}

}  // namespace

void CHKSTOR() {
  int32 nbus = 0;
  for (int32 i = 1; i <= rf::NumSubsystems; ++i)
    if (rf::BusCount(i) > nbus) nbus = rf::BusCount(i);
  rf::NDUSED(2) = rf::NumSubsystems;
  rf::NDUSED(1) = nbus;
  int32 nwdg = 0;
  for (int32 i = 1; i <= rf::NumTransformers; ++i)
    if (rf::TrfWdgCount(i) > nwdg) nwdg = rf::TrfWdgCount(i);
  rf::NDUSED(4) = rf::NumTransformers;
  rf::NDUSED(3) = nwdg;
  rf::NDUSED(10) = rf::NEXC;
  rf::NDUSED(27) = rf::NSTORL - 1;
  rf::NDUSED(28) = rf::NSTORI - 1;
  rf::NDUSED(29) = rf::NSTORF - 1;
  rf::NDUSED(30) = rf::NSTORC - 1;
  rf::NDUSED(51) = rf::NSTXFRL - 1;
  rf::NDUSED(52) = rf::NSTXFRI - 1;
  rf::NDUSED(59) = rf::NSTXFRF - 1;
  rf::NDUSED(60) = rf::NSTXFRC - 1;
  rf::NDUSED(61) = rf::NRTCL - 1;
  rf::NDUSED(62) = rf::NRTCI - 1;
  rf::NDUSED(63) = rf::NRTCF - 1;
  rf::NDUSED(64) = rf::NRTCC - 1;

  bool failed = false;
  if (rf::NEXC > rf::ND(10)) exceeded("KORVA: STOR array dimension exceeded", rf::NEXC, failed);
  if (rf::NSTORL - 1 > rf::ND(27)) exceeded("KORVA: STORL array dimension exceeded", rf::NSTORL - 1, failed);
  if (rf::NSTORI - 1 > rf::ND(28)) exceeded("KORVA: STORI array dimension exceeded", rf::NSTORI - 1, failed);
  if (rf::NSTORF - 1 > rf::ND(29)) exceeded("KORVA: STORF array dimension exceeded", rf::NSTORF - 1, failed);
  if (rf::NSTORC - 1 > rf::ND(30)) exceeded("KORVA: STORC array dimension exceeded", rf::NSTORC - 1, failed);
  if (failed) {
    free_line("The storage is set by HALDO by adding up");
    free_line("the storage requirements as specified by");
    free_line("the #STORAGE: syntax in each component.");
    g_seams_runframe.abnormal_end("CHKSTOR", 0);
  }
}

void CHKNEXC() {
  const std::array<int32, 13> now{rf::NEXC, rf::NSTORC, rf::NSTORF, rf::NSTORI, rf::NSTORL, rf::NSTOL, rf::NSTOI,
                                  rf::NSTOF, rf::NSTOC, rf::NVAR,   rf::NNODE,  rf::NSUBS,  rf::NTXFR};
  if (compare(g_nexc_record, now)) return;
  corrupt_report<13>("CHKNEXC", "incorrectly increment NEXCx or NSTORx pointers", g_nexc_record, now,
                     {"  NEXC    = ", "  NSTORC  = ", "  NSTORF  = ", "  NSTORI  = ", "  NSTORL  = ", "  NSTOL   = ",
                      "  NSTOI   = ", "  NSTOF   = ", "  NSTOC   = ", "  NVAR    = ", "  NNODE   = ", "  NSUBS   = ",
                      "  NTXFR   = "},
                     5);
}

void CHKTXFRS() {
  const std::array<int32, 4> now{rf::NSTXFRL, rf::NSTXFRI, rf::NSTXFRF, rf::NSTXFRC};
  if (compare(g_txfr_record, now)) return;
  corrupt_report<4>("CHKTXFRS", "incorrectly increment NSTXFRx pointers", g_txfr_record, now,
                    {"  NSTXFRL  = ", "  NSTXFRI  = ", "  NSTXFRF  = ", "  NSTXFRC  = "}, 4);
}

void CHKNRTC() {
  const std::array<int32, 4> now{rf::NRTCL, rf::NRTCI, rf::NRTCF, rf::NRTCC};
  if (compare(g_rtc_record, now)) return;
  corrupt_report<4>("CHKNRTC", "incorrectly increment NRTCx pointers", g_rtc_record, now,
                    {"  NRTCL  = ", "  NRTCI  = ", "  NRTCF  = ", "  NRTCC  = "}, 4);
}

void forget_pointer_records() {
  g_nexc_record.recorded = false;
  g_txfr_record.recorded = false;
  g_rtc_record.recorded = false;
}

}  // namespace korva
