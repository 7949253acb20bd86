#include "input/dimensions.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "lines/lines.hpp"
#include "platform/host.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

int32& NDUSED(int32 n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }
int32& ND(int32 n) { return g_dims.ND[static_cast<std::size_t>(n)]; }
using textio::FreeLine;
using textio::IoResult;

struct DimKey {
  const char* key;
  int32 n;      // entry of NDUSED; 0: accepted and ignored
  int32 added;  // margin on a start from data files
};

// Keys of the DIMENSIONS: section.
constexpr DimKey kDimKeys[] = {
    {"NODES", 1, 0},           {"SUBSYS", 2, 0},         {"WINDINGS", 3, 0},
    {"TRAFOS", 4, 0},          {"MAXMODES", 5, 0},       {"TLINES", 6, 0},
    {"SUBSYSPAGE", 7, 0},      {"MAXPOLES", 8, 0},       {"UMEC", 9, 0},
    {"STOR", 10, 10000},       {"VARS", 11, 0},          {"CONS", 12, 0},
    {"PGBS", 13, 0},           {"CSCS", 14, 0},          {"BRANCHES", 15, 0},
    {"CX", 16, 0},             {"CXMAP", 17, 0},         {"SPARSITY", 19, 0},
    {"CSCR", 20, 0},           {"NNODES", 21, 0},        {"NPAGES", 22, 0},
    {"STOL", 23, 0},           {"STOI", 24, 0},          {"STOF", 25, 0},
    {"STOC", 26, 0},           {"STORL", 27, 1000},      {"STORI", 28, 1000},
    {"STORF", 29, 1000},       {"STORC", 30, 1000},      {"TRAVWAVES", 31, 0},
    {"TRANSFORMS", 32, 0},     {"TRANSPOLES", 33, 0},    {"ATTPOLES", 34, 0},
    {"SURGEPOLES", 35, 0},     {"NUMMODES", 36, 0},      {"TX", 37, 0},
    {"TXRX", 38, 0},           {"TLINES-PH", 41, 0},     {"NUMMODES-PH", 42, 0},
    {"MAXMODES-PH", 43, 0},    {"TRAVWAVES-PH", 44, 0},  {"PROP-PH", 45, 0},
    {"HSERC-PH", 46, 0},       {"YCSERC-PH", 47, 0},     {"XHK-PH", 48, 0},
    {"MAXPOLES-PH", 49, 0},    {"STXFRL", 51, 100},      {"STXFRI", 52, 100},
    {"TLINES-MFDTD", 53, 0},   {"NUMMODES-MFDTD", 54, 0}, {"MAXMODES-MFDTD", 55, 0},
    {"MAXPOLES-MFDTD", 56, 0}, {"MAXINC-MFDTD", 57, 0},  {"TLINES-TOTAL", 58, 0},
    {"STXFRF", 59, 100},       {"STXFRC", 60, 100},      {"RTCL", 61, 1000},
    {"RTCI", 62, 1000},        {"RTCF", 63, 1000},       {"RTCC", 64, 1000},
    {"XPL-SERVERS", 69, 0},    {"XPL-CLIENTS", 70, 0},   {"GSX", 71, 0},
    {"NMANA", 72, 0},          {"MBRANCHES", 73, 0},     {"HARM_N", 0, 0},
};

int32 key_entry(std::string_view key) {
  for (const DimKey& k : kDimKeys)
    if (textio::text_equal(key, k.key)) return k.n;
  return -1;
}
const DimKey* find_key(std::string_view key) {
  for (const DimKey& k : kDimKeys)
    if (textio::text_equal(key, k.key)) return &k;
  return nullptr;
}

// Entries that a later run of a multiple run keeps from the pre-scan of the
// first run.
bool kept_on_later_run(int32 n) {
  return n == 5 || n == 6 || n == 8 || (n >= 31 && n <= 36) || (n >= 41 && n <= 49) || n == 53 ||
         n == 55 || n == 58 || n == 69 || n == 70;
}

[[noreturn]] void map_read_failure(IoResult res) {
  if (res == IoResult::End)
    FreeLine().text("End_Of_File reached while reading map file").write();
  else
    FreeLine().text("Error while reading map file").text(map_file_name()).write();
  ABNORMAL_END("RDDIM", 2);
}

