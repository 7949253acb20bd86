// Default definitions of the component seams (see seams_components.hpp).
#include "components/seams_components.hpp"

#include <cmath>
#include <string>

#include "network/net_arrays.hpp"
#include "network/seams.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::compseam {

using namespace net;

void CHKZEROBR(std::string_view name, int32 br, int32 ss) { netseam::CHKZEROBR(name, br, ss); }

// Tests run in order, subsystem first, because BusCount(ss) may be asked only once ss is known to
// lie in 1..NumSubsystems. A valid pair returns without output.
void CHKZERONODE(std::string_view name, int32 node, int32 ss) {
  const char* what = nullptr;
  if (ss < 0)
    what = "Negative Subsystem Number";
  else if (ss == 0)
    what = "Zero Subsystem Number";
  else if (ss > NumSubsystems)
    what = "Subsystem Number is greater than the number of subsystems";
  else if (node < 0)
    what = "Negative Node Number";
  else if (node == 0)
    what = "Zero Node Number";
  else if (node > BusCount(ss))
    what = "Node Number is greater than the number of nodes";
  if (what == nullptr) return;
  textio::FreeLine().text(what).write();
  ABNORMAL_END(name, 0);
}

void DISCONTINUED(std::string_view name) {
  // Trailing blanks are cut so that a padded name prints with one space before "has".
  std::string head(name);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  textio::FreeLine().text(head + " has been discontinued and cannot be supported").write();
  textio::FreeLine().text("See the migration notes of the on-line help.").write();
  ABNORMAL_END(name, 0);
}

f64 REAL_POLE(f64 G, f64 T, f64 x) {
  const int32 n = NEXC;
  // NEXC moves on before the early return below, so the routines after this one find their own
  // slots in every pass.
  NEXC = n + 2;
  const f64 DELT = g_run.DELT;
  f64& y = STOR(n + 2);
  f64& xp = STOR(n + 1);
  if (g_run.ReadDataPass) {
    y = G * x;
    xp = x;
    return y;
  }
  // Time constants up to five steps use the exponential solution, longer ones the trapezoidal
  // rule, where c stays below 0.1. With G = 1, T = 1 ms and DELT = 50 us, c = 0.025 and an input
  // step from 0 to 1 gives y = 0.025 / 1.025 = 0.0244.
  if (std::fabs(T) <= 5.0 * DELT) {
    if (std::fabs(T) < 1e-20) {
      y = G * x;
    } else {
      const f64 a = std::exp(-DELT / T);
      y = a * y + (1.0 - a) * G * x;
    }
  } else {
    const f64 c = DELT / (2.0 * T);
    y = (y * (1.0 - c) + G * c * (x + xp)) / (1.0 + c);
  }
  xp = x;
  return y;
}

}  // namespace korva::compseam
