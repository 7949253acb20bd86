/*
 * Turns sections of the map file and its page files into solver arrays, translating page nodes to
 * network nodes on the way. NODELKUP stores a page's node map in g_case.MAP and returns its base;
 * KORVA_NODE, NODENUM and SSNUM use that base to find the node and subsystem behind a page node,
 * so the MAP: section must come before the page's voltages, branches and MANA: groups. The section
 * readers share g_datafile: they move on with RDCMNT, test the current key and leave the next key
 * for the caller. RDBRS does the most work, building each branch's companion model and adding its
 * conductance to the subsystem matrix.
 */
#include "input/map_sections.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/branch_measures.hpp"
#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "network/net_arrays.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/pointers.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

int32 ND(int32 n) { return g_dims.ND[static_cast<std::size_t>(n)]; }

[[noreturn]] void fail(const char* routine, int32 mode, std::string_view text) {
  FreeLine().text(text).write();
  ABNORMAL_END(routine, mode);
}
[[noreturn]] void fail_value(const char* routine, int32 mode, std::string_view text, long long v) {
  FreeLine().text(text).integer(v).write();
  ABNORMAL_END(routine, mode);
}

// One free-format read of integers from the current data file.
class Reader {
 public:
  Reader(const char* routine, int32 mode, const char* read_error)
      : r_(g_datafile.DataUnit), routine_(routine), mode_(mode), read_error_(read_error) {}
  // The record is finished when the reader goes out of scope. Readers therefore sit in small
  // blocks that close before the next RDCMNT, raw read or further reader uses the unit.
  ~Reader() { r_.finish(); }
  template <typename T>
  T get() {
    // Value-initialised, so an item that reads successfully without setting a value yields zero or
    // false.
    T v{};
    const IoResult res = r_.read(v);
    if (res == IoResult::End) fail(routine_, mode_, "Unexpected End_Of_File");
    if (res == IoResult::Error) fail(routine_, mode_, read_error_);
    return v;
  }

 private:
  textio::ListReader r_;
  const char* routine_;
  int32 mode_;
  const char* read_error_;
};

// A reference to the live key, so its text can change at the next RDCMNT.
const std::string& key() { return g_datafile.DataSectionKey; }

// Two nodes of a page that name one node of one subsystem are one node: a
// page whose nodes were wired to each other outside it can do that, but so
// does a node map edited by hand with a wrong number (two phases on one
// node), so the run goes on with a warning naming them.
void repeated_page_nodes(int32 map_base, int32 ss, int32 n) {
  // Each named node with its subsystem as one key (subsystem above, node
  // below) beside the page node's number; sorted, a key that stands twice
  // names one node twice. The pairs come out in the page's order of the
  // second node.
  std::vector<std::pair<int64_t, int32>> keys;
  keys.reserve(static_cast<std::size_t>(std::max<int32>(n, 0)));
  for (int32 i = 1; i <= n; ++i) {
    const int32 node = g_case.MAP(map_base + i);
    // A page node mapped to 0 is grounded. Several may be, so they are left out of the comparison.
    if (node == 0) continue;
    // ss is the subsystem of the whole page; 0 means that the page lists a subsystem for each
    // node.
    const int32 sub = ss != 0 ? ss : g_case.PageNodeList(i);
    // Subsystem 2 and node 5 give 2 * 2^32 + 5 = 8589934597. The cast to uint32_t keeps the node
    // within the lower half.
    keys.emplace_back((static_cast<int64_t>(sub) << 32) | static_cast<uint32_t>(node), i);
  }
  // A node map usually names its nodes in rising order: then it is sorted.
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  std::vector<std::pair<int32, int32>> twice;  // (second node, first node)
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].first != keys[k - 1].first) continue;
    // Steps back to the first entry with this key: a node named by page nodes 3, 7 and 9 gives the
    // pairs 3-7 and 3-9, not 7-9.
    std::size_t f = k - 1;
    while (f > 0 && keys[f - 1].first == keys[k].first) --f;
    twice.emplace_back(keys[k].second, keys[f].second);
  }
  if (twice.empty()) return;
  std::sort(twice.begin(), twice.end());
  std::vector<std::string> lines;
  for (const auto& [i, first] : twice) {
    const int32 node = g_case.MAP(map_base + i);
    const int32 sub = ss != 0 ? ss : g_case.PageNodeList(i);
    lines.push_back(" its nodes " + std::to_string(first) + " and " + std::to_string(i) + " are both node " +
                    std::to_string(node) + " of subsystem " + std::to_string(sub) + ";");
  }
  if (lines.empty()) return;
  const std::string page(textio::rtrim(g_datafile.DataFileName));
  const std::size_t shown = std::min<std::size_t>(lines.size(), 8);
  // The first call carries the number of lines in the message, heading and closing line included:
  // 3 pairs give 5. The calls with 0 add the pairs and the call with -1 ends the message. At most
  // eight pairs are named, however many there are.
  COMP_WARNING(0, 0, static_cast<int32>(shown) + 2, "NODELKUP: the node map of page " + page + ":");
  for (std::size_t k = 0; k < shown; ++k) COMP_WARNING(0, 0, 0, lines[k]);
  COMP_WARNING(0, 0, -1, "each pair is one node of the network.");
}

}  // namespace

// ----------------------------------------------------- node-number mapping ---