// Reads one record of the current file (a data line that RDCMNT has left
// unread) and drops it.
void prescan_drop_record() {
  static std::string rec;  // one buffer for every record dropped
  const IoResult res = textio::read_record(g_datafile.DataUnit, rec, kRecordWidth);
  if (res != IoResult::Ok) map_read_failure(res);
}

// The pre-scan: runs once through the map file and its page files so that
// the line readers see every line section before anything is allocated,
// then reopens the map file after its PARAMETERS: key line.
//
// Each key line is acted on when RDCMNT consumes it; the data lines that
// follow it are dropped one by one (under PARAMETERS: each is looked at for
// TIME_STEP). A record is dropped only when RDCMNT has left a data line
// unread, never after a key line: a key line directly after another (an
// empty section, a section key right before ENDPAGE) is acted on as well,
// and data lines at the top of a page file are skipped instead of making the
// scan open the page file again.
void prescan() {
  DataFileState& d = g_datafile;
  // The line reader consumes the key line that ends its section and leaves
  // that key for the scan to act on.
  bool key_left = false;
  for (;;) {
    if (!key_left) RDCMNT();
    const bool data_line = !key_left && d.DataLinePending;
    key_left = false;
    const std::string& key = d.DataSectionKey;
    if (data_line) {
      if (key_is(key, "MAP:")) {
        // Data lines at the top of a page file: skipped up to its first key
        // line as the map-file reader skips them (INCLUDE lines among them
        // are not followed).
        GOTONEXTKEY();
        key_left = true;
        continue;
      }
      if (!key_is(key, "PARAMETERS:")) {
        prescan_drop_record();
        continue;
      }
      std::string rec;
      const IoResult res = textio::read_record(d.DataUnit, rec, kRecordWidth);
      if (res != IoResult::Ok) map_read_failure(res);
      if (key_is(FIRSTWORD(rec), "TIME_STEP")) {
        textio::ListReader r = textio::ListReader::from_text(AFTEREQUALS(rec));
        const IoResult vr = r.read(g_run.DELT);
        if (vr == IoResult::Error) map_read_failure(vr);
        if (g_run.DELT <= 0.0) {
          FreeLine().text("ERROR: Undefined, Zero or Negative time-step").write();
          ABNORMAL_END("RDDIM", 1);
        }
      }
    } else if (key_is(key, "MAP:")) {
      OPENFILE();
    } else if (key_is(key, "TLINES:") || key_is(key, "GLOBAL_TLINES:")) {
      if (g_run.RunIndex > 1) TLINE_RESET();
      SCTLINE();
      key_left = true;
    } else if (key_is(key, "ENDFILE:")) {
      CLOSEFILE();
      d.DataSectionKey = BLANK72();
    } else if (key_is(key, "ENDCASE:")) {
      CLOSEFILE();
      d.DataFileName = text72(g_setup.FileNameTable[kSlotStartFile]);
      OPENFILE();
      RDCMNT();
      while (!key_is(d.DataSectionKey, "PARAMETERS:")) {
        if (d.DataLinePending) prescan_drop_record();
        RDCMNT();
      }
      return;
    }
    // Any other key line: its data lines, if any, come next.
  }
}

}  // namespace

// The sparsity dimension that NODES implies, N(N-1)/2 + 1, held to the
// largest 32-bit value: beyond 65,536 nodes the product does not fit and must
// not wrap.
int32 sparsity_default(int32 nodes) {
  const long long n = nodes;
  return static_cast<int32>(std::min<long long>(n * (n - 1) / 2 + 1, 2147483647LL));
}

