// The helper charts that the grid-management task calls, as far as this
// model has them.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

uint16_t QTX_ExtInSupv_On(QtxT1Step& t) {
  // Reached only in the standby modes 1 and 2, which this model never
  // selects: back to pass-through.
  t.st.StaChart_St = 2;
  return 0;
}

}  // namespace korva