void KORVA_NODE(int32& base, int32& node, int32& mapped) {
  if (node < 0) fail("NODENUM", 1, "Negative node number encountered");
  // With base 0 the number already is a network node. Otherwise it is looked up: base 2 and page
  // node 3 read MAP(5).
  if (base == 0) {
    mapped = node;
  } else {
    // Summed in 64 bits, so a very large page node cannot wrap round into the valid range.
    const long long at = static_cast<long long>(base) + node;
    if (at < 1 || at > ND(21)) {
      FreeLine().text("Page node ").integer(node).text(" lies outside the node map (").integer(at)
          .text(" > ").integer(ND(21)).text(")").write();
      ABNORMAL_END("KORVA_NODE", 1);
    }
    // Page node 0 reads MAP(base), which NODELKUP sets to 0, so ground stays ground.
    mapped = g_case.MAP(static_cast<int32>(at));
  }
  if (mapped > ND(1)) {
    FreeLine().text("Branch node ").integer(node).text("=>").integer(mapped).text("is > ").integer(ND(1)).write();
    ABNORMAL_END("KORVA_NODE", 1);
  }
  // The limit above holds for every subsystem; this one is the bus count of the node's own
  // subsystem, filled by READSSDIM. Node 0 is left out because ground belongs to no one subsystem,
  // and SSNUM refuses it on a page of the NEW format.
  if (base > 0 && node > 0) {
    const int32 ss = SSNUM(base, node);
    if (g_nodes.BusCount(ss) < mapped) {
      FreeLine().text("Node number ").integer(node).text("=>").integer(mapped).text("is > ")
          .integer(g_nodes.BusCount(ss)).write();
      ABNORMAL_END("KORVA_NODE", 1);
    }
  }
}

// An OLD page has one subsystem, kept in MAP just below its base; a NEW page has one per node in
// PageNodeList. That list holds one page at a time, so the answer for a NEW page is right only
// while it is the page mapped last. Numbers taken from the map pass CHECKSSN before they are
// returned.
int32 SSNUM(int32& base, int32& node) {
  // A blank map file name (looked at from its front: the name is short and
  // its padding long).
  if (map_file_name().find_first_not_of(' ') == std::string::npos) {
    // Without a map file everything lies in subsystem 1, and the shared subsystem count is set to
    // match.
    g_map.NumSubsystems = 1;
    return 1;
  }
  // A section of a page before the case's first node map has no node map.
  if (base < 2) fail("SSNUM", 1, "Page section found before the first MAP: section of the map file");
  int32 ss = 0;
  if (textio::text_equal(g_map.MapFormat, "OLD")) {
    ss = g_case.MAP(base - 1);
  } else {
    if (node < 1 || node > ND(21)) fail_value("SSNUM", 1, "Page node outside the node list: ", node);
    ss = g_case.PageNodeList(node);
  }
  CHECKSSN(ss);
  return ss;
}

// Returns only for a number from 1 to NumSubsystems; the three ways of failing differ in their
// message.
void CHECKSSN(int32& ss) {
  if (ss > g_map.NumSubsystems) {
    FreeLine().text("Subsystem # ").integer(ss).text(" is > max. subsystems to be used").write();
    FreeLine().text("Check for missmatches in mapfile and datafiles").write();
    ABNORMAL_END("CHECKSSN", 1);
  }
  if (ss == 0) {
    FreeLine().text("Zero subsystem # encountered").write();
    FreeLine().text("Check for missmatch between map file and datafile").write();
    ABNORMAL_END("CHECKSSN", 1);
  }
  if (ss < 0) fail("CHECKSSN", 1, "Negative subsystem # encountered");
}

// Looks a node up by the same base rule as KORVA_NODE, but does not hold the result against the
// node limit or the subsystem's bus count.
int32 NODENUM(int32& base, int32& node) {
  if (node < 0) fail("NODENUM", 1, "Negative node number encountered");
  if (base == 0) return node;
  const long long at = static_cast<long long>(base) + node;
  if (at < 1 || at > ND(21)) fail_value("NODENUM", 1, "Page node outside the node map: ", node);
  return g_case.MAP(static_cast<int32>(at));
}

// ------------------------------------------------------------- node map ---

