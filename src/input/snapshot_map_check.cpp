// The snapshot against the map file it names (MAP_UPDATE:): a snapshot runs
// on with its own network and controls, so one taken with another map (a
// page moved to other nodes, another subsystem size, a branch added to a
// page) would go on as that network without a word. The map file's
// subsystem sizes, local subsystems, page node maps and the branch count
// of each subsystem (from the BRANCHES: sections of its pages) must be the
// snapshot's: else the run ends naming what differs. The snapshot holds no
// page file names, so pages are compared by their node maps in map order.
// The map's control values (CX:) that differ from the snapshot's are named
// in a warning: the snapshot's values are the run's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "input/snapshot_files.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

// One section of the map file: its key, the second word of its key line
// (the page file of a MAP: record) and the numbers of its data lines; a
// BRANCHES: section also keeps its data lines whole.
struct MapSection {
  std::string key;
  std::string name;
  std::vector<f64> values;
  std::vector<std::string> lines;
};

bool comment_line(const std::string& line) {
  const std::string_view w = first_word_view(line);
  return line.empty() || line[0] == 'C' || line[0] == 'c' || w[0] == '!' || w[0] == '/' || w[0] == ' ';
}

// The sections of the map file up to its channel list (which holds names,
// not numbers) or its end. False when the file cannot be read.
bool read_sections(const std::string& file, std::vector<MapSection>& out) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view w = first_word_view(line);
    if (textio::text_equal(w, "PGBList:") || textio::text_equal(w, "ENDCASE") || textio::text_equal(w, "ENDCASE:"))
      break;
    if (is_key_word(w) || textio::text_equal(w, "MAP:")) {
      MapSection s;
      s.key = std::string(w);
      s.name = std::string(textio::rtrim(SECONDWORD(line)));
      s.name.erase(0, s.name.find_first_not_of(' '));
      out.push_back(std::move(s));
      continue;
    }
    if (comment_line(line) || out.empty()) continue;
    if (textio::text_equal(out.back().key, "BRANCHES:") || textio::text_equal(out.back().key, "PARAMETERS:"))
      out.back().lines.push_back(line);
    // The numbers of the line, as far as they go (a text ends them).
    const char* p = line.c_str();
    for (;;) {
      while (*p == ' ' || *p == '\t' || *p == ',') ++p;
      if (*p == '\0' || *p == '!') break;
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      out.back().values.push_back(v);
      p = end;
    }
  }
  return true;
}

std::string num(f64 v) {
  std::string t = textio::fmt_G(v, 24, 16);
  t.erase(0, t.find_first_not_of(' '));
  t = std::string(textio::rtrim(t));
  // "0.40000000000000" reads as 0.4.
  if (t.find('.') != std::string::npos && t.find('E') == std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

int32 at(const std::vector<f64>& v, std::size_t k) { return k < v.size() ? static_cast<int32>(v[k]) : 0; }

// The subsystem of a page's local node as the branch reader finds it: the
// page's own subsystem, or for a page that names one per node the entry of
// its subsystem record; 0 for ground or a node the page does not have.
int32 page_node_subsystem(const MapSection& page, int32 node) {
  if (node == 0) return 0;
  const int32 ss = at(page.values, 0);
  const int32 n = at(page.values, 1);
  if (ss != 0 || n <= 0) return ss;
  // Node record (ss, n, n nodes), then the subsystem record (a, b, n numbers).
  if (node < 1 || node > n) return 0;
  return at(page.values, static_cast<std::size_t>(2 + n + 2 + node - 1));
}

// One branch record of a page: its subsystem counted, as the branch reader
// places it (the larger of its two nodes' subsystems).
void count_branch(const std::string& line, const MapSection& page, std::vector<int32>& count) {
  const char* p = line.c_str();
  char* end = nullptr;
  const long p1 = std::strtol(p, &end, 10);
  if (end == p) return;
  p = end;
  while (*p == ' ' || *p == '\t' || *p == ',') ++p;
  const long p2 = std::strtol(p, &end, 10);
  if (end == p) return;
  const int32 ss = std::max(page_node_subsystem(page, static_cast<int32>(p1)),
                            page_node_subsystem(page, static_cast<int32>(p2)));
  if (ss >= 1 && static_cast<std::size_t>(ss) < count.size()) ++count[static_cast<std::size_t>(ss)];
}

// The branch records of a page file's BRANCHES: sections, up to its
// ENDPAGE, by subsystem. False when the file cannot be read. A section ends
// at the next key line, as the reader's does (an INCLUDE or ENDFILE line
// among them too).
bool count_page_branches(const MapSection& page, std::vector<int32>& count) {
  std::ifstream in(page.name);
  if (!in) return false;
  std::string line;
  bool branches = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view w = first_word_view(line);
    if (textio::text_equal(w, "ENDPAGE") || textio::text_equal(w, "ENDPAGE:") || textio::text_equal(w, "ENDCASE") ||
        textio::text_equal(w, "ENDCASE:"))
      break;
    if (is_key_word(w) || textio::text_equal(w, "INCLUDE") || w.substr(0, 7) == "ENDFILE") {
      branches = textio::text_equal(w, "BRANCHES:");
      continue;
    }
    if (comment_line(line) || !branches) continue;
    count_branch(line, page, count);
  }
  return true;
}

}  // namespace

