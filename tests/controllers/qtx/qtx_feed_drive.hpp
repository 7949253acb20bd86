// A QTX instance driven through the wrapper alone, as a grid would drive
// it: instance 0 in a storage vector, configuration file 9 of
// tests/cases/qtx (grid feeding at the maximum power point), model code
// 0x102, grid-code set 9, 6000 calls per second. Each call feeds the line
// voltages of a 50 Hz three-phase system (phase peaks vol1_pk on AC set 1,
// the inverter's measuring point, and vol2_pk on set 2, the grid's: 320 V
// and 318 V unless the caller sets others; each phase times its factor
// vol_fac), a phase current of amp_pk peak (100 A) lagging by amp_lag
// (0.1 rad), dc_vol (900 V) on the DC input and the stacks' measurement
// words, dc_stk (880 V) on the stacks' DC word and the fixed command inputs
// of the QTX test case. The chart starts from Stop
// and reaches feed-in (reported state 7) after about 3.1 s.
//
// Nothing here writes a field of the block: the caller may fill the block
// before the set-up call (the first call asks for the initialisation).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "textio/textio.hpp"

namespace korva::qtxtest {

struct QtxFeedDrive {
  std::vector<int32_t> stor = std::vector<int32_t>(20000, 0);
  QtxWrapIn in{};
  QtxWrapOut out{};
  QtxWrapPar par{};
  uint32_t calls = 0;
  double amp_pk = 100.0;  // the peak of the phase currents fed in
  uint32_t run_ena = 1;   // the run enable (0 commands a stop)
  double amp_lag = 0.1;   // the currents' lag behind the voltages (rad)
  double vol1_pk = 320.0; // the phase peak of AC set 1 (the inverter's point)
  double vol2_pk = 318.0; // the phase peak of AC set 2 (the grid's point)
  double dc_vol = 900.0;  // the DC input and the stacks' measurement words
  double dc_stk = 880.0;  // the stacks' DC word
  double vol_fac[3] = {1.0, 1.0, 1.0};  // the phase voltages' factors (a dip)
  std::string console;  // the console lines of the calls

  explicit QtxFeedDrive(const std::string& cases_dir) {
    par.ModelCode = 0x102;
    par.GridCodeSet = 9;
    par.CfgFileNo = 9;
    par.HoldLen = 1;
    const std::string dir = cases_dir + "/qtx/";
    std::strncpy(par.CfgDir, dir.c_str(), sizeof par.CfgDir - 1);
  }
  QtxInstanceBlock* b() { return reinterpret_cast<QtxInstanceBlock*>(stor.data()); }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(stor.data()); }
  int32_t op_state() { return qtx_get<int32_t>(b(), kCtl_OpState); }

  void call() {
    const double t = calls / 6000.0;
    const double w = 2.0 * 3.14159265358979323846 * 50.0, s3 = std::sqrt(3.0), pi6 = 3.14159265358979323846 / 6.0;
    in.Time = t;
    in.InitReq = calls == 0 ? 1 : 0;
    in.CarrierDir = 1;
    in.RunEna = run_ena;
    in.DcDcEna = 1;
    for (int k = 0; k < 3; ++k) {
      const double ph = w * t - k * 2.0943951023931953;
      if (vol_fac[0] == 1.0 && vol_fac[1] == 1.0 && vol_fac[2] == 1.0) {
        in.Vol1[k] = vol1_pk * s3 * std::sin(ph + pi6);
        in.Vol2[k] = vol2_pk * s3 * std::sin(ph + pi6);
      } else {
        // Line k to k+1 of the phase voltages, each with its factor.
        const double ph1 = ph - 2.0943951023931953;
        const double a = vol_fac[k] * std::sin(ph), b = vol_fac[(k + 1) % 3] * std::sin(ph1);
        in.Vol1[k] = vol1_pk * (a - b);
        in.Vol2[k] = vol2_pk * (a - b);
      }
      in.Amp[k] = amp_pk * std::sin(ph - amp_lag);
    }
    in.DcIn = dc_vol;
    in.MeasIn = dc_vol;
    in.DcStk = dc_stk;
    in.WSpt = 0.5;
    in.VArSpt = 0.1;
    in.Cmd21 = 1.0;
    in.Cmd22 = 850.0;
    in.Cmd23 = 1.0;
    in.Cmd24 = 50.0;
    textio::set_console_capture(&console);
    ZUR_QTX_Wrapper(&in, &out, &par, 0, 1, stor.data());
    textio::set_console_capture(nullptr);
    if (console.size() > 65536) console.erase(0, console.size() - 4096);
    ++calls;
  }
};

}  // namespace korva::qtxtest
