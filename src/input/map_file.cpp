/*
 * Drives the reading of a case. READDATA resets the run and page state, reads dimensions and
 * parameters from the start file, then loops on the section key in g_datafile and hands each
 * section to its handler until ENDCASE:. A handler first calls RDCMNT, which may change that key,
 * so it tests the key before taking data; the key it leaves behind picks the next handler. The
 * offsets NODELKUP sets at a MAP: key stay in g_map.page and serve the later sections of that
 * page.
 */
#include "input/map_file.hpp"

#include <string>

#include "input/data_files.hpp"
#include "input/dimensions.hpp"
#include "input/map_sections.hpp"
#include "input/map_state.hpp"
#include "input/parameters.hpp"
#include "input/run_setup.hpp"
#include "lines/lines.hpp"
#include "link/record_output.hpp"
#include "network/mna_tables.hpp"
#include "run/abort_report.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

// End of file and a read error share this exit; routine names the section handler in the abort
// report.
[[noreturn]] void read_failure(IoResult res, const char* routine) {
  FreeLine().text(res == IoResult::End ? "Unexpected End_Of_File" : "Error while reading data").write();
  ABNORMAL_END(routine, 1);
}

// MPGBS: and IPGBS: count and list.
void read_channel_list(const char* routine, const char* key, int32& count, RtArray<int32>& list) {
  RDCMNT();
  // Another key here means that the section holds no data line: count and list then stay as they
  // were.
  if (!key_is(g_datafile.DataSectionKey, key)) return;
  textio::ListReader r(g_datafile.DataUnit);
  int32 n = count;
  IoResult res = r.read(n);
  if (res != IoResult::Ok) read_failure(res, routine);
  // The lists have room for the available channel count only.
  if (n > g_dims.ND[13]) {
    FreeLine().text(key).text(" count ").integer(n).text(" exceeds the output channel room").integer(g_dims.ND[13])
        .write();
    ABNORMAL_END(routine, 1);
  }
  count = n;
  for (int32 i = 1; i <= n; ++i) {
    int32 v = 0;
    res = r.read(v);
    if (res != IoResult::Ok) read_failure(res, routine);
    list(i) = v;
  }
  r.finish();
}

}  // namespace

void RDMPGB() { read_channel_list("RDMPGB", "MPGBS:", g_run.NumMpgbs, g_nodes.MPGBS); }
void RDIPGB() { read_channel_list("RDIPGB", "IPGBS:", g_map.NumIPGBS, g_nodes.IPGBS); }

// Takes exactly NumPgbNames raw records and then looks one record further, so a list that is too
// short and one that is too long both end the run.
void RDPGBLIST() {
  DataFileState& d = g_datafile;
  RDCMNT();
  if (!key_is(d.DataSectionKey, "PGBList:")) return;
  const int32 n = g_run.NumPgbNames;
  if (n <= 0) {
    // Nothing would consume these lines.
    FreeLine().text("Data lines under PGBList: but the case has no output channels (PGBS = 0)").write();
    ABNORMAL_END("RDPGBLIST", 1);
  }
  for (int32 i = 1; i <= n; ++i) {
    std::string rec;
    const IoResult res = textio::read_record(d.DataUnit, rec, 200);
    if (res == IoResult::Error) read_failure(res, "RDPGBLIST");
    if (res == IoResult::Ok) d.DataLineText = text72(rec.substr(0, kRecordWidth));
    // The list, and the map with it, ends before the count of names.
    const std::string_view w = first_word_view(rec);
    // With 3 names wanted and ENDCASE: met at i = 3, the message says that the list ends after 2.
    if (res == IoResult::End || textio::text_equal(w, "ENDCASE") || textio::text_equal(w, "ENDCASE:")) {
      FreeLine().text("PGBList: ends after " + std::to_string(i - 1) + " channel names; PGBS gives " +
                      std::to_string(n) + ".")
          .write();
      ABNORMAL_END("RDPGBLIST", 1);
    }
    // The record is split by columns: 80 for the name, then three texts of 40. A substr start past
    // the end of the text throws, so the record must be at least 160 characters long here.
    ChannelRecord& c = g_nodes.PGBNAME(i);
    c.name.set(std::string_view(rec).substr(0, 80));
    c.text1.set(std::string_view(rec).substr(80, 40));
    c.text2.set(std::string_view(rec).substr(120, 40));
    c.text3.set(std::string_view(rec).substr(160, 40));
  }
  // The next record is a key or the end of the map: a data line would be one
  // channel name more than the count.
  RDCMNT();
  if (key_is(d.DataSectionKey, "PGBList:") && d.DataLinePending) {
    FreeLine().text("PGBList: holds more channel names than the " + std::to_string(n) + " of PGBS.").write();
    ABNORMAL_END("RDPGBLIST", 1);
  }
}

