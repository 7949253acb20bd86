// A set-up QTX block (grid-code set 9, the defaults otherwise) and the
// grid-management task's records loaded from it, for running single
// sections of the task with their inputs set in the records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "textio/textio.hpp"

namespace korva::qtxt1 {

struct Block {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  std::string log;
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  unsigned char* record() { return reinterpret_cast<unsigned char*>(b()) + kRec; }
  Block() {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    in.InitReq = 1;
    textio::set_console_capture(&log);
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
    textio::set_console_capture(nullptr);
  }
};

// The records of one section run; store() puts them back into the block.
struct Sections {
  Block blk;
  QtxInstanceBlock* b = blk.b();
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  QtxGriMngProt s = qtx_rec_get<QtxGriMngProt>(b);
  QtxGriMngProtElems e = qtx_rec_get<QtxGriMngProtElems>(b);
  QtxGriMngWindows win = qtx_rec_get<QtxGriMngWindows>(b);
  QtxGriMngStatus st = qtx_rec_get<QtxGriMngStatus>(b);
  QtxT1Step t{b, b->par, g, s, e, win, st};
  QtxParameters& p = b->par;
  void store() {
    qtx_rec_put(b, g);
    qtx_rec_put(b, s);
    qtx_rec_put(b, e);
    qtx_rec_put(b, win);
    qtx_rec_put(b, st);
  }
  void load() {
    g = qtx_rec_get<QtxGriMngWork>(b);
    s = qtx_rec_get<QtxGriMngProt>(b);
    e = qtx_rec_get<QtxGriMngProtElems>(b);
    win = qtx_rec_get<QtxGriMngWindows>(b);
    st = qtx_rec_get<QtxGriMngStatus>(b);
  }
  // One whole task step on the block (records stored before, loaded after).
  void step() {
    store();
    QTX_Task1Step(blk.record());
    load();
  }
};

// The limiters' sections: the task's records with the limiter extension
// and the active-power record.
struct LimSections : Sections {
  QtxGriMngOvAmpExt x = qtx_gmovamp_get(b);
  QtxGriMngWSpt w = qtx_rec_get<QtxGriMngWSpt>(b);
};

// The restore check on the block, with the lines it logs.
inline std::string restore_check_log(QtxInstanceBlock* b) {
  std::string log;
  textio::set_console_capture(&log);
  QTX_RestoreCheckGriMng(b);
  textio::set_console_capture(nullptr);
  return log;
}

// What the fast task publishes for the task, set by the test.
inline void put_fast_pub(QtxInstanceBlock* b, const QtxFastPub& p) {
  std::memcpy(b->FastFrtExt + offsetof(QtxFastFrtExt, P), &p, sizeof p);
}

inline void put_word(QtxFastSnapshot& sn, int i, float v) { std::memcpy(&sn.Published[i], &v, sizeof v); }

// Line-to-line phasors of a balanced grid of line-to-line RMS voltage vll
// (the snapshot's in-phase and quadrature estimates at L1, L2, L3).
inline void balanced(QtxFastSnapshot& sn, int first_word, double vll) {
  const double m = vll * 1.4142135623730951;
  for (int i = 0; i < 3; ++i) {
    const double a = -2.0943951023931953 * i;
    put_word(sn, first_word + i, static_cast<float>(m * std::cos(a)));
    put_word(sn, first_word + 3 + i, static_cast<float>(m * std::sin(a)));
  }
}

}  // namespace korva::qtxt1
