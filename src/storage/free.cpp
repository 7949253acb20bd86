// Release of the solver's run-time arrays, group by group. Every release
// skips arrays that are not allocated, so each routine may run again at any
// time, also on groups that were never allocated.
#include <string>

#include "run/run_state.hpp"
#include "storage/alloc_detail.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

template <typename Block>
void release_block(Block& b) {
  b.for_each_array([](const char*, auto& a) { storage_detail::release_if_allocated(a); });
}

}  // namespace

using storage_detail::release_if_allocated;

void FREE_NODES() { release_block(g_nodes); }
void FREE_TLINES() { release_block(g_lines); }
void FREE_SPARS() { release_block(g_spars); }
void FREE_SOLVE() { release_block(g_solve); }
void FREE_CHATTER() { release_block(g_chatter); }
void FREE_SWITCH() { release_block(g_switch); }
void FREE_SOLVEC() { release_block(g_solvec); }
void FREE_XFMR() { release_block(g_xfmr); }
void FREE_BRANCH() { release_block(g_branch); }
void FREE_CASE() { release_block(g_case); }
void FREE_TAPS() { release_block(g_taps); }
void FREE_MNA() { release_block(g_mna); }
void FREE_GUIARR() { release_block(g_gui); }

void FREE_STORS() {
  StorGroup& b = g_stor;
  release_if_allocated(b.STORL);
  release_if_allocated(b.STORI);
  release_if_allocated(b.STORF);
  release_if_allocated(b.STORC);
  release_if_allocated(b.STXFRL);
  release_if_allocated(b.STXFRI);
  release_if_allocated(b.STXFRF);
  release_if_allocated(b.STXFRC);
}

void FREE_TX() {
  release_if_allocated(g_stor.TX);
  release_if_allocated(g_stor.TXRX);
}

void FREE_RTC() {
  StorGroup& b = g_stor;
  release_if_allocated(b.RTCL);
  release_if_allocated(b.RTCI);
  release_if_allocated(b.RTCF);
  release_if_allocated(b.RTCC);
  release_if_allocated(b.TrfDataTable);
  release_if_allocated(b.UmecWindingData);
}

void FREE_INTW() {
  release_if_allocated(g_spare.IntWork1);
  release_if_allocated(g_spare.IntWork2);
  release_if_allocated(g_spare.IntWork3);
}

void FREE_IVEC() { release_if_allocated(g_spare.IntVec); }
void FREE_LMAT() { release_if_allocated(g_spare.ByteMat); }

void FREE_CWDG() {
  release_if_allocated(g_spare.CplxVec);
  release_if_allocated(g_spare.CplxWdg1);
  release_if_allocated(g_spare.CplxWdg2);
  release_if_allocated(g_spare.CplxWdg3);
  release_if_allocated(g_spare.CplxWdg4);
  release_if_allocated(g_spare.CplxWdg5);
}

void FREE_ALL() {
  FREE_NODES();
  FREE_TLINES();
  FREE_SPARS();
  FREE_SOLVE();
  FREE_CHATTER();
  FREE_SWITCH();
  FREE_SOLVEC();
  FREE_XFMR();
  FREE_BRANCH();
  FREE_CASE();
  FREE_STORS();
  FREE_TAPS();
  FREE_TX();
  FREE_RTC();
  FREE_MNA();
}

void ndalloc(std::string_view block_name) {
  std::string first = "ERROR(ndalloc): Ran out of memory while allocating common block /";
  first.append(block_name);
  first.push_back('/');
  textio::FreeLine().text(first).write(g_run.MsgUnit);
  textio::FreeLine().text("Quit some applications or increase swap space").write(g_run.MsgUnit);
  textio::FreeLine().text(std::string(45, '*')).write(g_run.MsgUnit);
  FREE_ALL();
}

void CHK_NEXC() { textio::FreeLine().text("WARNING: CHK_NEXC is not implemented").write(g_run.MsgUnit); }

}  // namespace korva
