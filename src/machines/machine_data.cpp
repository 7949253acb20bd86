/*
 * Reads and checks machine data, ending the run with a message at the first fault. Each check
 * returns normally only when its datum or slot range is acceptable, so callers can go on to divide
 * or index without testing a result.
 */
#include "machines/machine_data.hpp"

#include <string>

#include "input/data_files.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

[[noreturn]] void record_fault(std::string_view name, int32 record, std::string_view what, std::string_view fault) {
  std::string text = std::string(name) + ": data record " + std::to_string(record) + " (" + std::string(what) +
                     ") " + std::string(fault);
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 1);
}

}  // namespace

void MACHINE_RECORD(std::string_view name, int32 record, std::string_view what, f64* values, int32 count) {
  // Whether a data line is pending is known only after this call, so the tests follow it.
  RDCMNT();
  // An INCLUDE record opens its file: the data record follows there.
  while (!g_datafile.DataLinePending && key_is(g_datafile.DataSectionKey, "INCLUDE:")) RDCMNT();
  if (!g_datafile.DataLinePending) record_fault(name, record, what, "is missing");
  textio::ListReader r(g_datafile.DataUnit);
  for (int32 k = 0; k < count; ++k) {
    // Values read before a fault are already in the caller's array, which does not matter as the
    // run ends.
    const textio::IoResult res = r.read(values[k]);
    if (res == textio::IoResult::End) record_fault(name, record, what, "is short: the file ends inside it");
    if (res == textio::IoResult::Error) record_fault(name, record, what, "holds a value that is not a number");
  }
  r.finish();
}

void MACHINE_FOOTPRINT(std::string_view name, std::string_view array, int32 first, int32 last, int32 size) {
  // Both bounds are inclusive: slots 95 to 134 fail for size 120. An empty range, with last =
  // first - 1, passes if it starts within the array.
  if (first >= 1 && last <= size) return;
  std::string text = std::string(name) + ": its storage slots " + std::to_string(first) + " to " +
                     std::to_string(last) + " lie outside " + std::string(array) + " (" + std::to_string(size) +
                     " slots)";
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 0);
}

void MACHINE_NONZERO(std::string_view name, std::string_view datum, f64 value) {
  // The self-comparison is false only for a value that is not a number.
  if (value != 0.0 && value == value) return;
  std::string text = std::string(name) + ": " + std::string(datum) + " must not be zero";
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(name, 0);
}

}  // namespace korva
