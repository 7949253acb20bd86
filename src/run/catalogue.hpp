// The message catalogue: numbered fixed texts with placeholders.
//
// A message is named by group and number (code = group x 1000 + number). On a
// run without link the expanded text is printed on the console; on a linked
// run only a few codes are sent to the design environment (link message 5)
// and the rest are dropped. Data-error messages 2/0 and 2/10 and above end
// the run through the abort point with status 2000 + number.
//
// A placeholder is "[", an optional position digit 1 to 9 (printing only),
// a type letter I, R or S, an optional size and a %-format, then "]". Two "["
// in a row stand for one "[".
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

// The table: entry 0 the catalogue's name list, entries 1 to G one list per
// group (element 0 the group's name, then the templates of messages 1 to k,
// then null), then null.
extern const char* const* const MsgCatalogueTable[];

// The index over the table.
class MessageCatalogue {
 public:
  explicit MessageCatalogue(const char* const* const* table);
  MessageCatalogue(const MessageCatalogue&) = delete;
  MessageCatalogue& operator=(const MessageCatalogue&) = delete;

  // The template of a message, or null when the catalogue has none.
  const char* Lookup(int32 group, int32 number) const;
  int32 group_count() const { return group_count_; }
  int32 message_count(int32 group) const;

 private:
  const char* const* const* table_;
  int32 group_count_ = 0;
  std::vector<int32> counts_;  // counts_[g - 1] for group g
};

// The index in use; built by the program start before the link is made and
// destroyed after it. While it is null the catalogue uses an index of its own.
inline MessageCatalogue* MessageCatalogueIndex = nullptr;

// One argument of a catalogue message: an integer (32- or 16-bit), a real
// (64- or 32-bit) or a text.
struct CatArg {
  enum Kind { Int, Int16, Real, Real32, Text } kind;
  long long i = 0;
  double r = 0.0;
  std::string_view s;
  CatArg(int32 v) : kind(Int), i(v) {}
  CatArg(int16 v) : kind(Int16), i(v) {}
  CatArg(f64 v) : kind(Real), r(v) {}
  CatArg(f32 v) : kind(Real32), r(v) {}
  CatArg(std::string_view v) : kind(Text), s(v) {}
  CatArg(const char* v) : kind(Text), s(v) {}
  CatArg(const std::string& v) : kind(Text), s(v) {}
};

// An argument list that is consumed as the placeholders take arguments.
class CatArgList {
 public:
  CatArgList() = default;
  explicit CatArgList(std::span<const CatArg> args) : args_(args) {}
  bool empty() const { return next_ >= args_.size(); }
  const CatArg& take() { return args_[next_++]; }

 private:
  std::span<const CatArg> args_;
  std::size_t next_ = 0;
};

// The entry for the solver. When number is 0 the first argument is the
// message's template itself and the placeholder arguments follow it.
void catalogue_message(int32 group, int32 number, std::initializer_list<CatArg> args = {});
void catalogue_message_args(int32 group, int32 number, std::span<const CatArg> args);

// The steps of catalogue_message (templ is null when the table gives it).
void catalogue_dispatch(int32 group, int32 number, const char* templ, CatArgList& args);
void catalogue_output(int32 group, int32 number, CatArgList& args, const char* templ);
// Takes one argument per placeholder of the template into the list.
void catalogue_collect_args(CatArgList& args, std::string_view templ, int32& count,
                            std::vector<CatArg>& list);
// The expanded text of a template, as printed.
std::string catalogue_expand(std::string_view templ, const std::vector<CatArg>& list);
void catalogue_print(std::string_view templ, int32 count, const std::vector<CatArg>& list);
std::string catalogue_format_arg(const CatArg& arg, std::string_view placeholder);
void catalogue_send(int32 group, int32 number, std::string_view templ, int32 count,
                    const std::vector<CatArg>& list);
void catalogue_send_args(std::string_view templ, int32 count, const std::vector<CatArg>& list);
void catalogue_send_arg(const CatArg& arg, std::string_view placeholder);

// The codes that go to the design environment on a linked run.
bool catalogue_code_is_sent(int32 code);

}  // namespace korva
