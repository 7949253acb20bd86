// Run-start reset: every run, in both start modes, begins from the default
// options, zero counters, default channel names and cleared state arrays.
// It runs after the DIMENSIONS: section (and the allocation of the first run)
// and before every other section reader, which then overwrite what they read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "run/run_state.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace {

// Clears a. An array of numbers is looked at a block at a time and only the
// blocks that hold something are written: the arrays of a first run come
// cleared, and clearing them again would bring in every page of the many
// that the case never uses (each a fault of its own, or a huge page to be
// cleared, on first write).
template <typename T>
void zero(RtArray<T>& a) {
  if constexpr (std::is_arithmetic_v<T>) {
    auto* bytes = reinterpret_cast<unsigned char*>(a.data());
    const std::size_t total = a.size() * sizeof(T);
    constexpr std::size_t kBlock = 512;
    for (std::size_t at = 0; at < total; at += kBlock) {
      const std::size_t len = total - at < kBlock ? total - at : kBlock;
      std::uint64_t any = 0;
      std::size_t k = 0;
      for (; k + sizeof any <= len; k += sizeof any) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes + at + k, sizeof w);
        any |= w;
      }
      for (; k < len; ++k) any |= bytes[at + k];
      if (any != 0) std::memset(bytes + at, 0, len);
    }
  } else {
    a.fill(T{});
  }
}

template <typename Block>
void zero_block(Block& b) {
  b.for_each_array([](const char*, auto& a) { zero(a); });
}

}  // namespace

void RESET_RUN() {
  // Options and counts.
  g_run.NumMpgbs = 0;
  g_params.PRINT_DIMENSIONS = false;
  g_params.PRINT_PARAMETERS = false;
  g_params.ECHO_DATA = false;
  g_params.USE_MANA = false;
  g_params.USE_SPARSE = false;
  g_solve.UseKlu.fill(kFalse);
  g_params.SPARSE_LIMIT = std::numeric_limits<int32>::max();

  // Transformer state.
  zero(g_nodes.TrfWindingCur);
  zero(g_nodes.TrfWindingCurOut);
  zero(g_nodes.TrfHistCur);
  zero(g_nodes.TrfHistCurPrev);
  zero_block(g_xfmr);
  zero(g_nodes.TrfModel);

  // Line and cable state: the reader's running counters, then the arrays.
  LineCableCounters& c = g_linecount;
  c.ModalLineCount = 0;
  c.TotalLineCount = 0;
  c.TravWaveFill = 0;
  c.TiFill = 0;
  c.TiPoleFill = 0;
  c.SurgePoleFill = 0;
  c.PropPoleFill = 0;
  c.ModeFill = 0;
  c.MfdtdLineCount = 0;
  c.MfdtdCondFill = 0;
  c.PhLineCount = 0;
  c.PhCondFill = 0;
  c.PhPropResCount = 0;
  c.PhPropResCursor = 0;
  c.PhYcHistCount = 0;
  c.PhPropConstCount = 0;
  g_lines.for_each_reset_array([](const char*, auto& a) { zero(a); });

  // Per-subsystem counts.
  zero(g_nodes.BusCount);
  zero(g_solve.NortonBusCount);
  zero(g_solve.BranchCount);
  zero(g_branch.SwitchCount);
  zero(g_nodes.SsTrfCount);
  g_nodes.IdealSubsystem.fill(kFalse);

  // Per-subsystem options, in every slot.
  g_solve.SsChatterLevel.fill(0.001);
  g_solve.SsSolution.fill(0);
  g_switch.SsShortCircuit.fill(1.0e8);
  g_solve.SsInterpolate.fill(kTrue);
  g_solve.SsExtrapolate.fill(kTrue);
  g_solve.SsRemoveChatter.fill(kTrue);
  g_solve.SsDetectChatter.fill(kTrue);

  zero(g_switch.IdlSrcCount);
  zero(g_switch.IdlSrcFloatCount);

  // Node and branch solution state.
  zero(g_nodes.NodeVoltage);
  zero(g_branch.CBR);
  zero(g_branch.CCBR);
  zero(g_branch.CCBRD);
  zero(g_nodes.NortonI);
  zero(g_solve.NortonIPrev);
  zero(g_nodes.NortonG);
  zero(g_solve.NortonGPrev);
  zero(g_nodes.NodeLineCur);
  zero(g_solve.NodeLineCurPrev);
  zero(g_nodes.NodeHistCur);
  zero(g_nodes.NodeHistCurPrev);
  zero(g_switch.GmDiagonal);
  g_nodes.NortonFlag.fill(kFalse);
  g_solve.NodeChanged.fill(kFalse);
  g_branch.BrChanged.fill(kFalse);

  // Case tables.
  zero(g_case.SUBS);
  zero(g_case.MAP);

  // Storage.
  zero(g_nodes.STOR);
  zero(g_stor.STORL);
  zero(g_stor.STORI);
  zero(g_stor.STORF);
  zero(g_stor.STORC);
  zero(g_case.STOL);
  zero(g_case.STOI);
  zero(g_case.STOF);
  zero(g_case.STOC);
  zero(g_stor.RTCL);
  zero(g_stor.RTCI);
  zero(g_stor.RTCF);
  zero(g_stor.RTCC);
  zero(g_case.CX);
  zero(g_case.CXMAP);
  zero(g_stor.TX);
  zero(g_stor.STXFRL);
  zero(g_stor.STXFRI);
  zero(g_stor.STXFRF);
  zero(g_stor.STXFRC);
  zero(g_case.XplSendSignals);
  zero(g_case.XplRecvSignals);

  // Ideal-branch tables.
  zero(g_mna.IdealBrCount);
  zero(g_mna.MnaOrder);
  zero(g_mna.IdealBrLast);
  zero(g_mna.IdealBrFirst);
  g_mna.NumManaRecords = 0;

  // VAR keeps what the previous run of a multiple run left in it; CON is
  // never cleared here.
  if (g_run.RunIndex == 1) zero(g_nodes.VAR);

  // Output channels: values, default names, identity index list.
  zero(g_nodes.PGB);
  RtArray<ChannelRecord>& names = g_nodes.PGBNAME;
  if (names.allocated()) {
    // One default record copied to every channel (rather than each one's
    // four texts filled in turn).
    ChannelRecord fresh;
    fresh.set_default();
    for (int32 i = 1; i <= names.extent(1); ++i) names(i) = fresh;
  }
  RtArray<int32>& ipgbs = g_nodes.IPGBS;
  if (ipgbs.allocated()) {
    const int32 n = std::min(g_dims.ND[13], ipgbs.extent(1));
    for (int32 i = 1; i <= n; ++i) ipgbs(i) = i;
  }
}

}  // namespace korva