void CHECK_SNAPSHOT_MAP() {
  const std::string file(textio::rtrim(g_setup.FileNameTable[kSlotSnapMap]));
  std::vector<MapSection> sections;
  if (file.empty() || !read_sections(file, sections)) return;  // UPDATE_MAP has said so

  // Each difference in one or two console lines; the first eight named.
  std::vector<std::string> diffs;
  int32 named = 0;
  auto differ = [&](const std::string& first, const std::string& second = std::string()) {
    if (++named > 8) return;
    diffs.push_back(first);
    if (!second.empty()) diffs.push_back(second);
  };
  const int32 nss = g_ssmat.SubsysDim.allocated() ? g_ssmat.SubsysDim.extent(1) : 0;
  // The time step: the snapshot's network (its companion conductances) and
  // its stored histories hold the step it was taken with, and the run goes
  // on with that step, not the map file's (the last TIME_STEP line stands,
  // as in the map reader).
  {
    bool given = false;
    f64 map_delt = 0.0;
    for (const MapSection& s : sections) {
      if (!textio::text_equal(s.key, "PARAMETERS:")) continue;
      for (const std::string& l : s.lines) {
        if (!textio::text_equal(FIRSTWORD(l), "TIME_STEP")) continue;
        textio::ListReader r = textio::ListReader::from_text(AFTEREQUALS(l));
        f64 v = 0.0;
        if (r.read(v) != textio::IoResult::Ok) continue;
        map_delt = v;
        given = true;
      }
    }
    const f64 delt = g_run.DELT;
    if (given && !(std::fabs(map_delt - delt) <= 1e-9 * delt)) {
      char m[32], t[32];
      std::snprintf(m, sizeof m, "%.16g", map_delt);
      std::snprintf(t, sizeof t, "%.16g", delt);
      differ(std::string(" time step: ") + m + " s in the map file,", std::string("  ") + t + " s in the snapshot;");
    }
  }
  // Subsystem sizes.
  for (const MapSection& s : sections) {
    if (!textio::text_equal(s.key, "SUBSYSDIM:")) continue;
    const int32 m = at(s.values, 0);
    for (int32 i = 1; i <= m && i <= nss; ++i) {
      const int32 map_n = at(s.values, static_cast<std::size_t>(i));
      const int32 snap_n = g_ssmat.SubsysDim(i);
      if (map_n != snap_n)
        differ(" subsystem " + std::to_string(i) + ": " + std::to_string(map_n) + " nodes in the map file, " +
               std::to_string(snap_n) + " in the snapshot;");
    }
  }
  // Local subsystems.
  for (const MapSection& s : sections) {
    if (!textio::text_equal(s.key, "SUBS:")) continue;
    const int32 k = at(s.values, 0);
    const int32 n = g_case.SUBS.allocated() ? g_case.SUBS.extent(1) : 0;
    for (int32 i = 1; i <= k && i <= n; ++i) {
      const int32 map_s = at(s.values, static_cast<std::size_t>(i));
      if (map_s != g_case.SUBS(i))
        differ(" local subsystem " + std::to_string(i) + ": subsystem " + std::to_string(map_s) + " in the map file,",
               "  " + std::to_string(g_case.SUBS(i)) + " in the snapshot;");
    }
  }
  // Page node maps, laid out as the map reader lays them out: per page its
  // subsystem, a free entry and its nodes.
  {
    const int32 used = g_dims.NDUSED[21];
    const int32 extent = g_case.MAP.allocated() ? g_case.MAP.extent(1) : 0;
    int32 next = 0;  // the last entry taken
    int32 page = 0;
    for (const MapSection& s : sections) {
      if (!textio::text_equal(s.key, "MAP:")) continue;
      ++page;
      const int32 ss = at(s.values, 0);
      const int32 n = std::max(at(s.values, 1), 0);
      const int32 base = next + 2;
      const std::string name = "page " + std::to_string(page) + " (" + s.name + ")";
      if (base - 1 <= extent && base - 1 <= used && g_case.MAP(base - 1) != ss)
        differ(" " + name + ":", "  in subsystem " + std::to_string(ss) + " in the map file, " +
                                     std::to_string(g_case.MAP(base - 1)) + " in the snapshot;");
      for (int32 i = 1; i <= n; ++i) {
        const int32 e = base + i;
        if (e > extent || e > used) break;
        const int32 node = at(s.values, static_cast<std::size_t>(1 + i));
        if (node != g_case.MAP(e)) {
          differ(" " + name + ", its node " + std::to_string(i) + ":",
                 "  node " + std::to_string(node) + " in the map file, node " + std::to_string(g_case.MAP(e)) +
                     " in the snapshot;");
          break;
        }
      }
      next = base + n;
    }
    if (page > 0 && next > used)
      differ(" the map file's pages take " + std::to_string(next) + " node-map entries,",
             "  the snapshot holds " + std::to_string(used) + ";");
  }
  // Branch counts per subsystem: the branch records of every page (and of
  // the map file itself, on the page before them). A page file that cannot
  // be read leaves the counts unknown, and a map without pages gives no
  // network (as for the node maps above): then they are not compared.
  {
    const int32 nsub = std::min(g_map.NumSubsystems, g_solve.BranchCount.allocated() ? g_solve.BranchCount.extent(1) : 0);
    std::vector<int32> count(static_cast<std::size_t>(std::max(nsub, 0)) + 1, 0);
    bool known = std::any_of(sections.begin(), sections.end(),
                             [](const MapSection& s) { return textio::text_equal(s.key, "MAP:"); });
    const MapSection* last_page = nullptr;
    for (const MapSection& s : sections) {
      if (textio::text_equal(s.key, "MAP:")) {
        last_page = &s;
        if (known && !count_page_branches(s, count)) known = false;
      } else if (textio::text_equal(s.key, "BRANCHES:") && last_page != nullptr) {
        for (const std::string& l : s.lines) count_branch(l, *last_page, count);
      }
    }
    for (int32 i = 1; known && i <= nsub; ++i) {
      const int32 map_b = count[static_cast<std::size_t>(i)];
      const int32 snap_b = g_solve.BranchCount(i);
      if (map_b != snap_b)
        differ(" subsystem " + std::to_string(i) + ": " + std::to_string(map_b) + " branches in the map file's pages, " +
               std::to_string(snap_b) + " in the snapshot;");
    }
  }
  if (!diffs.empty()) {
    const std::string snap(textio::rtrim(g_setup.FileNameTable[kSlotStartFile]));
    const int32 lines = static_cast<int32>(diffs.size()) + 3;
    COMP_MESSAGE(0, 0, 2, lines, "KORVA: The network of snapshot file " + snap);
    COMP_MESSAGE(0, 0, 2, 0, " is not that of its map file " + file + ":");
    for (const std::string& d : diffs) COMP_MESSAGE(0, 0, 2, 0, d);
    COMP_MESSAGE(0, 0, 2, -1, "A snapshot goes on only with the network it was taken with.");
    ABNORMAL_END("READSNP", 0);
  }

  // Control values: the snapshot's are the run's.
  const int32 ncx = g_case.CX.allocated() ? std::min(g_case.CX.extent(1), g_dims.NDUSED[16]) : 0;
  std::vector<std::string> controls;
  for (const MapSection& s : sections) {
    if (!textio::text_equal(s.key, "CX:")) continue;
    // One pair (index, value) a line.
    for (std::size_t k = 0; k + 1 < s.values.size(); k += 2) {
      const int32 index = static_cast<int32>(s.values[k]);
      const f64 map_v = s.values[k + 1];
      if (index < 1 || index > ncx || map_v == g_case.CX(index)) continue;
      controls.push_back(" control " + std::to_string(index) + ": " + num(map_v) + " in the map file, " +
                         num(g_case.CX(index)) + " in the snapshot;");
    }
  }
  if (!controls.empty()) {
    const int32 lines = static_cast<int32>(controls.size()) + 3;
    COMP_WARNING(0, 0, lines, "Control values of the snapshot differ from its map file");
    COMP_WARNING(0, 0, 0, " " + file + ":");
    for (const std::string& c : controls) COMP_WARNING(0, 0, 0, c);
    COMP_WARNING(0, 0, -1, "The run goes on with the snapshot's values.");
  }
}

}  // namespace korva
