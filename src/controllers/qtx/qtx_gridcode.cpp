// Grid-code step of the set-up chain: the title line of the set chosen by
// the set number, then the set's 261 settings (catalogue and selection in
// parameter_sets/).
#include "controllers/qtx/parameter_sets/parameter_set_ops.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

const char* QTX_GridCodeTitle(uint32_t number) {
  // The title lines are string literals, so the view ends in a NUL.
  return QTX_SelectParSet(number).titleLine.data();
}

void QTX_ApplyGridCodeSet(QtxInstanceBlock* b, uint32_t number) {
  const QtxParSetChoice choice = QTX_SelectParSet(number);
  QTX_LogText(QTX_LogStream(b), choice.titleLine);
  QTX_ApplyParSet(*choice.set, b);
}

}  // namespace korva
