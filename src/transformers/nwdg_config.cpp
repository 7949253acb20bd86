// N-winding transformers from a winding data file: one, two or three
// identical units (the single-phase units of a bank) from rated values and
// a file holding the pair leakages in per unit (type 1, an ideal
// transformer built by TF_MATBUILD) or the inductance matrix in henry
// (type 2), then a resistance flag and, when it is not 0, the winding
// resistances (per unit for type 1, ohm for type 2).
//
// Every value of the file stands first on a record of its own; comment
// lines may precede the matrix block and the resistance flag. The file is
// opened on top of the data-file stack, so the call may come while a module
// data file is open: DataFileName, DataSectionKey and DataUnit are as
// before afterwards (also when the file cannot be read: it is closed before
// the run ends).
#include <cmath>
#include <string>
#include <vector>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

using textio::IoResult;

const char* kName = "N_WDG_TF_CFG";

void error_line(std::string_view text, int32 lines = 1) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, lines, text);
}

// The reading of the winding data file: one value per record.
class WindingFile {
 public:
  WindingFile(std::string name, std::string saved_name, std::string saved_key)
      : name_(std::move(name)), saved_name_(std::move(saved_name)), saved_key_(std::move(saved_key)) {}

  template <typename T>
  void read(T& v) {
    textio::ListReader r(g_datafile.DataUnit);
    IoResult res = r.read(v);
    if (res == IoResult::Ok) res = r.finish();
    if (res != IoResult::Ok) fail();
  }
  // Closes the file and restores the reading state.
  void close() {
    CLOSEFILE();
    g_datafile.DataFileName = saved_name_;
    g_datafile.DataSectionKey = saved_key_;
  }

 private:
  [[noreturn]] void fail() {
    error_line("Unexpected error in reading file ", 2);
    error_line(name_, -1);
    close();
    ABNORMAL_END(kName, 0);
  }
  std::string name_, saved_name_, saved_key_;
};

}  // namespace

void N_WDG_TF_CFG(int32 trfA, int32 trfB, int32 trfC, int32 type, int32 nw, f64 f, f64 S, const f64* V,
                  std::string_view fname) {
  // 2. Checks of the arguments.
  bool failed = false;
  auto check = [&](bool bad, std::string_view text) {
    if (!bad) return;
    error_line(text);
    failed = true;
  };
  if (type == 1) {
    check(nw < 2, "Number of windings should be more than 1");
    check(S < 1e-6, "Unrealistically low rated MVA specified");
    f64 vmin = 1e300;
    for (int32 k = 0; k < nw; ++k) vmin = std::fmin(vmin, V[k]);
    check(nw >= 1 && vmin < 1e-6, "Unrealistically low rated voltage specified in the input vector");
    check(f < 1e-6, "Unrealistically low rated frequency specified");
  } else if (type == 2) {
    check(nw < 2, "Number of windings should be more than 1");
  } else {
    check(true, "Unexpected transformer type");
    check(nw < 2, "Number of windings should be more than 1");
  }
  // The winding table holds ND3 windings; the units must be declared with
  // nw windings; a longer name than 72 characters would open another file.
  check(nw > g_dims.ND3(), "Number of windings exceeds the transformer dimension (WINDINGS)");
  for (int32 t : {trfA, trfB, trfC}) {
    if (t == 0 && t != trfA) continue;
    if (t < 1 || t > g_map.NumTransformers)
      check(true, "Transformer number not declared in the map file");
    else
      check(g_nodes.TrfWindingCount(t) != nw, "Winding count differs from the map file's transformer");
  }
  std::string_view name = fname;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  check(name.empty(), "No winding data file named");
  check(name.size() > static_cast<std::size_t>(kRecordWidth), "Winding data file name longer than 72 characters");
  if (failed) ABNORMAL_END(kName, 0);

  // 3. Open the file on top of the stack.
  DataFileState& d = g_datafile;
  WindingFile file(std::string(name), d.DataFileName, d.DataSectionKey);
  d.DataFileName = text72(name);
  OPENFILE();
  RDCMNT();

  const auto n = static_cast<std::size_t>(nw);
  std::vector<f64> M(n * n, 0.0), G(n * n, 0.0), X(n * (n - 1) / 2, 0.0), R(n, 0.0);
  auto m = [&](int32 i, int32 j) -> f64& { return M[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n]; };
  // 4. The matrix block.
  if (type == 1) {
    for (int32 i = 1; i < nw; ++i)
      for (int32 j = i + 1; j <= nw; ++j) file.read(m(i, j));
    // Packed by columns of the upper triangle: X12, X13, X23, X14, ...
    std::size_t p = 0;
    for (int32 j = 2; j <= nw; ++j)
      for (int32 i = 1; i < j; ++i) X[p++] = m(i, j);
  } else {
    for (int32 i = 1; i <= nw; ++i) {
      for (int32 k = 1; k < i; ++k) {
        file.read(m(i, k));
        m(k, i) = m(i, k);
      }
      file.read(m(i, i));
    }
  }
  RDCMNT();
  // 5. Resistances.
  int32 flag = 0;
  file.read(flag);
  if (flag != 0)
    for (std::size_t k = 0; k < n; ++k) file.read(R[k]);
  // 6. Close and restore.
  file.close();

  // 7., 8. The table.
  RtArray<f64>& T = g_stor.TrfDataTable;
  T.fill(0.0);
  if (type == 1) TF_MATBUILD(nw, f, S, X.data(), V, G.data(), nw);
  for (int32 j = 1; j <= nw; ++j) {
    const auto jj = static_cast<std::size_t>(j - 1);
    for (int32 i = 1; i <= j; ++i) {
      const std::size_t o = static_cast<std::size_t>(i - 1) + jj * n;
      T(2 * i, j) = type == 1 ? G[o] : M[o];
    }
    T(2 * j - 1, j) = type == 1 ? R[jj] * (1.0 / S) * V[jj] * V[jj] : R[jj];
  }
  // 9. The units.
  check_declared_form(kName, trfA, type);
  if (trfB != 0) check_declared_form(kName, trfB, type);
  if (trfC != 0) check_declared_form(kName, trfC, type);
  TRANSFORMER(trfA, type);
  if (trfB != 0) TRANSFORMER(trfB, type);
  if (trfC != 0) TRANSFORMER(trfC, type);
}

}  // namespace korva
