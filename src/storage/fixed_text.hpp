// Fixed-length, blank-padded texts as the solver stores them in its arrays
// (channel records, line names, host names).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace korva {

template <std::size_t N>
struct FixedText {
  char c[N];

  // Stores a value: a shorter one is padded with blanks, a longer one cut.
  void set(std::string_view v) {
    const std::size_t n = std::min(v.size(), N);
    std::copy_n(v.data(), n, c);
    std::fill(c + n, c + N, ' ');
  }
  void blank() { std::fill(c, c + N, ' '); }
  std::string_view view() const { return std::string_view(c, N); }
  // The value without its trailing blanks.
  std::string trimmed() const {
    std::size_t n = N;
    while (n > 0 && c[n - 1] == ' ') --n;
    return std::string(c, n);
  }
  static constexpr std::size_t size() { return N; }
};

using Text200 = FixedText<200>;
using Text72 = FixedText<72>;

// One output channel: the name (80 characters, "PGB" by default) followed by
// three texts of 40 characters each; 200 characters in all.
struct ChannelRecord {
  FixedText<80> name;
  FixedText<40> text1;
  FixedText<40> text2;
  FixedText<40> text3;

  // The default record: "PGB" and 197 blanks.
  void set_default() {
    name.set("PGB");
    text1.blank();
    text2.blank();
    text3.blank();
  }
};
static_assert(sizeof(ChannelRecord) == 200);

}  // namespace korva