// The first data line gives the number of records that follow; each is read raw and handed to
// outfile_define. A count of zero or less reads none.
void DATASTRUCT() {
  DataFileState& d = g_datafile;
  RDCMNT();
  if (!key_is(d.DataSectionKey, "DATAStruct:")) return;
  int32 n = 0;
  {
    // The reader has its own block so that it is finished and gone before the raw reads below use
    // the same unit.
    textio::ListReader r(d.DataUnit);
    const IoResult res = r.read(n);
    if (res != IoResult::Ok) read_failure(res, "DATASTRUCT");
    r.finish();
  }
  for (int32 i = 1; i <= n; ++i) {
    std::string rec;
    const IoResult res = textio::read_record(d.DataUnit, rec, 512);
    if (res != IoResult::Ok) read_failure(res, "DATASTRUCT");
    outfile_define(rec, 512);
  }
}

void ENDPAGE() {
  DataFileState& d = g_datafile;
  RDCMNT();
  // The map file is read on unit kNoDataUnit + 1 and page files above it, so at kNoDataUnit the
  // map file itself is no longer being read.
  if (d.DataUnit == kNoDataUnit && !key_is(d.DataSectionKey, "ENDCASE:")) {
    RDCMNT();
    if (key_is(d.DataSectionKey, "ENDPAGE:")) {
      FreeLine().text("Extra pages in map file: ").text(map_file_name()).write();
      ABNORMAL_END("ENDPAGE", 1);
    }
  }
  if (key_is(d.DataSectionKey, "ENDPAGE:")) {
    // A data line right after the point where a page file ended: it belongs
    // to no section.
    FreeLine().text("Data line after the end of a page file (ENDPAGE), outside any section, in file ")
        .text(textio::rtrim(d.DataFileName)).write();
    ABNORMAL_END("ENDPAGE", 1);
  }
}

void ENDCASE() {
  DataFileState& d = g_datafile;
  // The checks are made on run 1 only, while the file is closed on every run.
  if (g_run.RunIndex == 1) {
    if (g_dims.NDUSED[1] > 0 && g_map.NumSubsystems == 0) {
      FreeLine().text("If you have electrical nodes you must have").write();
      FreeLine().text("at least one subsystem.").write();
      ABNORMAL_END("ENDCASE", 1);
    }
    if (d.DataUnit != kNoDataUnit + 1) {
      FreeLine().text("Missplaced ENDCASE: keyword in data file").write();
      FreeLine().text("Probably this should have been an ENDPAGE:").write();
      ABNORMAL_END("ENDCASE", 1);
    }
  }
  CLOSEFILE();
}

