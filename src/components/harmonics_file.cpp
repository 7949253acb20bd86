/*
 * Loads a table of harmonics from a text file into the run-time configuration store. The file is
 * opened on the unit after the current DataUnit, a header record is skipped, and three numbers per
 * harmonic go into consecutive columns of RTCF starting at NRTCF. Failures end the run through one
 * helper, after the unit has been released if it was open.
 */
#include "components/harmonics_file.hpp"

#include <string>

#include "input/data_files.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

[[noreturn]] void fail(const std::string& text) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END("CUS_HARM_CFG", 0);
}

}  // namespace

void CUS_HARM_CFG(int32 n, std::string_view name) {
  if (name.size() > 72) fail("Name of the file is too long: " + std::string(name));
  const std::string field = textio::pad(name, 72);
  const std::string trimmed(textio::rtrim(field));
  if (n < 0) n = 0;

  DataFileState& df = g_datafile;
  const int32 unit = df.DataUnit + 1;
  if (!textio::open_unit(unit, trimmed, textio::OpenStatus::Old)) fail("Error opening the file: " + trimmed);
  // DataUnit moves only after a successful open, so a failed open leaves it unchanged.
  df.DataUnit = unit;
  auto close = [&] {
    textio::close_unit(unit);
    df.DataUnit = unit - 1;
  };
  std::string header;
  if (textio::read_record(unit, header) != textio::IoResult::Ok) {
    // No header: the file holds fewer harmonics than asked for.
    close();
    fail("Number of harmonics in the file is less than the specified value: " + trimmed);
  }
  const int32 p = g_ptrs.NRTCF;
  for (int32 k = 1; k <= n; ++k) {
    textio::ListReader reader(unit);  // one read per harmonic
    f64 c[3] = {0.0, 0.0, 0.0};
    for (f64& v : c) {
      const textio::IoResult r = reader.read(v);
      if (r == textio::IoResult::End) {
        close();
        fail("Number of harmonics in the file is less than the specified value: " + trimmed);
      }
      if (r == textio::IoResult::Error) {
        close();
        fail("Error reading data from the file: " + trimmed);
      }
    }
    reader.finish();
    // Values are stored by column: with p = 10 and n = 3, harmonic 2 fills slots 11, 14 and 17.
    g_stor.RTCF(p + k - 1) = c[0];
    g_stor.RTCF(p + n + k - 1) = c[1];
    g_stor.RTCF(p + 2 * n + k - 1) = c[2];
  }
  close();
  g_ptrs.NRTCF = p + 3 * n;
}

}  // namespace korva