namespace {

std::string megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// Before anything is allocated: the solver arrays of the dimensions read, one
// group or all together, must fit in the machine's memory. Otherwise the run
// ends naming the dimension whose value, set back to its least, takes off the
// most of the excess.
void check_dimension_memory() {
  const std::uint64_t have = platform::physical_memory_bytes();
  if (have == 0) return;
  const DimsFootprint f = ALLOC_DIMS_BYTES();
  int over = -1;
  for (int g = 0; g < f.count; ++g)
    if (f.group[g] > have) {
      over = g;
      break;
    }
  if (over < 0 && f.total <= have) return;
  const std::uint64_t need = over >= 0 ? f.group[over] : f.total;
  const DimKey* culprit = nullptr;
  std::uint64_t best = 0;
  for (const DimKey& k : kDimKeys) {
    if (k.n <= 0 || NDUSED(k.n) <= 1) continue;
    const int32 saved = NDUSED(k.n);
    NDUSED(k.n) = 0;
    const DimsFootprint g = ALLOC_DIMS_BYTES();
    NDUSED(k.n) = saved;
    const std::uint64_t left = over >= 0 ? g.group[over] : g.total;
    const std::uint64_t gain = need - std::min(need, left);
    if (gain > best) {
      best = gain;
      culprit = &k;
    }
  }
  ND_MINIMA();
  FreeLine().text("ERROR: Not enough memory for the arrays of these dimensions.").write();
  if (culprit != nullptr)
    FreeLine().text("Dimension ").text(culprit->key).text(" = ").text(std::to_string(NDUSED(culprit->n))).write();
  const std::string what = over >= 0 ? std::string("The ") + f.name[over] + " arrays need " : "The arrays need ";
  FreeLine()
      .text(what)
      .text(need == UINT64_MAX ? std::string("more than can be counted") : megabytes(need))
      .text("; the machine has ")
      .text(megabytes(have))
      .text(".")
      .write();
  ABNORMAL_END("RDDIM", 1);
}

}  // namespace

void RDDIM() {
  DataFileState& d = g_datafile;
  const bool from_data = textio::text_equal(g_setup.StartMode, "DATA");

  // Clearing.
  for (int32 n = 1; n <= 80; ++n)
    if (g_run.RunIndex == 1 || !kept_on_later_run(n)) NDUSED(n) = 0;
  NDUSED(9) = 5;
  g_map.NumSubsystems = 0;
  g_msg.MsgArgs = {};

  RDCMNT();
  if (!key_is(d.DataSectionKey, "DIMENSIONS:")) {
    FreeLine().text("First section in map/snap file must be DIMENSIONS:").write();
    ABNORMAL_END("RDDIM", 2);
  }

  RDCMNT();
  while (key_is(d.DataSectionKey, "DIMENSIONS:")) {
    std::string rec;
    const IoResult res = textio::read_record(d.DataUnit, rec, kRecordWidth);
    if (res != IoResult::Ok) map_read_failure(res);
    const std::string key = FIRSTWORD(rec);
    const std::string value_text = AFTEREQUALS(rec);
    if (textio::rtrim(value_text).empty()) {
      FreeLine().text("Empty dimension for ").text(key).write();
      ABNORMAL_END("RDDIM", 2);
    }
    int32 value = 0;
    textio::ListReader r = textio::ListReader::from_text(value_text);
    const IoResult vr = r.read(value);
    if (vr != IoResult::Ok) map_read_failure(vr);
    if (value < 0) {
      FreeLine().text("Negative dimesion ").integer(value).text(" for ").text(key).write();
      ABNORMAL_END("RDDIM", 2);
    }
    const DimKey* k = find_key(key);
    if (k == nullptr) {
      COMP_WARNING(0, 0, 1, "Unknown Dimension in map/snap file");
      FreeLine().text("WARNING: Unknown dimension: ").text(key).write();
      FreeLine().text("or in-line data in map file: ").text(map_file_name()).write();
      FreeLine().text("Continuing reading map file").write();
    } else if (k->n > 0) {
      // The margins fit in 32 bits for every value below 2147473647.
      const long long v = static_cast<long long>(value) + (from_data ? k->added : 0);
      NDUSED(k->n) = v > 2147483647LL ? 2147483647 : static_cast<int32>(v);
      if (k->n == 1) NDUSED(19) = sparsity_default(value);
    }
    RDCMNT();
  }

  if (NDUSED(4) > 0 && NDUSED(3) < 2) {
    COMP_WARNING(0, 0, 4, "Detected inconsistency between the number of transformers");
    COMP_WARNING(0, 0, 0, " and the maximum number of windings per transformer. ");
    COMP_WARNING(0, 0, 0, "The likely cause is an incorrect usage of the script directives");
    COMP_WARNING(0, 0, -1, " #TRANSFORMERS and #WINDINGS in custom models.");
  }

  const bool xpl = g_xpl_link.SettingsReceived;
  if (from_data && (g_run.RunIndex == 1 || xpl)) prescan();

  if (g_run.RunIndex == 1) {
    check_dimension_memory();
    int32 status = 0;
    ALLOC_DIMS(status);
    int32 ss_status = 0;
    ALLOC_SSDIM(ND(2), ss_status);
    if (status != 0) {
      FreeLine().text("Problems in dynamic allocation from data file").write();
      ABNORMAL_END("RDDIM", 1);
    }
  } else if (xpl) {
    FREE_TLINES();
    auto refresh = [](int32 n) { ND(n) = NDUSED(n) > 1 ? NDUSED(n) : 1; };
    refresh(8);
    for (int32 n = 31; n <= 36; ++n) refresh(n);
    for (int32 n = 42; n <= 49; ++n) refresh(n);
    for (int32 n = 54; n <= 57; ++n) refresh(n);
    ALLOC_TLINES();
  }

  NDCHECK();
  g_map.NumSubsystems = NDUSED(2);
  g_run.NumPgbNames = NDUSED(13);
}

