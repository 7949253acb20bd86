// The list of numbered messages, used by numbered_messages.cpp.
//
// Each line is written as it stands, with fields in braces:
//   {I1:w} {I1:w.m}   I1 (also I2, I3) as an integer in w columns, at least m digits
//   {N1:w} {N1:w.m}   NINT(R1) likewise
//   {R1:Fw.d}         R1 (also R2) in fixed point
//   {R1:Gw.d}         R1 (also R2) with d significant digits
//   {T:w}             the first w characters of TEXT
//   {Dn:w}            the available size ND(n) in w columns
// A line that is only "@H", "@O", "@D", "@L" or "@B" stands for a shared
// block: the data-error header, the offending-line block, the dimension
// report, the dimension report with its "DIMENSIONING EXCEEDED" lead, and the
// start banner. An empty line is a blank line.
#pragma once

#include <string_view>
#include <vector>

#include "run/numbered_messages.hpp"

namespace korva::numbered {

using End = NumberedEnding;

struct Entry {
  int n;
  End ending;
  std::vector<std::string_view> lines;
};

extern const std::vector<Entry> kMessages;
extern const std::vector<std::string_view> kDimensionReport;
extern const std::vector<std::string_view> kBanner;

}  // namespace korva::numbered