void READDATA() {
  DataFileState& d = g_datafile;
  RunControl& run = g_run;
  PageContext& pc = g_map.page;

  run.CaseTitle = text72("**Untitled**");
  set_key(d.DataSectionKey, "MAINPAGE:");
  g_setup.FileNameTable[kSlotMapFile] = g_setup.FileNameTable[kSlotStartFile];
  g_map.MapFormat = "   ";
  run.DELT = -1.0;
  run.PRINT = -1.0;
  run.FINTIM = -1.0;
  g_options.SCREEN_PMIN = -2.0;
  g_options.SCREEN_PMAX = 2.0;
  // With NNODE at 0, NODELKUP gives the first page the map base 2.
  g_ptrs.NNODE = 0;
  g_ptrs.NSUBS = 0;
  g_ptrs.NVAR = 0;
  pc = PageContext{};
  g_map.PageBranchCount.clear();
  g_msg.MsgArgs = {};
  d.DataFileName = text72(g_setup.FileNameTable[kSlotStartFile]);

  OPENFILE();
  RDDIM();
  RESET_RUN();
  RDPARM();
  reset_page_line_counters();

  for (;;) {
    // A reference to the live key: one branch runs per pass, and the key its handler leaves is
    // tested in the next pass.
    const std::string& key = d.DataSectionKey;
    if (key_is(key, "MAP:")) {
      // The node map stands in the map file ahead of the page, so it is read before OPENFILE moves
      // on to the page file.
      NODELKUP(pc.PageMapBase, pc.PageSubsysBase, pc.PageCscsOffset, pc.PageCscrOffset);
      // One counter per page; RDBRS raises the last one.
      g_map.PageBranchCount.push_back(0);
      OPENFILE();
      RDCMNT();
      // Data lines before the page file's first key line belong to no
      // section: they are skipped, as the search of a module data file
      // skips them. (Left unread, the key would stay "MAP:" and the page's
      // lines would be taken for a node map.) A data line after the page's
      // ENDPAGE line comes with the key "ENDPAGE:" and is not skipped here.
      if (d.DataLinePending && key_is(d.DataSectionKey, "MAP:")) GOTONEXTKEY();
    } else if (key_is(key, "SUBSYSDIM:")) {
      READSSDIM();
      int32 status = 0;
      // Must follow READSSDIM, which fills the SubsysDim sizes passed here.
      ALLOCATION(g_dims.ND[2], g_ssmat.SubsysDim, status);
    } else if (key_is(key, "SUBS:")) {
      SETSUBS();
    } else if (key_is(key, "RADIOLINKS:")) {
      SET_RADIO();
    } else if (key_is(key, "VOLTAGES:")) {
      RDVOLTS(pc.PageMapBase);
    } else if (key_is(key, "BRANCHES:")) {
      RDBRS(pc.PageMapBase);
    } else if (key_is(key, "TRANSFORMERS:")) {
      DSMINT(pc.PageMapBase);
    } else if (key_is(key, "TLINES:")) {
      DSLINT(pc.PageMapBase, pc.PageSubsysBase, pc.PageCscsOffset, pc.PageCscrOffset);
    } else if (key_is(key, "GLOBAL_TLINES:")) {
      // Global lines belong to no page. A map base of 0 makes KORVA_NODE and NODENUM take a node
      // number as it stands.
      int32 z1 = 0, z2 = 0, z3 = 0, z4 = 0;
      DSLINT(z1, z2, z3, z4);
    } else if (key_is(key, "DATADSD:") || key_is(key, "DATADSO:") || key_is(key, "IGNORE:")) {
      GOTONEXTKEY();
    } else if (key_is(key, "STOL:") || key_is(key, "STOI:") || key_is(key, "STOF:") || key_is(key, "STOC:")) {
      RDSTOX();
    } else if (key_is(key, "CX:") || key_is(key, "CXMAP:")) {
      RDCXMAPPING();
    } else if (key_is(key, "MPGBS:")) {
      RDMPGB();
    } else if (key_is(key, "IPGBS:")) {
      RDIPGB();
    } else if (key_is(key, "PGBList:")) {
      RDPGBLIST();
    } else if (key_is(key, "DATAStruct:")) {
      DATASTRUCT();
    } else if (key_is(key, "MANA:")) {
      KORVA_MANA(pc.PageMapBase);
    } else if (key_is(key, "ENDPAGE:")) {
      ENDPAGE();
    } else if (key_is(key, "ENDCASE:")) {
      ENDCASE();
      break;
    } else {
      FreeLine().text("READDATA: Unknown data file section: ").text(key).write();
      // An unknown section is reported but does not end the run. Without this skip the loop would
      // meet the same key again.
      GOTONEXTKEY();
    }
  }
  // Waits until ENDCASE:, when the branches and MANA: groups of all pages have been read.
  MNA_ALLOC();
}

}  // namespace korva
