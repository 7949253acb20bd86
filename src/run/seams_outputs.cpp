#include "run/seams_outputs.hpp"

#include <string>

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/seams_runframe.hpp"
#include "textio/textio.hpp"

namespace korva::seam {

namespace tio = korva::textio;

void OPENFILE1(int32 mode) {
  OutputSeamState& s = g_outseam;
  rf::DataUnit += 1;
  const std::string name(tio::rtrim(s.DataFileName));
  tio::OpenStatus st = mode == 1 ? tio::OpenStatus::Old : mode == 2 ? tio::OpenStatus::New : tio::OpenStatus::Replace;
  if (!tio::open_unit(rf::DataUnit, name, st)) {
    const char* what = mode == 1   ? "KORVA: Error while opening file for read: "
                       : mode == 2 ? "KORVA: Error while opening file for write: "
                                   : "KORVA: Error while opening file: ";
    COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, std::string(what) + name);
    ABNORMAL_END("OPENFILE1", 0);
  }
}

void CLOSEFILE() {
  tio::close_unit(rf::DataUnit);
  rf::DataUnit -= 1;
}

void outfile_add_sample(int32 channel, f64 value, f64 time) {
  (void)channel;
  (void)value;
  (void)time;
}

}  // namespace korva::seam