void NDCHECK() {
  struct Check {
    int32 n;
    const char* msg;
  };
  static constexpr Check kChecks[] = {
      {1, "ERROR: Insufficient # of nodes (ND1):"},
      {2, "ERROR: Insufficient # of subsystems (ND2):"},
      {3, "ERROR: Insufficient # of transformer windings (ND3):"},
      {4, "ERROR: Insufficient # of transformers (ND4):"},
      {5, "ERROR: Insufficient # of tline modes (ND5):"},
      {6, "ERROR: Insufficient # of tlines (ND6):"},
      {7, "ERROR: Insufficient # of Page Subsystems (ND7):"},
      {8, "ERROR: Insufficient # of tline poles (ND8):"},
      {10, "ERROR: Insufficient STOR array size (ND10):"},
      {11, "ERROR: Insufficient VAR array size (ND11):"},
      {12, "ERROR: Insufficient CON array size (ND12):"},
      {13, "ERROR: Insufficient PGB array size (ND13):"},
      {15, "ERROR: Insufficient # of branches (ND15):"},
      {16, "ERROR: Insufficient CX array size (ND16):"},
      {17, "ERROR: Insufficient CXMAP array size (ND17):"},
      {21, "ERROR: Insufficient # of NNODES (ND21):"},
      {22, "ERROR: Insufficient # of NPAGES (ND22):"},
      {23, "ERROR: Insufficient STOL array size (ND23):"},
      {24, "ERROR: Insufficient STOI array size (ND24):"},
      {25, "ERROR: Insufficient STOF array size (ND25):"},
      {26, "ERROR: Insufficient STOC array size (ND26):"},
      {27, "ERROR: Insufficient STORL array size (ND27):"},
      {28, "ERROR: Insufficient STORI array size (ND28):"},
      {29, "ERROR: Insufficient STORF array size (ND29):"},
      {30, "ERROR: Insufficient STORC array size (ND30):"},
      {31, "ERROR: Insufficient travelling wave buffers(ND31):"},
      {32, "ERROR: Insufficient tline transform terms (ND32):"},
      {33, "ERROR: Insufficient tline transform poles (ND33):"},
      {34, "ERROR: Insufficient tline attenuation poles(ND34):"},
      {35, "ERROR: Insufficient tline surge imp. poles(ND35):"},
      {36, "ERROR: Insufficient tline modal mode space(ND36):"},
      {37, "ERROR: Insufficient wireless transmitters(ND37):"},
      {38, nullptr},
      {41, "ERROR: Insufficient # of phase tlines (ND41):"},
      {42, "ERROR: Insufficient tline phase mode space(ND42):"},
      {43, "ERROR: Insufficient tline phase mode space(ND43):"},
      {44, "ERROR: Insufficient travelling wave buffers(ND44):"},
      {45, "ERROR: Insufficient propagation terms (ND45):"},
      {46, "ERROR: Insufficient HSERC terms (ND46):"},
      {47, "ERROR: Insufficient YCSERC terms (ND47):"},
      {48, "ERROR: Insufficient XHK terms (ND48):"},
      {49, "ERROR: Insufficient # OF POLE/ZEROES (ND49):"},
      {53, "ERROR: Insufficient # of MFDTD tlines (ND53):"},
      {54, "ERROR: Insufficient tline MFDTD mode space(ND54):"},
      {55, "ERROR: Insufficient tline MFDTD mode space(ND55):"},
      {56, "ERROR: Insufficient # OF POLE/ZEROES (ND56):"},
      {57, "ERROR: Insufficient MFDTD increment space (ND57):"},
      {61, "ERROR: Insufficient RTCL array size (ND61):"},
      {62, "ERROR: Insufficient RTCI array size (ND62):"},
      {63, "ERROR: Insufficient RTCF array size (ND63):"},
      {64, "ERROR: Insufficient RTCC array size (ND64):"},
      {51, "ERROR: Insufficient STXFRL array size (ND51):"},
      {52, "ERROR: Insufficient STXFRI array size (ND52):"},
      {59, "ERROR: Insufficient STXFRF array size (ND59):"},
      {60, "ERROR: Insufficient STXFRC array size (ND60):"},
  };
  bool failed = false;
  for (const Check& c : kChecks) {
    if (NDUSED(c.n) <= ND(c.n)) continue;
    failed = true;
    if (c.msg != nullptr) {
      FreeLine().text(c.msg).write();
    } else {
      FreeLine().text("ERROR: Insufficient wireless").write();
      FreeLine().text("       transmitters and receivers (ND38):").write();
    }
    textio::console_write(textio::format("(A,I5,A,I5)", {" Required:", NDUSED(c.n), ";   Available:", ND(c.n)}));
    textio::console_write("\n");
  }
  if (failed) {
    FreeLine().text(std::string(33, '^')).write();
    FreeLine().text("NDCHECK: Report this problem. ").write();
    ABNORMAL_END("NDCHECK", 2);
  }
}