void NODELKUP(int32& map_base, int32& subsys_base, int32& cscs_offset, int32& cscr_offset) {
  const char* R = "NODELKUP";
  RtArray<int32>& MAP = g_case.MAP;
  const int32 nd21 = ND(21);
  // A page takes n + 2 entries of MAP: its subsystem, a 0 for ground at map_base, then its n
  // nodes. A first page of 4 nodes has base 2, fills entries 1 to 6 and leaves NNODE at 6, so the
  // next base is 8.
  map_base = g_ptrs.NNODE + 2;
  if (map_base > nd21) fail_value(R, 2, "Node map full (NNODES too small) at page entry ", map_base);
  MAP(map_base) = 0;
  subsys_base = g_ptrs.NSUBS;
  cscs_offset = 0;
  cscr_offset = 0;

  RDCMNT();
  if (!key_is(key(), "MAP:")) fail(R, 2, "Unexpected end of node mapping");
  int32 ss = 0, n = 0;
  {
    Reader r(R, 2, "Error reading map file");
    ss = r.get<int32>();
    n = r.get<int32>();
    if (n < 0) fail_value(R, 2, "Negative number of nodes: ", n);
    // Checked before any node is stored, and in 64 bits because a large n would overflow the sum.
    if (static_cast<long long>(map_base) + n > nd21) {
      FreeLine().text("Node map overflow: page of ").integer(n).text(" nodes needs entries up to ")
          .integer(static_cast<long long>(map_base) + n).text(", NNODES is ").integer(nd21).write();
      ABNORMAL_END(R, 2);
    }
    // Bad numbers are only noted in the loop, so that all of them are reported before the run
    // ends.
    bool bad = false;
    for (int32 i = 1; i <= n; ++i) {
      const int32 v = r.get<int32>();
      MAP(map_base + i) = v;
      if (v < 0 || v > ND(1)) {
        FreeLine().text("Invalid node number: ").integer(v).write();
        bad = true;
      }
    }
    // Subsystem 0 on a page with nodes announces a second record with a subsystem for each node. A
    // page without nodes counts as OLD even with subsystem 0, so no such record is expected for
    // it.
    g_map.MapFormat = (ss == 0 && n > 0) ? "NEW" : "OLD";
    if (ss < 0 || ss > g_map.NumSubsystems) fail_value(R, 2, "Out of range subsystem #", ss);
    if (bad) fail(R, 2, "Errors occurred in PAGES section of map file");
  }
  MAP(map_base - 1) = ss;
  g_ptrs.NNODE = map_base + n;

  if (textio::text_equal(g_map.MapFormat, "NEW")) {
    RDCMNT();
    Reader r(R, 2, "Error reading Subsystem information in map file");
    // The record holds a, b and then one subsystem per page node. b must equal the number of
    // different subsystems listed: the entries 1, 1, 2 need b = 2.
    const int32 a = r.get<int32>();
    const int32 b = r.get<int32>();
    if (b < 0 || b > g_map.NumSubsystems) fail_value(R, 2, "Out of range # of subsystems in map file", b);
    std::set<int32> distinct;
    for (int32 i = 1; i <= n; ++i) {
      const int32 v = r.get<int32>();
      if (v < 0 || v > g_map.NumSubsystems) fail_value(R, 2, "Out of range subsystem # in map file", v);
      // Indexed from 1 on every page, so the next NEW page overwrites the list.
      g_case.PageNodeList(i) = v;
      distinct.insert(v);
    }
    if (static_cast<int32>(distinct.size()) != b) fail_value(R, 2, "Incorrect subsystem count in map file", b);
    // The total grows by a, or by b where a is 0. An OLD page leaves it alone, so the page after
    // it gets the same subsystem base.
    g_ptrs.NSUBS = subsys_base + (a != 0 ? a : b);
  }
  // Has to wait until PageNodeList is filled, since it takes the subsystems of a NEW page from
  // there.
  repeated_page_nodes(map_base, ss, n);

  RDCMNT();
  Reader r(R, 2, "Error reading CSC offsets in map file");
  cscs_offset = r.get<int32>();
  cscr_offset = r.get<int32>();
  // Both offsets are held to the sizes in use, NDUSED, and not to the room in ND.
  if (cscs_offset < 0 || cscs_offset > g_dims.NDUSED[14])
    fail_value(R, 2, "Out of range CSC begin index", cscs_offset);
  if (cscr_offset < 0 || cscr_offset > g_dims.NDUSED[20])
    fail_value(R, 2, "Out of range CSC begin index", cscr_offset);
}

// Reads the size of each subsystem into SubsysDim and copies it to BusCount, against which
// KORVA_NODE checks mapped nodes. The last RDCMNT moves on so that READDATA finds the next key.
void READSSDIM() {
  const char* R = "READSSDIM";
  RDCMNT();
  if (!key_is(key(), "SUBSYSDIM:")) fail(R, 2, "Unexpected end of subsystem mapping");
  RtArray<int32>& dim = g_ssmat.SubsysDim;
  {
    Reader r(R, 2, "Error reading SUBSYSDIM information in map file");
    const int32 m = r.get<int32>();
    if (m < 0 || m > ND(2)) fail_value(R, 2, "Invalid number of subsystems specified: ", m);
    bool bad = false;
    for (int32 i = 1; i <= m; ++i) {
      const int32 v = r.get<int32>();
      dim(i) = v;
      if (v < 0 || v > ND(1)) {
        FreeLine().text("Subsystem dimension size is out of range: ").integer(v).write();
        bad = true;
      }
    }
    if (bad) fail(R, 2, "Errors occurred in SUBSYSDIM section of map file");
  }
  // Copies all ND(2) entries and not just the m read; those past m pass on what SubsysDim already
  // held.
  for (int32 i = 1; i <= ND(2); ++i) g_nodes.BusCount(i) = dim(i);
  RDCMNT();
}

// The entries are held to the count k of their own record: with k = 3 an entry of 4 is refused,
// while 0 is taken.
void SETSUBS() {
  const char* R = "SETSUBS";
  RDCMNT();
  if (!key_is(key(), "SUBS:")) fail(R, 2, "Unexpected end of subsystem mapping");
  {
    Reader r(R, 2, "Error reading Subsystem information in map file");
    const int32 k = r.get<int32>();
    if (k < 0 || k > ND(7)) fail_value(R, 2, "Invalid # of local subsystems: ", k);
    bool bad = false;
    for (int32 i = 1; i <= k; ++i) {
      const int32 v = r.get<int32>();
      g_case.SUBS(i) = v;
      if (v < 0 || v > k) {
        FreeLine().text("Invalid local subsystem number: ").integer(v).write();
        bad = true;
      }
    }
    if (bad) fail(R, 2, "Errors occurred in SUBS section of map file");
  }
  RDCMNT();
}

