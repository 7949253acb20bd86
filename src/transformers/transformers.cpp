// Transformers. The section reader and the winding models are not built yet:
// a "TRANSFORMERS:" section is passed over with a notice, and the step keeps
// only its part that every network needs (the nodal history shift).
#include "transformers/transformers.hpp"

#include "input/data_files.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

void DSMINT(int32&) {
  textio::FreeLine().text("READDATA: transformer sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}

void DSMDYN(int32 ss) {
  const int32 nn = g_nodes.BusCount(ss);
  for (int32 n = 1; n <= nn; ++n) {
    g_nodes.NodeHistCurPrev(n, ss) = g_nodes.NodeHistCur(n, ss);
    g_nodes.NodeHistCur(n, ss) = 0.0;
  }
}

}  // namespace korva
