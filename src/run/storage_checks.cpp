#include "run/storage_checks.hpp"

#include <array>
#include <string>

#include "run/run_state.hpp"
#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "storage/storage.hpp"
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
  ABNORMAL_END(routine, 0);
}

void exceeded(const char* msg, int32 required, bool& failed) {
  free_line(msg);
  FreeLine().text("Required Dimension:").integer(required).write();
  failed = true;
}

}  // namespace

void CHKSTOR() {
  int32 nbus = 0;
  for (int32 i = 1; i <= g_map.NumSubsystems; ++i)
    if (g_nodes.BusCount(i) > nbus) nbus = g_nodes.BusCount(i);
  g_dims.NDUSED[2] = g_map.NumSubsystems;
  g_dims.NDUSED[1] = nbus;
  int32 nwdg = 0;
  for (int32 i = 1; i <= g_map.NumTransformers; ++i)
    if (g_nodes.TrfWindingCount(i) > nwdg) nwdg = g_nodes.TrfWindingCount(i);
  g_dims.NDUSED[4] = g_map.NumTransformers;
  g_dims.NDUSED[3] = nwdg;
  g_dims.NDUSED[10] = g_ptrs.NEXC;
  // The next-free-slot pointers: the slots used are one less.
  const StoragePointers& P = g_ptrs;
  const std::array<std::array<int32, 2>, 12> next_free{{{27, P.NSTORL},
                                                      {28, P.NSTORI},
                                                      {29, P.NSTORF},
                                                      {30, P.NSTORC},
                                                      {51, P.NSTXFRL},
                                                      {52, P.NSTXFRI},
                                                      {59, P.NSTXFRF},
                                                      {60, P.NSTXFRC},
                                                      {61, P.NRTCL},
                                                      {62, P.NRTCI},
                                                      {63, P.NRTCF},
                                                      {64, P.NRTCC}}};
  for (const auto& [entry, next] : next_free) g_dims.NDUSED[static_cast<std::size_t>(entry)] = next - 1;

  bool failed = false;
  if (g_ptrs.NEXC > g_dims.ND[10]) exceeded("KORVA: STOR array dimension exceeded", g_ptrs.NEXC, failed);
  if (g_ptrs.NSTORL - 1 > g_dims.ND[27]) exceeded("KORVA: STORL array dimension exceeded", g_ptrs.NSTORL - 1, failed);
  if (g_ptrs.NSTORI - 1 > g_dims.ND[28]) exceeded("KORVA: STORI array dimension exceeded", g_ptrs.NSTORI - 1, failed);
  if (g_ptrs.NSTORF - 1 > g_dims.ND[29]) exceeded("KORVA: STORF array dimension exceeded", g_ptrs.NSTORF - 1, failed);
  if (g_ptrs.NSTORC - 1 > g_dims.ND[30]) exceeded("KORVA: STORC array dimension exceeded", g_ptrs.NSTORC - 1, failed);
  if (failed) {
    free_line("The storage is set by HALDO by adding up");
    free_line("the storage requirements as specified by");
    free_line("the #STORAGE: syntax in each component.");
    ABNORMAL_END("CHKSTOR", 0);
  }
}

void CHKNEXC() {
  const std::array<int32, 13> now{g_ptrs.NEXC, g_ptrs.NSTORC, g_ptrs.NSTORF, g_ptrs.NSTORI, g_ptrs.NSTORL, g_ptrs.NSTOL, g_ptrs.NSTOI,
                                  g_ptrs.NSTOF, g_ptrs.NSTOC, g_ptrs.NVAR,   g_ptrs.NNODE,  g_ptrs.NSUBS,  g_ptrs.NTXFR};
  if (compare(g_nexc_record, now)) return;
  corrupt_report<13>("CHKNEXC", "incorrectly increment NEXCx or NSTORx pointers", g_nexc_record, now,
                     {"  NEXC    = ", "  NSTORC  = ", "  NSTORF  = ", "  NSTORI  = ", "  NSTORL  = ", "  NSTOL   = ",
                      "  NSTOI   = ", "  NSTOF   = ", "  NSTOC   = ", "  NVAR    = ", "  NNODE   = ", "  NSUBS   = ",
                      "  NTXFR   = "},
                     5);
}

void CHKTXFRS() {
  const std::array<int32, 4> now{g_ptrs.NSTXFRL, g_ptrs.NSTXFRI, g_ptrs.NSTXFRF, g_ptrs.NSTXFRC};
  if (compare(g_txfr_record, now)) return;
  corrupt_report<4>("CHKTXFRS", "incorrectly increment NSTXFRx pointers", g_txfr_record, now,
                    {"  NSTXFRL  = ", "  NSTXFRI  = ", "  NSTXFRF  = ", "  NSTXFRC  = "}, 4);
}

void CHKNRTC() {
  const std::array<int32, 4> now{g_ptrs.NRTCL, g_ptrs.NRTCI, g_ptrs.NRTCF, g_ptrs.NRTCC};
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
