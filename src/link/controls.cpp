#include "link/controls.hpp"

#include <cmath>

#include "input/run_setup.hpp"
#include "link/primitives.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/node_arrays.hpp"
#include "storage/solve_arrays.hpp"

namespace korva {

namespace {

int32 nint(f64 x) { return static_cast<int32>(std::lround(x)); }

template <typename T>
bool in1(const RtArray<T>& a, int64_t i) {
  return a.allocated() && i >= 1 && i <= a.extent(1);
}
template <typename T>
bool in2(const RtArray<T>& a, int64_t i, int64_t j) {
  return a.allocated() && i >= 1 && i <= a.extent(1) && j >= 1 && j <= a.extent(2);
}

f64 output_time() {
  const int32 steps = g_run.SnapRelativeTime ? g_run.StepCount - g_run.SNAP_IIISNP : g_run.StepCount;
  return static_cast<f64>(steps) * g_run.DELT;
}

// Appends the element of type `type` at (i, j); an element outside its array
// appends zeros of the type's layout (a registered word that names no
// element, or one whose array changed since).
void append_element(int32 type, int32 i, int32 j) {
  switch (type) {
    case 0:
      link_send_real(0, output_time());
      return;
    case 1: {
      auto& a = g_case.STOL;
      link_send_int(0, in1(a, i) && is_true(a(i)) ? 1 : 0);
      return;
    }
    case 2: {
      auto& a = g_case.STOI;
      link_send_int(0, in1(a, i) ? a(i) : 0);
      return;
    }
    case 3:
    case 5: {
      auto& a = g_case.STOF;
      link_send_real(0, in1(a, i) ? a(i) : 0.0);
      return;
    }
    case 4: {
      auto& a = g_case.STOC;
      const std::complex<f64> c = in1(a, i) ? a(i) : std::complex<f64>{};
      link_send_real_pair(0, c.real(), c.imag());
      return;
    }
    case 6:
    case 7:
    case 8: {
      auto& a = type == 6 ? g_nodes.PGB : type == 7 ? g_nodes.VAR : g_nodes.CON;
      link_send_real(0, in1(a, i) ? a(i) : 0.0);
      return;
    }
    case 9: {
      auto& a = g_nodes.NodeVoltage;
      link_send_real(0, in2(a, i, j) ? a(i, j) : 0.0);
      return;
    }
    case 10:
    case 11: {
      auto& a = g_branch.CBR;
      const f64 v = in2(a, i, j) ? a(i, j) : 0.0;
      link_send_real(0, type == 10 ? v : -v);
      return;
    }
    default:
      link_send_real(0, 0.0);
      return;
  }
}

// Bytes one value of the type takes on the link.
int32 value_bytes(int32 type) {
  if (type == 1 || type == 2) return 4;
  if (type == 4) return 16;
  return 8;
}

}  // namespace

ControlWord decode_control_word(int32 word) {
  ControlWord w;
  w.type = bit_field(word, 24, 7);
  if (w.type >= 9 && w.type <= 11) {
    w.index1 = bit_field(word, 0, 16);
    w.index2 = bit_field(word, 16, 8);
  } else {
    w.index1 = bit_field(word, 0, 24);
  }
  return w;
}

bool control_word_valid(int32 word, int32 count) {
  if (count < 1) return true;
  const ControlWord w = decode_control_word(word);
  // The reply must fit in one frame.
  if (static_cast<int64_t>(count) * value_bytes(w.type) > kMaxFrameBytes - 64) return false;
  const int64_t last1 = static_cast<int64_t>(w.index1) + count - 1;
  const int64_t last2 = static_cast<int64_t>(w.index2) + count - 1;
  switch (w.type) {
    case 1: return in1(g_case.STOL, w.index1) && in1(g_case.STOL, last1);
    case 2: return in1(g_case.STOI, w.index1) && in1(g_case.STOI, last1);
    case 3:
    case 5: return in1(g_case.STOF, w.index1) && in1(g_case.STOF, last1);
    case 4: return in1(g_case.STOC, w.index1) && in1(g_case.STOC, last1);
    case 6: return in1(g_nodes.PGB, w.index1) && in1(g_nodes.PGB, last1);
    case 7: return in1(g_nodes.VAR, w.index1) && in1(g_nodes.VAR, last1);
    case 8: return in1(g_nodes.CON, w.index1) && in1(g_nodes.CON, last1);
    case 9: return in2(g_nodes.NodeVoltage, w.index1, w.index2) && in2(g_nodes.NodeVoltage, last1, last2);
    case 10:
    case 11: return in2(g_branch.CBR, w.index1, w.index2) && in2(g_branch.CBR, last1, last2);
    case 0: return true;  // the output time
    default: return false;  // no type of element (12 to 127)
  }
}

void ENCODE_CTRL(int32 word) {
  const ControlWord w = decode_control_word(word);
  append_element(w.type, w.index1, w.index2);
}

void ENCODE_CTRL2(int32 word, int32 count) {
  const ControlWord w = decode_control_word(word);
  const bool two = w.type >= 9 && w.type <= 11;
  for (int32 k = 0; k < count; ++k) append_element(w.type, w.index1 + k, two ? w.index2 + k : 0);
}

void SEND_CTRLS() {
  LinkControls& c = g_link_controls;
  link_send_int(0, 1);
  for (int32 k = 1; k <= c.ControlCount; ++k) ENCODE_CTRL(c.ControlWords[static_cast<std::size_t>(k)]);
  link_send_message(0);
}

void INIT_CTRLS() {
  LinkControls& c = g_link_controls;
  // The entries after ControlCount are zero already.
  std::fill_n(c.ControlWords.begin(), c.ControlCount + 1, 0);
  c.ControlCount = 0;
}

bool register_control_word(int32 word) {
  LinkControls& c = g_link_controls;
  if (c.ControlCount >= kMaxControlWords) return false;
  ++c.ControlCount;
  c.ControlWords[static_cast<std::size_t>(c.ControlCount)] = word;
  return true;
}

bool remove_control_word(int32 word) {
  LinkControls& c = g_link_controls;
  if (c.ControlCount <= 0) return false;
  for (int32 k = 1; k <= c.ControlCount; ++k) {
    if (c.ControlWords[static_cast<std::size_t>(k)] != word) continue;
    for (int32 j = k; j < c.ControlCount; ++j)
      c.ControlWords[static_cast<std::size_t>(j)] = c.ControlWords[static_cast<std::size_t>(j + 1)];
    c.ControlWords[static_cast<std::size_t>(c.ControlCount)] = 0;
    --c.ControlCount;
    break;
  }
  return true;
}

void RESTORE_BTNS() {
  LinkControls& c = g_link_controls;
  RtArray<f64>& cx = g_case.CX;
  for (int32 k = 1; k <= c.ButtonCount; ++k) {
    const int32 i = c.ButtonIndex[static_cast<std::size_t>(k)];
    if (in1(cx, i)) cx(i) = c.ButtonSaved[static_cast<std::size_t>(k)];
  }
  c.ButtonCount = 0;
}

void SEND_METERS() {
  const int32 nv = g_gui.NumMeters;
  RtArray<f64>& mv = g_gui.MeterValues;
  if (nv >= 1 && mv.allocated()) {
    link_send_int(0, 15);
    for (int32 m = 1; m <= nv && m <= mv.extent(1); ++m) link_send_real(0, mv(m));
    link_send_message(0);
  }
  const int32 np = g_gui.NumMeters3;
  RtArray<f64>& pv = g_gui.Meter3Values;
  if (np >= 1 && pv.allocated()) {
    link_send_int(0, 16);
    for (int32 p = 1; p <= np && p <= pv.extent(1); ++p) {
      link_send_real(0, pv(p, 1));
      link_send_real(0, pv(p, 2));
      link_send_real(0, pv(p, 3));
    }
    link_send_message(0);
  }
}

void PROGRESS_MSG(int32 mode) {
  LinkControls& c = g_link_controls;
  if (mode == 0) {
    link_send_int(0, 4);
    link_send_int(0, g_run.StepCount);
    link_send_real(0, g_run.TIME);
    link_send_message(0);
  }
  const int32 p = nint(0.01 * g_run.RunSteps);
  if (g_run.FirstStep) {
    c.ProgressMark = p + g_run.SNAP_IIISNP;
  } else if (g_run.StepCount < c.ProgressMark) {
    return;
  }
  const int32 percent =
      g_run.RunSteps != 0 ? nint(100.0 * static_cast<f64>(g_run.StepCount - g_run.SNAP_IIISNP) / g_run.RunSteps) : 100;
  link_send_int(0, 3);
  link_send_int(0, percent);
  link_send_message(0);
  c.ProgressMark += p;
}

void SEND_ENDRUN() {
  RtArray<f64>& tx = g_stor.TX;
  int32 n = g_dims.NDUSED[37];
  if (n < 0) n = 0;
  if (n > 0 && (!tx.allocated() || n > tx.extent(1))) n = tx.allocated() ? tx.extent(1) : 0;
  link_send_int(0, 0);
  link_send_int(0, g_run.LastRun ? 0 : 1);
  link_send_int(0, n);
  for (int32 k = 1; k <= n; ++k) link_send_real(0, tx(k));
  link_send_message(0);
}

}  // namespace korva