// Strings the entries of successive RADIOLINKS: records together in TXRX: after a record of 2
// links the next one starts at TXRX(3). The running total, not the single record, is held to the
// room ND(38).
void SET_RADIO() {
  const char* R = "SET_RADIO";
  RDCMNT();
  if (!key_is(key(), "RADIOLINKS:")) fail(R, 2, "Unexpected end of radio link mapping");
  int32 t = 0;
  while (key_is(key(), "RADIOLINKS:")) {
    {
      Reader r(R, 2, "Error reading radio link information in map file");
      const int32 n = r.get<int32>();
      if (n < 0 || static_cast<long long>(t) + n > ND(38)) fail_value(R, 2, "Invalid # of wireless radio links: ", n);
      bool bad = false;
      for (int32 i = 1; i <= n; ++i) {
        const int32 v = r.get<int32>();
        g_stor.TXRX(t + i) = v;
        if (v < 1 || v > ND(37)) {
          FreeLine().text("Invalid wireless radio link index: ").integer(v).write();
          bad = true;
        }
      }
      if (bad) fail(R, 2, "Errors occurred in RADIOLINKS section of mapfile");
      t += n;
    }
    RDCMNT();
  }
}

// Reads one node and its voltage per line until another key comes. A node of 0 or less costs only
// a warning and its line, while a positive node that cannot be mapped ends the run.
void RDVOLTS(int32& map_base) {
  const char* R = "RDVOLTS";
  RDCMNT();
  while (key_is(key(), "VOLTAGES:")) {
    int32 node = 0;
    f64 value = 0.0;
    {
      Reader r(R, 1, "Error while reading data");
      node = r.get<int32>();
      value = r.get<f64>();
    }
    if (node <= 0) {
      COMP_WARNING(0, 0, 1, "RDVOLTS: Invalid node #");
      FreeLine().text("WARNING: RDVOLTS: Invalid node # on data line:").write();
      FreeLine().text(g_datafile.DataLineText.substr(0, 50)).write();
      FreeLine().text("in data file ").text(textio::pad(g_datafile.DataFileName, 12)).text("...Data ignored").write();
    } else {
      int32 mapped = 0;
      KORVA_NODE(map_base, node, mapped);
      const int32 ss = SSNUM(map_base, node);
      // A page node can be mapped to ground, for which no voltage is stored.
      if (mapped > 0) g_nodes.NodeVoltage(mapped, ss) = value;
    }
    RDCMNT();
  }
}

