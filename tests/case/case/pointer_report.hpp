// The running pointers and transfer-table rows of a test case's first step
// on the console, for the tests that hold a module's footprint to its
// description: after each pass one line a pointer ("first step dynamics
// NSTOF 936"), after the output pass the rows the dynamics pass wrote
// ("transfer row 3: 0 0 186 0").
#pragma once

#include <string>
#include <utility>

#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace korva::casetest {

inline void report_first_step(const char* pass) {
  if (!g_run.FirstStep) return;
  const StoragePointers& P = g_ptrs;
  const std::pair<const char*, int32> values[] = {
      {"NTXFR", P.NTXFR}, {"calls", P.CaseCallCount}, {"NSTOF", P.NSTOF}, {"NSTOI", P.NSTOI},
      {"NSTOL", P.NSTOL}, {"NPGB", P.NPGB},           {"NEXC", P.NEXC},   {"NSTORF", P.NSTORF},
      {"NSTORI", P.NSTORI}, {"NSTORL", P.NSTORL},     {"NRTCF", P.NRTCF}, {"NNODE", P.NNODE},
      {"NSUBS", P.NSUBS}};
  for (const auto& [name, v] : values)
    textio::FreeLine().text(std::string("first step ") + pass + " " + name + " " + std::to_string(v)).write();
  if (std::string(pass) != "output") return;
  for (int32 r = 1; r <= P.NTXFR; ++r) {
    std::string row = "transfer row " + std::to_string(r) + ":";
    for (int32 c = 1; c <= 4; ++c) row += " " + std::to_string(g_case.TXFRTable(r, c));
    textio::FreeLine().text(row).write();
  }
}

}  // namespace korva::casetest
