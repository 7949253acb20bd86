/*
 * Reads bracketed tables and a pole-residue matrix model from text, and ends the run through
 * ABNORMAL_END on malformed input. READXY and READMATX share one path: open_block tests for the
 * opening bracket, each entry needs a further bracket of its own before its numbers are read from
 * g_datafile.DataUnit, and close_block tests for the end. Those tests look only at the shared
 * g_datafile.DataSectionKey, so RDCMNT or GOTONEXTKEY has to run before each of them. RDRATMODEL
 * works on its own file and unit, reads it front to back in a fixed order and then evaluates the
 * model at s.
 */
#include "input/brace_blocks.hpp"

#include <vector>

#include "input/data_files.hpp"
#include "run/abort_report.hpp"
#include "run/record_reader.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

void open_block(const char* routine) {
  RDCMNT();
  if (!key_is(g_datafile.DataSectionKey, "{")) {
    FreeLine().text("Model data is missing begin bracket, {").write();
    ABNORMAL_END(routine, 1);
  }
}

// found counts complete entries, so callers pass i - 1: with n = 5 and the third bracket missing,
// the message gives 5 and 2.
[[noreturn]] void short_block(const char* routine, int32 n, int32 found, const char* what) {
  FreeLine().text("Unexpected end of data encountered by READXY").write();
  FreeLine().text("Expecting ").integer(n).text(what).integer(found).write();
  ABNORMAL_END(routine, 1);
}

[[noreturn]] void entry_failure(const char* routine, IoResult res) {
  FreeLine().text(res == IoResult::End ? "Unexpected End_Of_File" : "Error while reading data").write();
  ABNORMAL_END(routine, 1);
}

// Passes over the rest of the block and checks its closing bracket.
void close_block(const char* routine) {
  DataFileState& d = g_datafile;
  GOTONEXTKEY();
  if (!key_is(d.DataSectionKey, "}")) {
    FreeLine().text("Model data is missing end bracket, }").write();
    ABNORMAL_END(routine, 1);
  }
}

}  // namespace

void READXY(int32 n, f64* x, f64* y) {
  open_block("READXY");
  for (int32 i = 1; i <= n; ++i) {
    RDCMNT();
    if (!key_is(g_datafile.DataSectionKey, "{")) short_block("READXY", n, i - 1, " pairs but found only ");
    y[i - 1] = 0.0;
    textio::ListReader r(g_datafile.DataUnit);
    IoResult res = r.read(x[i - 1]);
    if (res == IoResult::Ok) res = r.read(y[i - 1]);
    r.finish();
    if (res != IoResult::Ok) entry_failure("READXY", res);
  }
  close_block("READXY");
}

// Columns lie kMatxRows apart in a, however small n is: row 2, column 3 goes to a[1 + 100 * 2] =
// a[201].
void READMATX(int32 n, int32 m, f64* a) {
  open_block("READMATX");
  // A row 101 of column 1 would land on index 100, which is row 1 of column 2.
  if (n > kMatxRows) {
    FreeLine().text("READMATX: ").integer(n).text(" rows requested; at most ").integer(kMatxRows)
        .text(" rows can be read").write();
    ABNORMAL_END("READMATX", 1);
  }
  for (int32 i = 1; i <= n; ++i) {
    RDCMNT();
    if (!key_is(g_datafile.DataSectionKey, "{")) short_block("READMATX", n, i - 1, " rows but found only ");
    for (int32 j = 1; j <= m; ++j) a[(i - 1) + kMatxRows * (j - 1)] = 0.0;
    textio::ListReader r(g_datafile.DataUnit);
    for (int32 j = 1; j <= m; ++j) {
      const IoResult res = r.read(a[(i - 1) + kMatxRows * (j - 1)]);
      if (res != IoResult::Ok) entry_failure("READMATX", res);
    }
    r.finish();
  }
  close_block("READMATX");
}

// Returns quietly at the first failed read, so a file that ends early shows up only at the
// caller's next read.
void SKIPRECS(int32 unit, int32 k) {
  for (int32 i = 0; i < k; ++i) {
    std::string rec;
    if (textio::read_record(unit, rec) != IoResult::Ok) return;
  }
}

void RDRATMODEL(const std::string& name, RtArray<std::complex<f64>>& y, std::complex<f64> s, int32 n) {
  constexpr int kUnit = 300;
  const std::string path(textio::rtrim(name));
  auto fail = [&](const char* what) {
    textio::close_unit(kUnit);
    FreeLine().text("RDRATMODEL: ").text(what).text(" in file ").text(path).write();
    ABNORMAL_END("RDRATMODEL", 0);
  };
  if (!textio::open_unit(kUnit, path, textio::OpenStatus::Old)) {
    FreeLine().text("RDRATMODEL: cannot open file ").text(path).write();
    ABNORMAL_END("RDRATMODEL", 0);
  }
  SKIPRECS(kUnit, 4);
  auto read_value = [&](auto& v) {
    textio::ListReader r(kUnit);
    if (r.read(v) != IoResult::Ok) fail("unreadable or missing value");
    r.finish();
  };
  const int32 nn = n > 0 ? n : 0;
  std::vector<std::complex<f64>> poles;
  std::vector<std::complex<f64>> res;  // (r, c, j) at r + n (c + n j)
  int32 q1 = 0;
  for (int32 c = 0; c < nn; ++c) {
    int32 q = 0;
    read_value(q);
    // Tested before the casts to size_t, which would turn a negative count into a huge size.
    if (q < 0) fail("negative pole count");
    if (c == 0) {
      q1 = q;
      poles.assign(static_cast<std::size_t>(q1), {});
      res.assign(static_cast<std::size_t>(nn) * static_cast<std::size_t>(nn) * static_cast<std::size_t>(q1), {});
    } else if (q != q1) {
      // Residues beyond the first column's pole count would not fit.
      fail("pole counts differ between columns");
    }
    for (int32 j = 0; j < q; ++j) {
      f64 re = 0.0, im = 0.0;
      if (c == 0) {
        read_value(re);
        read_value(im);
        poles[static_cast<std::size_t>(j)] = {re, im};
      } else {
        // Stands for the two read_value calls of the first column; the poles of later columns are
        // passed over uncompared, and the first column's serve them all.
        SKIPRECS(kUnit, 2);
      }
      for (int32 r = 0; r < nn; ++r) {
        read_value(re);
        read_value(im);
        res[static_cast<std::size_t>(r + nn * (c + nn * j))] = {re, im};
      }
    }
  }
  std::vector<f64> rmat(static_cast<std::size_t>(nn) * static_cast<std::size_t>(nn), 0.0);
  for (int32 r = 0; r < nn; ++r)
    for (int32 c = 0; c < nn; ++c) read_value(rmat[static_cast<std::size_t>(r + nn * c)]);
  textio::close_unit(kUnit);
  y.allocate(nn, nn);
  for (int32 r = 0; r < nn; ++r)
    for (int32 c = 0; c < nn; ++c) {
      // Constant term plus the sum of residue / (s - pole): constant 1, residue 4, pole -2 and s =
      // 2 give 1 + 4 / 4 = 2.
      std::complex<f64> v = rmat[static_cast<std::size_t>(r + nn * c)];
      for (int32 j = 0; j < q1; ++j)
        v += res[static_cast<std::size_t>(r + nn * (c + nn * j))] / (s - poles[static_cast<std::size_t>(j)]);
      y(r + 1, c + 1) = v;
    }
}

}  // namespace korva
