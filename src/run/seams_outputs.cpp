#include "run/seams_outputs.hpp"

#include <string>

#include "run/run_abort.hpp"
#include "textio/textio.hpp"

namespace korva::seam {

namespace tio = korva::textio;

void OPENFILE1(int32 mode) {
  OutputSeamState& s = g_outseam;
  s.DataUnit += 1;
  const std::string name(tio::rtrim(s.DataFileName));
  tio::OpenStatus st = mode == 1 ? tio::OpenStatus::Old : mode == 2 ? tio::OpenStatus::New : tio::OpenStatus::Replace;
  if (!tio::open_unit(s.DataUnit, name, st)) {
    const char* what = mode == 1   ? "KORVA: Error while opening file for read: "
                       : mode == 2 ? "KORVA: Error while opening file for write: "
                                   : "KORVA: Error while opening file: ";
    COMP_MESSAGE(s.MsgArgs[0], s.MsgArgs[1], 2, 1, std::string(what) + name);
    ABNORMAL_END("OPENFILE1", 0);
  }
}

void CLOSEFILE() {
  tio::close_unit(g_outseam.DataUnit);
  g_outseam.DataUnit -= 1;
}

namespace {
void line(std::string_view s) {
  tio::console_write(s);
  tio::console_write("\n");
}
std::string text_field(std::string_view t, std::size_t w) { return tio::pad(t, w); }
}  // namespace

void OUTMSG(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2, std::string_view TEXT) {
  (void)I2;
  (void)I3;
  switch (N) {
    case 20:
      line("");
      line(" **** ERROR IN READING OF DATA FILE!  ****");
      line("");
      line(" **** PROBLEM WRITING TO OUTPUT FILE : " + text_field(TEXT, 15) + " ! ****");
      line("");
      line(" **** EXECUTION TERMINATING  ****");
      line("");
      ABNORMAL_END("OUTMSG", 0);
    case 215:
      line(text_field(TEXT, 72));
      return;
    case 216:
      line("");
      line(" ****  TIME IS PLOTTED IN MICROSECONDS ****");
      line("");
      return;
    case 217:
      line(std::string(11, ' ') + text_field(TEXT, 53));
      return;
    case 218:
      line(tio::fmt_F(R1, 11, 6) + text_field(TEXT, 53));
      return;
    case 219:
      line(" => This run is " + tio::fmt_I(I1, 3) + "% complete.");
      return;
    case 220:
      line("");
      line(std::string(10, ' ') + tio::fmt_G(R1, 10, 3) + std::string(39, ' ') + tio::fmt_G(R2, 10, 3));
      return;
    case 236:
      line("        Output file: " + text_field(TEXT, 34));
      return;
    default:
      line(" Message " + std::to_string(N));
      return;
  }
}

void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 lines, std::string_view text) {
  tio::FreeLine fl;
  fl.text(severity == 2 ? "***ERROR** " : severity == 1 ? "***WARN*** " : "***INFO*** ");
  fl.text(text);
  if (lines >= 1 && id1 >= 1) fl.text("[").integer(id1).text(":").integer(id2).text("]");
  fl.write();
}

void COMP_WARNING(int32 id1, int32 id2, int32 lines, std::string_view text) { COMP_MESSAGE(id1, id2, 1, lines, text); }

void ABNORMAL_END(std::string_view name, int32 mode) {
  (void)mode;
  const std::string eq(57, '=');
  line(" " + eq);
  line(" ERROR: Abnormal termination of KORVA by " + tio::pad(name, 12));
  line(" " + eq);
  line("  ");
  end_run_through_abort_point(2000);
}

void outfile_add_sample(int32 channel, f64 value, f64 time) {
  (void)channel;
  (void)value;
  (void)time;
}

}  // namespace korva::seam