// Writes the section in the layout READSSDIM takes: the key, the count ND(2), then that many
// sizes.
void WRITESSYSDIM(int32 unit) {
  textio::write_record(unit, "");
  FreeLine().text("SUBSYSDIM:").write(unit);
  std::vector<textio::FmtValue> values;
  values.emplace_back(ND(2));
  for (int32 i = 1; i <= ND(2); ++i) values.emplace_back(g_ssmat.SubsysDim(i));
  // The format starts a new line after 15 values: 20 subsystems make 21 values with the count,
  // hence 2 lines. The loop below writes each as a record of its own.
  const std::string text = textio::format("(15(I11,1X))", values);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    textio::write_record(unit, text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  textio::write_record(unit, "");
}

// -------------------------------------------------------------- branches ---

void RDBRNODES(const std::string& text, int32& node1, int32& node2) {
  textio::ListReader r = textio::ListReader::over(text);
  r.read(node1);
  r.read(node2);
}

namespace {

// Takes the type word (the third word, at most ten characters) out of the
// record text, leaving blanks in its place.
std::string take_type_word(std::string& text) {
  int words = 0;
  for (std::size_t c = 0; c < text.size(); ++c) {
    // A word begins at a non-blank that opens the text or follows a blank. From 3 0 RL 0.5 0.01
    // the word RL is taken and blanked out, so that only numbers are left for the list read.
    if (text[c] == ' ' || (c > 0 && text[c - 1] != ' ')) continue;
    if (++words < 3) continue;
    std::string word;
    for (std::size_t k = c; k < text.size() && k < c + 10 && text[k] != ' '; ++k) {
      word += text[k];
      text[k] = ' ';
    }
    return textio::pad(word, 10);
  }
  // With fewer than three words the type is blank, and BRPARM then sets no parts.
  return std::string(10, ' ');
}

// BRPARM sets only the parts named in the type word, so whatever the entry held before has to be
// cleared first.
void clear_branch(int32 br, int32 ss) {
  BranchGroup& b = g_branch;
  for (RtArray<f64>* a : {&b.CBR, &b.CCBR, &b.CCBRD, &b.EBR, &b.EBRD, &b.SwEOn, &b.SwEOff, &b.SwThreshold, &b.GEQ,
                          &b.SwGOn, &b.SwGOff, &b.GEQD, &b.BRANCH_R, &b.BRANCH_L, &b.BRANCH_C})
    (*a)(br, ss) = 0.0;
  for (SlotColumn* a : {&b.RLG, &b.RCG, &b.RCL, &b.RSC, &b.RSL, &b.CCL, &b.CCLD, &b.CCC, &b.CCCD, &b.G2L, &b.G2C,
                        &b.V12L, &b.V20L})
    (*a)(br, ss) = 0.0;
  for (RtArray<logical>* a : {&b.FLIPIDLBR, &b.RESISTOR, &b.INDUCTOR, &b.CAPACITR, &b.SOURCE, &b.SWITCH, &b.IDEALBR,
                              &b.OPENBR, &b.DEFRDBR})
    (*a)(br, ss) = kFalse;
  b.THISBR(br, ss) = 0;
  g_solve.IORV(br, ss) = 0;
  g_solve.BrSpareReal(br, ss) = 0.0;
  g_solve.SwFraction(br, ss) = 1.5;
}

void rule() { FreeLine().text(std::string(47, '-')).write(); }

}  // namespace

// Clears the branch's entries, lifts the type word out of the text, reads two nodes and up to ten
// values, compares their number with the letters and deals the values out. node1 and node2 receive
// page numbers, not network nodes.
void BRPARM(std::string& text, int32 ss, int32 br, int32& node1, int32& node2, f64& r, f64& l, f64& c, f64& e,
            f64& i, f64& v) {
  const char* R = "BRPARM";
  BranchGroup& b = g_branch;
  clear_branch(br, ss);
  // Must come before the list read below, which expects numbers only.
  const std::string type = take_type_word(text);
  f64 values[10] = {};
  {
    textio::ListReader rd = textio::ListReader::over(text);
    IoResult res = rd.read(node1);
    if (res == IoResult::Ok) res = rd.read(node2);
    int given = 0;
    // Running out of record is a normal end of this loop; given then counts the values present.
    for (int k = 0; k < 10 && res == IoResult::Ok; ++k) {
      res = rd.read(values[k]);
      if (res == IoResult::Ok) ++given;
    }
    if (res == IoResult::Error) fail("RDBRS", 1, "Error while reading branch data");
    // The values end at the record's end unless a slash ends them first: a
    // record that holds fewer values than its type word takes would read the
    // missing ones past its end, and one that holds more has a value too
    // many (a decimal comma splits a value in two): either is a read error,
    // where taking the record as it stands would set a part to 0.
    // A letter outside the table makes the type word unknown, whatever the
    // values: it is named before the values are counted.
    int wanted = 0;
    // RLS takes two values, since S and D take none. The count stops at A, as the assignment
    // further down does.
    for (const char ch : type) {
      if (ch == ' ' || ch == 'A') break;
      if (ch == 'R' || ch == 'L' || ch == 'C' || ch == 'E' || ch == 'i' || ch == 'v') {
        ++wanted;
      } else if (ch != 'S' && ch != 'D') {
        FreeLine().text("Error: Unknown branch type: ").text(std::string(1, ch)).write();
        FreeLine().text("The type word " + std::string(textio::rtrim(type)) + " is unknown: its letters are R, L, C, E, i, v, S, D and A").write();
        ABNORMAL_END(R, 1);
      }
    }
    if (wanted > 10) wanted = 10;
    // (Items after a slash read as null values: a slashed record is taken.
    // A record of all ten values needs no slash: its letters take the first
    // ones.)
    if (given != wanted && given < 10 && text.find('/') == std::string::npos) {
      FreeLine()
          .text("The type word " + std::string(textio::rtrim(type)) + " takes " + std::to_string(wanted) +
                (wanted == 1 ? " value" : " values") + ", the record gives " + std::to_string(given))
          .write();
      fail("RDBRS", 1, "Error while reading branch data");
    }
  }
  r = l = c = e = i = v = 0.0;
  int used = 0;
  // The values follow the order of the letters: LR with 0.01 and 5 gives L = 0.01 and R = 5.
  auto take = [&]() { return used < 10 ? values[used++] : 0.0; };
  for (const char ch : type) {
    if (ch == ' ') break;
    switch (ch) {
      case 'R': b.RESISTOR(br, ss) = kTrue; r = take(); b.BRANCH_R(br, ss) = r; break;
      case 'L': b.INDUCTOR(br, ss) = kTrue; l = take(); b.BRANCH_L(br, ss) = l; break;
      // The value is in microfarads: c keeps that unit for the caller, while BRANCH_C gets farads,
      // 10 becoming 1e-5.
      case 'C': b.CAPACITR(br, ss) = kTrue; c = take(); b.BRANCH_C(br, ss) = c * 1e-6; break;
      case 'E': b.SOURCE(br, ss) = kTrue; e = take(); break;
      case 'i': i = take(); break;
      case 'v': v = take(); break;
      case 'S': b.SWITCH(br, ss) = kTrue; break;
      // D sets the switch flag too, so RDBRS lists the branch as a switch and keeps its
      // conductance out of the matrix.
      case 'D': b.DEFRDBR(br, ss) = kTrue; b.SWITCH(br, ss) = kTrue; break;
      // A overrides the letters before it by clearing their part flags, and the letters after it
      // are not looked at.
      case 'A':
        b.IDEALBR(br, ss) = kTrue;
        g_nodes.IdealSubsystem(ss) = kTrue;
        b.RESISTOR(br, ss) = b.INDUCTOR(br, ss) = b.CAPACITR(br, ss) = b.SOURCE(br, ss) = b.SWITCH(br, ss) = kFalse;
        return;
      default:
        FreeLine().text("Error: Unknown branch type: ").text(std::string(1, ch)).write();
        ABNORMAL_END(R, 1);
    }
  }
}

// For each line, maps the two nodes, settles the subsystem, takes the next branch number there and
// lets BRPARM read the parts. R, L and C are in series; by the trapezoidal rule L and C become
// resistances that depend on DELT, so the time step must be known by now. The resulting
// conductance goes into the subsystem matrix unless the branch is ideal or a switch.
void RDBRS(int32& map_base) {
  const char* R = "RDBRS";
  DataFileState& d = g_datafile;
  BranchGroup& b = g_branch;
  RDCMNT();
  if (!key_is(key(), "BRANCHES:")) return;
  // The branches read below are new: every subsystem's kinds are to be
  // scanned and its branches given their slots again.
  g_netctl.KeptKinds.clear();
  g_netctl.SlotsOrdered.clear();
  g_netctl.SlotGroups.clear();
  RDCMNT();
  // One record buffer for all the lines.
  std::string text;
  while (key_is(key(), "BRANCHES:")) {
    const IoResult res = textio::read_record(d.DataUnit, text, 255);
    if (res == IoResult::End) fail(R, 1, "Unexpected End_Of_File");
    if (res == IoResult::Error) fail(R, 1, "Error while reading branch data");
    int32 p1 = 0, p2 = 0;
    {
      // The nodes are read ahead of BRPARM because the subsystem, and with it the branch number,
      // must be known before the branch's entries can be filled.
      textio::ListReader r = textio::ListReader::over(text);
      if (r.read(p1) != IoResult::Ok || r.read(p2) != IoResult::Ok) fail(R, 1, "Error while reading branch data");
    }
    int32 m1 = 0, m2 = 0;
    KORVA_NODE(map_base, p1, m1);
    KORVA_NODE(map_base, p2, m2);
    const int32 ss1 = p1 != 0 ? SSNUM(map_base, p1) : 0;
    const int32 ss2 = p2 != 0 ? SSNUM(map_base, p2) : 0;
    if (ss1 == 0 && ss2 == 0) fail(R, 1, "SS for the Branch Nodes are not defined.");
    if (ss1 != 0 && ss2 != 0 && ss1 != ss2) {
      FreeLine().text("Branch Nodes are in different SS:").integer(ss1).text(":").integer(ss2).write();
      ABNORMAL_END(R, 1);
    }
    // A grounded end, given as page node 0, has no subsystem and counts as 0; otherwise the two
    // are equal here. The larger is therefore the subsystem of the branch.
    const int32 ss = ss1 > ss2 ? ss1 : ss2;
    GmView gm;
    SpView sp;
    SSV_GM(ss, gm);
    SSV_SPARS(ss, sp);
    const int32 br = g_solve.BranchCount(ss) + 1;
    if (br > ND(15)) {
      FreeLine().text("Too many branches:").integer(br).text(">").integer(ND(15)).write();
      ABNORMAL_END(R, 1);
    }
    g_solve.BranchCount(ss) = br;
    // A branch of a page file (not of the map file itself) counts to its page.
    if (d.DataUnit > kNoDataUnit + 1 && !g_map.PageBranchCount.empty()) ++g_map.PageBranchCount.back();

    f64 rv = 0.0, lv = 0.0, cv = 0.0, ev = 0.0, iv = 0.0, vv = 0.0;
    BRPARM(text, ss, br, p1, p2, rv, lv, cv, ev, iv, vv);
    b.IEF(br, ss) = m1;
    b.IET(br, ss) = m2;
    int32 k = 0;
    if (m1 == 0 && m2 == 0) {
      FreeLine().text("Both nodes of a branch are grounded").write();
      COMP_MESSAGE(0, 0, 2, 1,
                         "Both ends of the branch " + std::to_string(br) + " in subsystem " + std::to_string(ss) +
                             " is grounded.");
      ABNORMAL_END(R, 1);
    } else if (m1 == 0 || m2 == 0) {
      // k is the live end of a branch to ground. It stays 0 when both ends are live, and the
      // matrix entry at the end of the loop is chosen by it.
      k = m1 == 0 ? m2 : m1;
    } else if (m1 == m2) {
      FreeLine().text("Branch is shorted.").write();
      COMP_MESSAGE(0, 0, 2, 1,
                         "Branch " + std::to_string(br) + " in subsystem " + std::to_string(ss) + " is shorted.");
      ABNORMAL_END(R, 1);
    } else {
      // Both places are marked, which keeps the pattern symmetric. Ideal branches and switches are
      // marked as well, though their conductance is not added below.
      sp.set(m2, m1);
      sp.set(m1, m2);
    }

    const f64 delt = g_run.DELT;
    f64 RL = 0.0, RC = 0.0;
    if (is_true(b.INDUCTOR(br, ss))) {
      // An inductor acts as 2L/DELT: L = 0.01 and DELT = 5e-5 give RL = 400 and G2L = 0.0025.
      RL = 2.0 * lv / delt;
      if (std::fabs(RL) > 1e-20) b.G2L(br, ss) = 1.0 / RL;
    }
    if (is_true(b.CAPACITR(br, ss))) {
      if (cv == 0.0 || !std::isfinite(500000.0 * delt / cv)) {
        // RC = DELT/(2C) has no finite value: the companion model would be
        // corrupt.
        FreeLine().text("Branch ").integer(br).text(" in SS ").integer(ss).write();
        FreeLine().text("has a capacitance of zero (or too small): C = ").real(cv).text(" uF").write();
        ABNORMAL_END(R, 1);
      }
      // DELT/(2C) with C in microfarads gives the factor 1e6/2: C = 10 and DELT = 5e-5 give RC =
      // 2.5 and G2C = 0.4.
      RC = 500000.0 * delt / cv;
      if (std::fabs(RC) > 1e-20) b.G2C(br, ss) = 1.0 / RC;
    }
    f64 Rw = rv;
    // The reciprocal of SsShortCircuit is the limit for R: a setting of 2000 catches every R up to
    // 0.0005. Beside an L or C only the resistance is dropped; on its own it makes the whole
    // branch ideal.
    if (is_true(b.RESISTOR(br, ss)) && std::fabs(rv) <= 1.0 / g_switch.SsShortCircuit(ss)) {
      rule();
      FreeLine().text("Branch ").integer(br).text(" in SS ").integer(ss).write();
      if (is_true(b.INDUCTOR(br, ss)) || is_true(b.CAPACITR(br, ss))) {
        b.RESISTOR(br, ss) = kFalse;
        FreeLine().text("Resistive portion").write();
      } else {
        b.IDEALBR(br, ss) = kTrue;
        g_nodes.IdealSubsystem(ss) = kTrue;
      }
      FreeLine().text("has been converted to an ideal branch because").write();
      FreeLine().text("R value is less than the user defined limit!").write();
      rule();
      // Rw goes into the impedance, while rv keeps the value as read for the messages below.
      Rw = 0.0;
    }
    const f64 Z = RL + RC + Rw;
    // A vanishing impedance gets G = 0 in place of a division by zero; unless it is a switch, such
    // a branch becomes ideal below.
    const f64 G = std::fabs(Z) > 1e-20 ? 1.0 / Z : 0.0;
    const bool sw = is_true(b.SWITCH(br, ss));
    // A source with exactly zero impedance is turned into an ideal branch without either of the
    // messages below.
    const bool ideal_source = Z == 0.0 && is_true(b.SOURCE(br, ss));
    // This step only warns. The conversion below starts at 1e-20, so a branch between the two
    // limits keeps its very large conductance.
    if (std::fabs(Z) <= 1e-10 && !sw && !ideal_source && !is_true(b.IDEALBR(br, ss))) {
      rule();
      if (is_true(b.RESISTOR(br, ss))) {
        FreeLine().text("Resistor in Branch ").integer(br).text(" in SS ").integer(ss).write();
        FreeLine().text("is extremely small: ").real(rv).write();
      }
      if (is_true(b.INDUCTOR(br, ss))) {
        FreeLine().text("Inductance in Branch ").integer(br).text(" in SS ").integer(ss).write();
        FreeLine().text("is extremely small: ").real(lv).write();
      }
      if (is_true(b.CAPACITR(br, ss))) {
        FreeLine().text("Capacitor in Branch ").integer(br).text(" in SS ").integer(ss).write();
        FreeLine().text("is extremely large: ").real(cv).write();
      }
      FreeLine().text("Very small R or L or very large C values").write();
      FreeLine().text("can result in numerical instability due to").write();
      FreeLine().text("computer precision.").write();
      FreeLine().text("We suggest converting this to an ideal branch!").write();
      rule();
    }
    if (std::fabs(Z) <= 1e-20 && !sw && !is_true(b.IDEALBR(br, ss))) {
      b.IDEALBR(br, ss) = kTrue;
      g_nodes.IdealSubsystem(ss) = kTrue;
      if (!ideal_source) {
        rule();
        FreeLine().text("Branch ").integer(br).text(" in SS ").integer(ss).write();
        FreeLine().text("has been converted to an ideal branch").write();
        FreeLine().text("because RLC values are out of range!").write();
        rule();
      }
    }
    if (sw) {
      // The list grows with its count, so its places hold the switches' branch numbers in the
      // order of reading.
      const int32 n = g_branch.SwitchCount(ss) + 1;
      g_branch.SwitchCount(ss) = n;
      g_branch.SwitchList(n, ss) = br;
    }
    g_solve.SwFraction(br, ss) = 1.5;
    b.THISBR(br, ss) = 0;
    g_solve.IORV(br, ss) = 0;
    b.FLIPIDLBR(br, ss) = kFalse;
    if (is_true(b.IDEALBR(br, ss))) {
      // An ideal branch has no finite conductance, so its companion terms are zero and only the
      // source values iv and ev are kept.
      for (RtArray<f64>* a : {&b.GEQ, &b.GEQD, &b.SwGOn, &b.SwGOff, &b.CCBR}) (*a)(br, ss) = 0.0;
      for (SlotColumn* a : {&b.RLG, &b.RCG, &b.RCL, &b.RSC, &b.RSL, &b.CCL, &b.CCLD, &b.CCC, &b.CCCD, &b.V12L, &b.V20L})
        (*a)(br, ss) = 0.0;
      b.CBR(br, ss) = iv;
      b.EBR(br, ss) = b.SwEOn(br, ss) = b.SwEOff(br, ss) = b.EBRD(br, ss) = ev;
    } else {
      b.GEQ(br, ss) = b.GEQD(br, ss) = b.SwGOn(br, ss) = b.SwGOff(br, ss) = G;
      // RLG and RCG are the shares of the branch voltage across L and C: RL = 400, RC = 2.5 and Rw
      // = 97.5 make Z = 500, so RLG = 0.8 and RCG = 0.005. Without L and C all five factors are 0.
      b.RLG(br, ss) = RL * G;
      b.RCG(br, ss) = RC * G;
      b.RCL(br, ss) = RL * RC * G;
      b.RSC(br, ss) = RL * (RC + Rw) * G;
      b.RSL(br, ss) = RC * (RL + Rw) * G;
      b.CCL(br, ss) = b.CCLD(br, ss) = b.CCC(br, ss) = b.CCCD(br, ss) = 0.0;
      b.CBR(br, ss) = iv;
      b.CCBR(br, ss) = 0.0;
      const f64 vb = BR_VOLTAGE(ss, br);
      // CCL and CCC were set to 0 just above, so both voltages start as plain shares of vb.
      b.V12L(br, ss) = b.RLG(br, ss) * vb - b.RSC(br, ss) * b.CCL(br, ss) + b.RCL(br, ss) * b.CCC(br, ss);
      b.V20L(br, ss) = b.RCG(br, ss) * vb + b.RCL(br, ss) * b.CCL(br, ss) - b.RSL(br, ss) * b.CCC(br, ss);
      b.EBR(br, ss) = b.SwEOn(br, ss) = b.SwEOff(br, ss) = b.EBRD(br, ss) = ev;
      if (!sw) {
        // The diagonal gathers conductance to ground, and an off-diagonal place the positive
        // conductance between two nodes, so parallel branches add up. This is not the nodal
        // admittance matrix, whose off-diagonal terms are negative. The mirrored place is a copy,
        // not a second sum.
        if (k != 0) {
          gm(k, k) += G;
        } else {
          gm(m2, m1) += G;
          gm(m1, m2) = gm(m2, m1);
        }
      }
    }
    RDCMNT();
  }
}

// ------------------------------------------------- modified nodal analysis ---

void KORVA_MANA(int32& map_base) {
  const char* R = "KORVA_MANA";
  RDCMNT();
  // A group is a count line followed by one line per node pair. It takes the next ManaRecords
  // entry, and its ungrounded nodes must all lie in one subsystem.
  while (key_is(key(), "MANA:")) {
    const int32 k = g_mna.NumManaRecords + 1;
    if (k > ND(72)) fail_value(R, 1, "More MANA: groups than NMANA allows: ", k);
    g_mna.NumManaRecords = k;
    ManaRecord& rec = g_mna.ManaRecords(k);
    int32 count = 0;
    {
      Reader r(R, 1, "Error while reading MNA data");
      count = r.get<int32>();
    }
    if (count > 5) fail_value(R, 1, "Too many node pairs in a MANA: group (at most 5): ", count);
    rec.PairCount = count;
    int32 ss = 0;
    for (int32 j = 1; j <= count; ++j) {
      int32 p1 = 0, p2 = 0;
      {
        Reader r(R, 1, "Error while reading MNA data");
        p1 = r.get<int32>();
        p2 = r.get<int32>();
      }
      int32 m1 = 0, m2 = 0;
      KORVA_NODE(map_base, p1, m1);
      KORVA_NODE(map_base, p2, m2);
      // Pair j fills places 2j - 1 and 2j, so pair 3 goes to 5 and 6.
      rec.node(2 * j - 1) = m1;
      rec.node(2 * j) = m2;
      // The first pair settles the group's subsystem from an end that is not ground, so it may not
      // be grounded at both ends; later pairs may.
      if (j == 1) {
        if (p1 != 0)
          ss = SSNUM(map_base, p1);
        else if (p2 != 0)
          ss = SSNUM(map_base, p2);
        else
          fail(R, 1, "SS for the Branch Nodes are not defined.");
      }
      for (int32* p : {&p2, &p1}) {
        if (*p == 0) continue;
        const int32 other = SSNUM(map_base, *p);
        if (other != ss) {
          FreeLine().text("Branch Nodes are in different SS:").integer(ss).text(":").integer(other).write();
          ABNORMAL_END(R, 1);
        }
      }
    }
    rec.Subsystem = ss;
    RDCMNT();
  }
}

// ------------------------------------------------- storage and control map ---

void RDSTOX() {
  const char* R = "RDSTOX";
  CaseGroup& c = g_case;
  // The four kinds may come in any order. Each line is an index and a value, the key decides the
  // value's type, and any other key ends the loop and is left for the caller.
  for (;;) {
    RDCMNT();
    const bool l = key_is(key(), "STOL:"), i = key_is(key(), "STOI:"), f = key_is(key(), "STOF:"),
               x = key_is(key(), "STOC:");
    if (!l && !i && !f && !x) return;
    Reader r(R, 1, "Error while reading data");
    const int32 index = r.get<int32>();
    if (l) {
      const bool v = r.get<bool>();
      if (index < 1 || index > ND(23)) fail(R, 0, "STOL Dimension out of bounds in MAP file");
      c.STOL(index) = to_logical(v);
    } else if (i) {
      const int32 v = r.get<int32>();
      if (index < 1 || index > ND(24)) fail(R, 0, "STOI Dimension out of bounds in MAP file");
      c.STOI(index) = v;
    } else if (f) {
      const f64 v = r.get<f64>();
      if (index < 1 || index > ND(25)) fail(R, 0, "STOF Dimension out of bounds in MAP file");
      c.STOF(index) = v;
    } else {
      const c64 v = r.get<c64>();
      if (index < 1 || index > ND(26)) fail(R, 0, "STOC Dimension out of bounds in MAP file");
      c.STOC(index) = v;
    }
  }
}

void RDCXMAPPING() {
  const char* R = "RDCXMAPPING";
  CaseGroup& c = g_case;
  // Counts the CXMAP entries stored in this call, so that several CXMAP: lists join up: after a
  // list of 3 the next starts at CXMAP(4).
  int32 k = 0;
  for (;;) {
    RDCMNT();
    if (key_is(key(), "CX:")) {
      Reader r(R, 1, "Error while reading data");
      const int32 index = r.get<int32>();
      // The range test that follows is written as a negation because comparisons with NaN are
      // false: NaN is refused too.
      const f64 v = r.get<f64>();
      // A control value beyond the output limit is no quantity a control
      // can take: refused as a value that is not a finite number is.
      if (!(std::fabs(v) < 1e99)) fail(R, 1, "Error while reading data: a CX value must lie within +-1e99");
      if (index < 1 || index > ND(16)) fail(R, 0, "CX Dimension out of bounds in MAP file");
      c.CX(index) = v;
    } else if (key_is(key(), "CXMAP:")) {
      int32 n = 0;
      {
        Reader r(R, 1, "Error while reading data");
        n = r.get<int32>();
      }
      // Compared with the room still left, which avoids the overflow that k + n could bring.
      if (n < 1 || n > ND(17) - k) fail(R, 0, "CXMAP Dimension out of bounds in MAP file");
      // The reader of the count has already finished its record. Going back one record lets a new
      // reader take the count again, which is dropped, and then the entries behind it.
      textio::backspace_unit(g_datafile.DataUnit);
      Reader r(R, 1, "Error while reading data");
      r.get<int32>();
      for (int32 j = 1; j <= n; ++j) c.CXMAP(k + j) = r.get<int32>();
      k += n;
    } else {
      return;
    }
  }
}

}  // namespace korva
