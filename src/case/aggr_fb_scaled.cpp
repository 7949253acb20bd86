// The Aggr_Fb_Scaled module: one inverter's feedback scaled to a group of
// n identical units. The first eight values are multiplied by n, the last
// two are 0 whatever the unit's vector holds there. Both instances of the
// case share the data file.
#include "case/contract.hpp"
#include "case/footprints.hpp"
#include "case/modules.hpp"

namespace korva {

void Aggr_Fb_Scaled_DSDYN(f64* out, int32 n, const f64* in) {
  const Instance& I = enter_dynamics(footprints::kAggr_Fb_Scaled);
  for (int32 i = 1; i <= 10; ++i) out[i - 1] = I.stof(i);
  const f64 x = static_cast<f64>(n);
  for (int32 i = 1; i <= 8; ++i) out[i - 1] = in[i - 1] * x;
  out[8] = 0.0;
  out[9] = 0.0;

  I.stoi(1) = n;
  for (int32 i = 1; i <= 10; ++i) I.stof(i) = out[i - 1], I.stof(10 + i) = in[i - 1];
  // The record's further slots: each product with its factors.
  I.stof(21) = x;
  I.stof(22) = out[1], I.stof(23) = in[1];
  I.stof(24) = out[0], I.stof(25) = in[0];
  I.stof(26) = x, I.stof(27) = x;
  I.stof(28) = out[3], I.stof(29) = in[3];
  I.stof(30) = x;
  I.stof(31) = out[2], I.stof(32) = in[2];
  for (int32 i = 5; i <= 8; ++i) I.stof(28 + i) = out[i - 1];
  I.stof(37) = 0.0;
  I.stof(38) = x, I.stof(39) = in[4];
  I.stof(40) = x;
  I.stof(41) = in[5], I.stof(42) = in[6];
  I.stof(43) = x, I.stof(44) = x;
  I.stof(45) = in[7];
  finish_entry();
}

void Aggr_Fb_Scaled_DSOUT() {
  enter_output(footprints::kAggr_Fb_Scaled).stof(37) = 0.0;
  finish_entry();
}

void Aggr_Fb_Scaled_DSDYN_BEGIN() { enter_dynamics_begin(footprints::kAggr_Fb_Scaled); }
void Aggr_Fb_Scaled_DSOUT_BEGIN() { enter_output_begin(footprints::kAggr_Fb_Scaled); }

}  // namespace korva
