// Small text helpers of the line readers: records, column fields and the
// keywords of line entries.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::lines {

// Width of the records the line readers take as text.
inline constexpr int kLineRecord = 200;

// Columns a..b (1-based) of a record, blank-padded.
inline std::string cols(const std::string& rec, int a, int b) {
  std::string s(static_cast<std::size_t>(b - a + 1), ' ');
  for (int k = a; k <= b; ++k)
    if (static_cast<std::size_t>(k) <= rec.size()) s[static_cast<std::size_t>(k - a)] = rec[static_cast<std::size_t>(k - 1)];
  return s;
}

// Whether the record begins with the given text.
inline bool begins(const std::string& rec, std::string_view key) { return rec.compare(0, key.size(), key) == 0; }

inline std::string trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

inline std::string trim_both(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return trim_right(s.substr(a));
}

// The option records that may follow a model record.
inline bool is_noint(const std::string& rec) {
  return begins(rec, "NOINT") || begins(rec, "noint") || begins(rec, "NoInt") || begins(rec, "Noint");
}
inline bool is_inflength(const std::string& rec) {
  return begins(rec, "INFLENGTH") || begins(rec, "inflength") || begins(rec, "InfLength") ||
         begins(rec, "Inflength");
}

// The model group that a model record selects: 0 Bergeron, 1 FRE-DEP,
// 2 FRE-PHASE, 3 MFDTD.
inline int32 model_group(const std::string& rec) {
  if (begins(rec, "FRE-DEP") || begins(rec, "Fre-Dep") || begins(rec, "fre-dep")) return 1;
  if (begins(rec, "FRE-PHASE") || begins(rec, "Fre-Phase") || begins(rec, "fre-phase")) return 2;
  if (begins(rec, "MFDTD") || begins(rec, "mfdtd")) return 3;
  return 0;
}

// Whether a 72-character key field holds one of the two line-section keys.
bool line_section_key();

}  // namespace korva::lines