void WRITEDIM(int32 unit) {
  struct Group {
    const char* title;
    std::initializer_list<const char*> keys;
  };
  const Group groups[] = {
      {"! ELECTRICAL SYSTEM DIMENSIONS",
       {"NODES", "SUBSYS", "WINDINGS", "TRAFOS", "SUBSYSPAGE", "UMEC", "BRANCHES", "SPARSITY", "NMANA",
        "MBRANCHES"}},
      {"! CONTROL/SIGNALS DIMENSIONS",
       {"STOR", "VARS", "CONS", "PGBS", "CX", "CXMAP", "NNODES", "NPAGES", "STOL", "STOI", "STOF", "STOC",
        "STORL", "STORI", "STORF", "STORC", "TX", "TXRX", "RTCL", "RTCI", "RTCF", "RTCC", "STXFRL", "STXFRI",
        "STXFRF", "STXFRC"}},
      {"! BERGERON AND MODAL FRE-DEP TLINE DIMENSIONS",
       {"MAXMODES", "TLINES", "MAXPOLES", "TRAVWAVES", "TRANSFORMS", "TRANSPOLES", "ATTPOLES", "SURGEPOLES",
        "NUMMODES"}},
      {"! PHASE DOMAIN FRE-DEP TLINE DIMENSIONS",
       {"TLINES-PH", "NUMMODES-PH", "MAXMODES-PH", "TRAVWAVES-PH", "PROP-PH", "HSERC-PH", "YCSERC-PH",
        "XHK-PH", "MAXPOLES-PH"}},
      {"! MFDTD TLINE DIMENSIONS",
       {"TLINES-MFDTD", "NUMMODES-MFDTD", "MAXMODES-MFDTD", "MAXPOLES-MFDTD", "MAXINC-MFDTD",
        "TLINES-TOTAL"}},
      {"! XPL TLINE DIMENSIONS", {"XPL-SERVERS", "XPL-CLIENTS", "CSCS", "CSCR"}},
  };
  textio::write_record(unit, "");
  FreeLine().text("DIMENSIONS:").text("                Used       Available").write(unit);
  for (const Group& g : groups) {
    FreeLine().text(g.title).write(unit);
    for (const char* key : g.keys) {
      const int32 n = key_entry(key);
      textio::write_record(unit, textio::format("(1X,A22,'=',I8,8X,I8)", {textio::pad(key, 22), NDUSED(n), ND(n)}));
    }
  }
  FreeLine().text(" ").write(unit);
}

}  // namespace korva
