// The record output writer's entries. A run with "-outtype bin" creates the
// writer on its first channel-definition line; a failure to load the
// record-file library or to open the record file ends the run there, so
// that a run never goes on with its channels silently lost.
#include "link/record_output.hpp"

#include <filesystem>
#include <system_error>

#include "input/run_setup.hpp"
#include "link/options.hpp"
#include "link/output_file.hpp"
#include "link/record_lib.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "run/solver_main.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

bool chosen() { return g_command_options.OutTypeOption() == 1; }

[[noreturn]] void record_output_failed(const std::string& text) {
  COMP_MESSAGE(0, 0, 2, 1, "Record output: " + text);
  ABNORMAL_END("OUTFILE_DEF", 0);
}

// The run whose missing writer was last reported.
int32 g_warned_run = -1;

// Loads the record-file library that "-outwriter" names, or ends the run.
void load_library() {
  const auto& lib = g_command_options.RecordLibrary();
  if (!lib.has_value() || lib->empty())
    record_output_failed("\"-outtype bin\" needs the record-file library given by \"-outwriter\"");
  std::error_code ec;
  if (std::filesystem::is_directory(*lib, ec))
    record_output_failed("the record-file library " + *lib + " is a folder, not a library");
  if (!recordlib_load(*lib)) record_output_failed("the record-file library " + *lib + " " + g_recordlib.Failure);
}

}  // namespace

void outfile_define(const std::string& text, int32 length) {
  if (!chosen()) return;
  if (BinaryOutputWriter == nullptr) {
    load_library();
    std::string failure;
    BinaryOutputWriter = OutputFile::Create(GET_OUTNAME(), failure);
    if (BinaryOutputWriter == nullptr) record_output_failed(failure);
  }
  const std::size_t n = length < 0 ? 0 : static_cast<std::size_t>(length);
  BinaryOutputWriter->ParseDefinition(std::string_view(text).substr(0, std::min(n, text.size())));
}

void outfile_check_setup() {
  if (!chosen()) return;
  load_library();
  if (BinaryOutputWriter != nullptr || !g_run.OutputEnabled) return;
  if (!textio::text_equal(g_setup.StartMode, "DATA"))
    record_output_failed("\"-outtype bin\" records the channels that the map file's \"DATAStruct:\" lines define; a "
                         "run from a snapshot reads none, so nothing would be recorded");
  record_output_failed("\"-outtype bin\" records the channels that the map file's \"DATAStruct:\" lines define; " +
                       std::string(textio::rtrim(g_setup.FileNameTable[kSlotStartFile])) +
                       " has none, so nothing would be recorded");
}

void outfile_add_sample(int32 channel, f64 value, f64 time) {
  if (!chosen()) return;
  if (BinaryOutputWriter == nullptr) {
    if (g_warned_run != g_run.RunIndex) {
      g_warned_run = g_run.RunIndex;
      COMP_WARNING(0, 0, 1, "Record output: no record writer (no \"DATAStruct:\" lines, or a run from a snapshot); nothing is recorded in this run");
    }
    return;
  }
  BinaryOutputWriter->AddSample(channel, value, time);
}

void outfile_add_graph(int32 id1, int32 id2, f64 value, f64 time, std::string_view name) {
  if (!chosen() || BinaryOutputWriter == nullptr) return;
  BinaryOutputWriter->AddGraph(id1, id2, value, time, name);
}

void outfile_finish(int32&) {
  if (!chosen() || BinaryOutputWriter == nullptr) return;
  BinaryOutputWriter->Finish();
}

void destroy_output_writer() {
  delete BinaryOutputWriter;
  BinaryOutputWriter = nullptr;
  g_warned_run = -1;
}

}  // namespace korva
