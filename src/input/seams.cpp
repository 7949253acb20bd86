// Default forms of the services the case-input readers call. Services whose
// owners have not landed do the least sensible thing here.
#include "input/seams.hpp"

#include <cstdio>
#include <vector>

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::seam {

namespace {

using textio::FreeLine;

int32 g_msg_id1 = 0;
int32 g_msg_id2 = 0;

void line(std::string_view s) { FreeLine().text(s).write(); }

}  // namespace

void ABNORMAL_END(std::string_view routine, int32 mode) {
  const std::string frame(57, '=');
  const DataFileState& d = g_datafile;
  line(frame);
  if (mode == 1 || mode == 2) {
    line("Following is the last read data line:");
    line(textio::pad(d.DataLineText, 72));
  }
  if (mode == 1 || mode == 3)
    FreeLine().text("Data file name: ").text(textio::pad(d.DataFileName, 34)).text("...").write();
  if (mode == 2 || mode == 3) FreeLine().text("Map/snap file name: ").text(map_file_name()).write();
  FreeLine().text("ERROR: Abnormal termination of KORVA by ").text(textio::pad(routine, 12)).write();
  line(frame);
  textio::console_write("  \n");
  textio::console_flush();
  end_run_through_abort_point(2000);
}

void COMP_MESSAGE(int32 id1, int32 id2, int32 severity, int32 line_count, std::string_view text) {
  const char* prefix = severity == 2 ? "***ERROR** " : severity == 1 ? "***WARN*** " : "***INFO*** ";
  FreeLine f;
  f.text(prefix).text(text);
  if (line_count > 0) f.text(" [").integer(id1).text(":").integer(id2).text("]");
  f.write();
}

void COMP_WARNING(int32 id1, int32 id2, int32 line_count, std::string_view text) {
  FreeLine f;
  f.text("***WARN*** ").text(text);
  if (line_count > 0 && id1 > 0) f.text(" [").integer(id1).text(":").integer(id2).text("]");
  f.write();
}

void OUTMSG(int32 n, std::string_view text, f64 r1) {
  auto out = [](std::string_view s) {
    textio::console_write(s);
    textio::console_write("\n");
  };
  const std::string name10 = textio::pad(text, 10);
  out("");
  switch (n) {
    case 101: out(" **** NON-VALID RESPONSE ****"); break;
    case 102: out(" **** PLEASE TRY AGAIN ****"); break;
    case 103:
      out(" **** INPUT FILE " + name10 + " DOES NOT EXIST! ****");
      out("");
      break;
    case 107:
      g_run.RetryCount += 1;
      out(" **** INCOMPATIBLE SNAP-SHOT FILE " + name10 + " ! ****");
      out("      THIS SNAPSHOT WAS WRITTEN WITH A DIFFERENT VERSION OF KORVA!");
      out("      PLEASE TAKE A NEW SNAP-SHOT WITH THIS VERSION");
      break;
    case 108:
      out(" **** THIS IS YOUR LAST CHANCE! ****");
      out("");
      break;
    case 301:
      out(" IS CASE STARTING FROM DATA INPUT OR SNAPSHOT? ");
      out(" ENTER 0 FOR DATA,  1 FOR SNAPSHOT:");
      break;
    case 302:
      out(" IS A SNAPSHOT REQUIRED? ");
      out(" ENTER 0 FOR NO SNAPSHOT,");
      out("       1 FOR A SINGLE SNAP,");
      out("      -1 FOR INCREMENTAL SNAPS TO SAME FILE,");
      out("      -2 FOR INCREMENTAL SNAPS TO NEW FILES:");
      break;
    case 303: out(" ENTER INCREMENTAL TIME TO FIRST SNAPSHOT:"); break;
    case 304: out(" ENTER FILENAME FOR END OF RUN SNAPSHOT:"); break;
    case 305: out(" ENTER MAP FILE NAME:"); break;
    case 306:
      out(" DO YOU WANT TO RE-LABEL THE OUTPUT OF TIME TO START AT 0.0,");
      out(" OR DO YOU WANT TIME TO START AT THE SNAPSHOT TIME?");
      out(" ( THE VARIABLE 'TIME' IS NOT RE-LABELLED, ONLY THE OUTPUT OF TIME )");
      out(" ENTER 0 TO NOT RE-LABEL TIME,");
      out(" ENTER 1 TO RE-LABEL TIME TO START FROM 0.0: ");
      break;
    case 307:
      out(" IS OUTPUT FILE REQUIRED?");
      out(" ENTER 0 FOR NO OUTPUT FILE,");
      out("       1 TO WRITE AN OUTPUT FILE:");
      break;
    case 308: out(" ENTER OUTPUT FILE NAME:"); break;
    case 309:
      out(" TO WRITE A SCREEN PLOT, ENTER 1,");
      out(" ENTER 0 TO PREVENT A SCREEN PLOT: ");
      break;
    case 310: out(" ENTER NUMBER OF RUNS REQUIRED:"); break;
    case 311: out(" ENTER NUMBER OF GLOBAL SUBSTITUTION VARIABLES: "); break;
    case 312: out(" ENTER GLOBAL SUBSTITUTION VARIABLES ONE AT A TIME: "); break;
    case 316: out(" ONLY THE LAST RUN OF MULTIPLE RUNS CAN PRODUCE A SCREEN PLOT."); break;
    case 317: out(" ENTER FILENAME TO PICK UP SNAPSHOT:"); break;
    case 318:
      out(" THIS CASE WILL START AT T = " + textio::fmt_G(r1, 13, 6) + " SECONDS");
      out(" ENTER NEW FINISH TIME:");
      break;
    case 402:
      out(" **** SORRY, MAXIMUM OF FOUR ATTEMPTS ALLOWED ****");
      out("");
      out(" **** EXECUTION TERMINATING  ****");
      ABNORMAL_END("OUTMSG", 0);
    default: break;
  }
}

void RETRY_PROMPT() {
  g_run.RetryCount += 1;
  OUTMSG(101);
  if (g_run.RetryCount > 3)
    OUTMSG(402);
  else
    OUTMSG(102);
}

void get_msg_args(int32& id1, int32& id2) {
  id1 = g_msg_id1;
  id2 = g_msg_id2;
}
void set_msg_args(int32 id1, int32 id2) {
  g_msg_id1 = id1;
  g_msg_id2 = id2;
}

// Without the line reader a line section is passed over up to its next key.
void SCTLINE() { GOTONEXTKEY(); }
void TLINE_RESET() {}
void DSLINT(int32&, int32&, int32&, int32&) {
  FreeLine().text("READDATA: line and cable sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}
void reset_page_line_counters() {}
bool xpl_settings_received() { return false; }

void DSMINT(int32&) {
  FreeLine().text("READDATA: transformer sections are not supported by this build; section skipped").write();
  GOTONEXTKEY();
}

void MNA_ALLOC() {}

// The voltage across a branch from the node voltages (ground counts as 0).
f64 BR_VOLTAGE(int32 ss, int32 br) {
  const int32 f = g_branch.IEF(br, ss), t = g_branch.IET(br, ss);
  const f64 vf = f > 0 ? g_nodes.NodeVoltage(f, ss) : 0.0;
  const f64 vt = t > 0 ? g_nodes.NodeVoltage(t, ss) : 0.0;
  return vf - vt;
}

void outfile_define(const std::string&, int32) {}
void send_code18() {}

// The snapshot files' own naming and opening.
void SNAPFILE(int32 mode) { korva::SNAPFILE(mode); }

}  // namespace korva::seam

