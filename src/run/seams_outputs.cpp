#include "run/seams_outputs.hpp"

namespace korva::seam {

void outfile_add_sample(int32 channel, f64 value, f64 time) {
  (void)channel;
  (void)value;
  (void)time;
}

}  // namespace korva::seam
