// Helpers of the parameter-set tests: a bare instance block filled with a
// marker byte, a set applied to it, and the log lines it wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "controllers/qtx/parameter_sets/parameter_sets.hpp"

namespace qtx_parset_test {

using namespace korva;

inline constexpr std::size_t kBlockBytes = 53728;
inline constexpr unsigned char kFill = 0xA5;

struct Applied {
  std::vector<unsigned char> block;
  std::string log;                 // everything written to the stream
  std::vector<std::string> lines;  // the log cut at line feeds, without them
  std::vector<std::string> texts;  // value text of each line (after "key ")
};

// Applies catalogue entry `index` to a block filled with `fill`, logging into memory.
inline Applied ApplySet(int index, unsigned char fill = kFill) {
  Applied a;
  a.block.assign(kBlockBytes, fill);
  QTX_StoreParSet(kQtxParSets[index], a.block.data(), [&a](std::string_view line) { a.log.append(line); });
  std::size_t pos = 0;
  while (pos < a.log.size()) {
    std::size_t nl = a.log.find('\n', pos);
    if (nl == std::string::npos) nl = a.log.size();
    a.lines.push_back(a.log.substr(pos, nl - pos));
    pos = nl + 1;
  }
  for (const std::string& l : a.lines) {
    const std::size_t sp = l.find(' ');
    a.texts.push_back(sp == std::string::npos ? std::string() : l.substr(sp + 1));
  }
  return a;
}

// Catalogue index of a set given by its two-digit name or "zero".
inline int SetIndex(std::string_view name) {
  for (int i = 0; i < kQtxParSetCount; ++i)
    if (kQtxParSets[i].name == name) return i;
  return -1;
}

// Number of settings whose log text differs between two applied sets.
inline int Distance(const Applied& a, const Applied& b) {
  int n = 0;
  for (std::size_t k = 0; k < a.texts.size() && k < b.texts.size(); ++k) n += a.texts[k] != b.texts[k];
  return n;
}

inline int Width(QtxParType t) { return t == QtxParType::U16 ? 2 : 4; }

inline float ReadF32(const std::vector<unsigned char>& b, std::size_t off) {
  float v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}
inline std::int32_t ReadI32(const std::vector<unsigned char>& b, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}
inline std::uint16_t ReadU16(const std::vector<unsigned char>& b, std::size_t off) {
  std::uint16_t v;
  std::memcpy(&v, b.data() + off, 2);
  return v;
}

}  // namespace qtx_parset_test
