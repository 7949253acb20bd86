/*
 * Turns definition lines and numeric samples into records and streams of a record file, calling
 * the library through function slots held in its handles. Create opens the file, and Initialise
 * sets up the root record, the first data set and the common time domain. ParseDefinition then
 * builds modules, channels and displays while that first data set is current. AddSample appends to
 * channels defined earlier, while AddGraph finds or makes its trace on the spot. Finish closes the
 * data set, opens the next and gives the kept traces new streams in it. Handles are owned here and
 * go back through release.
 */
#include "link/output_file.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "link/record_file_abi.h"
#include "link/record_lib.hpp"
#include "run/component_messages.hpp"
#include "storage/dimensions.hpp"

namespace korva {

namespace {

// ------------------------------------------------------ handle slot calls ---

rf_word* words(void* h) { return static_cast<rf_word*>(h); }
// A handle is read as an array of words; word 0 is nonzero while it is open, so this test must
// come before any slot is read.
bool is_open(void* h) { return h != nullptr && words(h)[0] != 0; }

// Calls slot k of handle h; -1 when the handle is not open or the slot empty.
template <typename Fn, typename... A>
int32 call(void* h, int k, A... a) {
  if (!is_open(h)) return -1;
  // The slot word is a function address. The cast checks nothing, so Fn must match the slot's
  // signature, with the handle as its first argument.
  const rf_word w = words(h)[k];
  if (w == 0) return -1;
  return reinterpret_cast<Fn>(w)(h, a...);
}

// Sets the caller's variable to null, so a second release of it does nothing. A null handle is
// accepted, which lets cleanup code run over half-built objects.
void release(void*& h, int slot) {
  if (h != nullptr) call<rf_close_fn>(h, slot);
  h = nullptr;
}

// Null stands for any failure, including a null h, so results can be passed on and tested once.
// The caller releases what it gets.
void* get(void* h, int slot) {
  void* out = nullptr;
  if (call<rf_get_handle_fn>(h, slot, &out) != 0) return nullptr;
  return out;
}
// Serves the find, create and child-at slots alike; null means either that nothing was found or
// that the call failed.
void* by_int(void* h, int slot, int32 key) {
  void* out = nullptr;
  if (call<rf_rec_by_int_fn>(h, slot, key, &out) != 0) return nullptr;
  return out;
}
// A failed call counts as 0 children.
int32 child_count(void* rec) {
  int32 n = 0;
  if (call<rf_rec_child_count_fn>(rec, RF_REC_CHILD_COUNT, &n) != 0) return 0;
  return n;
}

// Text attributes; `with_zero` passes the length with the terminating zero.
struct Attr {
  // Holds borrowed pointers, so the strings and reals must outlive the set_attributes call. The
  // real is read only when text is null.
  const char* name;
  const std::string* text;
  const f64* real;
};

// Fetches an attribute writer from the owner's slot, sets the whole list through it and gives the
// writer back.
bool set_attributes(void* writer_owner, int writer_slot, std::initializer_list<Attr> list, bool with_zero) {
  void* w = get(writer_owner, writer_slot);
  if (w == nullptr) return false;
  bool ok = true;
  for (const Attr& a : list) {
    int32 st;
    if (a.text != nullptr) {
      // For "Root" the length is 5 with the zero and 4 without it.
      const auto len = static_cast<int32>(a.text->size() + (with_zero ? 1 : 0));
      st = call<rf_attr_set_fn>(w, RF_ATTR_SET, a.name, static_cast<const void*>(a.text->c_str()), len, 0,
                                static_cast<int32>(RF_TYPE_TEXT));
    } else {
      st = call<rf_attr_set_fn>(w, RF_ATTR_SET, a.name, static_cast<const void*>(a.real), 8, 0,
                                static_cast<int32>(RF_TYPE_REAL));
    }
    // One failed attribute does not stop the rest, but the result stays false.
    ok = ok && st == 0;
  }
  release(w, RF_ATTR_RELEASE);
  return ok;
}

// Named objects rather than literals, because Attr keeps the address of a std::string.
const std::string kEmpty;
const std::string kModule = "Module";
const std::string kRoot = "Root";
const std::string kGraphics = "Graphics";
const std::string kRecord = "Record";
const std::string kData = "Data";
const std::string kDomain = "Domain";

// A child record with the three record attributes.
void* new_record(void* parent, int32 id, const std::string& name, const std::string& description,
                 const std::string& source) {
  void* r = by_int(parent, RF_REC_CREATE_CHILD, id);
  if (r == nullptr) return nullptr;
  if (!set_attributes(r, RF_REC_ATTRIBUTES,
                      {{"Name", &name, nullptr}, {"Description", &description, nullptr}, {"Source", &source, nullptr}},
                      true)) {
    // The caller gets either a described record, which it must release, or null with nothing left
    // to release.
    release(r, RF_REC_RELEASE);
    return nullptr;
  }
  return r;
}

// An existing record is returned as it is: name, description and source are used only for a new
// one. The caller owns the handle in both cases.
void* find_or_new_record(void* parent, int32 id, const std::string& name, const std::string& description,
                         const std::string& source) {
  void* r = by_int(parent, RF_REC_FIND_CHILD, id);
  if (r != nullptr) return r;
  return new_record(parent, id, name, description, source);
}

// A null stream also gives false, since call answers -1 for it. The 8 is the size of one f64 in
// bytes.
bool append(void* stream, f64 v) {
  return call<rf_stream_append_fn>(stream, RF_STREAM_APPEND, static_cast<const void*>(&v), 8, 0,
                                   static_cast<int32>(RF_TYPE_REAL)) == 0;
}

// Trailing zero characters are cut along with white space, as in a padded fixed-size field; at the
// front only white space is cut.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])) != 0) ++b;
  while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) != 0 || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

// Reads the leading number and ignores the rest, so "12ab" gives 12 and an empty token gives 0.
int32 to_int(const std::string& s) { return static_cast<int32>(std::strtol(s.c_str(), nullptr, 10)); }
f64 to_real(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string next_token(std::string_view line, std::size_t& pos, std::size_t room, bool* unclosed) {
  std::string out;
  while (pos < line.size() && space(line[pos])) ++pos;
  bool quoted = false;
  while (pos < line.size()) {
    char c = line[pos];
    // A quote may open in mid-token: a"b c"d yields the single token ab cd.
    if (c == '"') {
      quoted = !quoted;
      ++pos;
      continue;
    }
    // The character after a backslash joins the token as it is, so an escaped quote does not
    // switch quoting and an escaped blank does not end the token. A backslash at the end of the
    // line is dropped.
    if (c == '\\') {
      ++pos;
      if (pos >= line.size()) break;
      c = line[pos];
    } else if (!quoted && space(c)) {
      break;
    }
    // Characters beyond the room are still consumed, so the next token starts at the right place.
    // Room 7 keeps the first 6 characters.
    if (out.size() + 1 < room) out.push_back(c);
    ++pos;
  }
  if (quoted && pos >= line.size()) {
    while (!out.empty() && space(out.back())) out.pop_back();
    if (unclosed != nullptr) *unclosed = true;
  }
  while (pos < line.size() && space(line[pos])) ++pos;
  return out;
}

// ------------------------------------------------------------- creation ---

OutputFile* OutputFile::Create(std::string_view output_name, std::string& failure) {
  // An existing writer is returned and output_name is then ignored. A new writer is not stored in
  // BinaryOutputWriter here; that is left to the caller.
  if (BinaryOutputWriter != nullptr) return BinaryOutputWriter;
  if (g_recordlib.OpenA == nullptr) {
    failure = "the record-file library is not loaded";
    return nullptr;
  }
  // The name is cut to 34 characters before it is trimmed, so the extension and number come on top
  // of that length.
  const std::string base = trim(output_name.substr(0, std::min<std::size_t>(output_name.size(), 34)));
  const std::string first = base + ".hdout";
  // The numbered names help only when a name is taken: a missing folder
  // fails every one of them.
  std::error_code ec;
  // A name without a folder part has an empty parent path and skips the check. Passing ec makes a
  // file-system error read as false instead of throwing.
  const std::filesystem::path folder = std::filesystem::path(first).parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    failure = "the output folder " + folder.string() + " does not exist";
    return nullptr;
  }
  const int32 options[RF_OPTION_COUNT] = {1, 11, 13};
  std::string name = first;
  // For the base "run" the names tried are run.hdout, run_1.hdout, run_2.hdout and so on up to
  // run_1000000.hdout.
  for (int32 n = 0; n <= 1000000; ++n) {
    if (n > 0) name = base + "_" + std::to_string(n) + ".hdout";
    void* file = nullptr;
    if (recordlib_open(name, RF_OPEN_MODE, options, &file) == 0 && is_open(file)) {
      auto* w = new OutputFile(file, name);
      if (w->Initialise()) return w;
      // A file that opens but cannot be initialised is closed by the destructor before the next
      // name is tried.
      delete w;
    }
  }
  failure = "no record file " + first + " (nor a numbered name) could be opened";
  return nullptr;
}

// The order matters: CreateDomain needs both root_ and dataset_. The first data set gets id 1 and
// the common domain id 0x100001.
bool OutputFile::Initialise() {
  root_ = get(file_, RF_FILE_ROOT_RECORD);
  if (root_ == nullptr) return false;
  dataset_id_ = dataset_id_ + 1;
  void* ds = nullptr;
  if (call<rf_file_create_dataset_fn>(file_, RF_FILE_CREATE_DATASET, dataset_id_, &ds) != 0 || !is_open(ds))
    return false;
  dataset_ = ds;
  domain_id_ = domain_id_ + 1;
  common_.id = domain_id_;
  common_.name = "PGB:Domain";
  common_.unit = "s";
  if (!CreateDomain(common_)) return false;
  // Set last, so that ParseDefinition, AddGraph and Finish do nothing on a writer that is not
  // fully set up.
  open_ = true;
  return true;
}

// -------------------------------------------------- traces and headers ---

bool OutputFile::CreateDomain(DomainTrace& d) {
  // Domains are created directly under the root record, whichever module their traces belong to.
  d.record = by_int(root_, RF_REC_CREATE_TRACE, d.id);
  if (d.record == nullptr) return false;
  if (!set_attributes(d.record, RF_REC_ATTRIBUTES, {{"Name", &d.name, nullptr}, {"Description", &d.name, nullptr}},
                      true))
    return false;
  return WriteDomainHeader(d);
}

// On failure the handles obtained so far stay in t, and whoever owns t must release them.
bool OutputFile::CreateTrace(Trace& t, void* parent) {
  static const std::string kTrace = "Trace";
  t.record = by_int(parent, RF_REC_CREATE_TRACE, t.id);
  if (t.record == nullptr) return false;
  if (!set_attributes(t.record, RF_REC_ATTRIBUTES,
                      {{"Name", &t.data_name, nullptr},
                       {"Description", &t.description, nullptr},
                       {"Source", &kTrace, nullptr}},
                      true))
    return false;
  return WriteHeader(t);
}

// Can be called repeatedly: a stream still bound to the current data set is kept, any other is
// released and replaced. Channels sharing common_ rely on this, as each of their headers ends up
// here.
bool OutputFile::WriteDomainHeader(DomainTrace& d) {
  if (d.stream != nullptr) {
    int32 bound = 0;
    if (call<rf_stream_bound_fn>(d.stream, RF_STREAM_BOUND, dataset_, &bound) == 0 && bound != 0) return true;
    release(d.stream, RF_STREAM_RELEASE);
  }
  void* s = nullptr;
  if (call<rf_ds_new_stream_fn>(dataset_, RF_DS_NEW_STREAM, d.record, static_cast<int32>(RF_TYPE_REAL), 0, &s) != 0)
    return false;
  d.stream = s;
  // Stream attributes pass text lengths without the terminating zero, unlike record attributes.
  return set_attributes(d.stream, RF_STREAM_ATTRIBUTES,
                        {{"Name", &kDomain, nullptr},
                         {"DataName", &d.name, nullptr},
                         {"Unit", &d.unit, nullptr},
                         {"Group", &kDomain, nullptr},
                         {"Description", &kDomain, nullptr},
                         {"Component", &kDomain, nullptr}},
                        false);
}

bool OutputFile::WriteHeader(Trace& t) {
  if (t.stream != nullptr) {
    int32 bound = 0;
    if (call<rf_stream_bound_fn>(t.stream, RF_STREAM_BOUND, dataset_, &bound) == 0 && bound != 0) return true;
    release(t.stream, RF_STREAM_RELEASE);
  }
  void* s = nullptr;
  if (call<rf_ds_new_stream_fn>(dataset_, RF_DS_NEW_STREAM, t.record, static_cast<int32>(RF_TYPE_REAL), 0, &s) != 0)
    return false;
  t.stream = s;
  // The trace refers to its time domain by name, so this text has to equal the domain's DataName.
  const std::string& domain = t.domain != nullptr ? t.domain->name : kEmpty;
  if (!set_attributes(t.stream, RF_STREAM_ATTRIBUTES,
                      {{"DataName", &t.data_name, nullptr},
                       {"Component", &t.component, nullptr},
                       {"Group", &t.group, nullptr},
                       {"Unit", &t.unit, nullptr},
                       {"Description", &t.description, nullptr},
                       {"Min", nullptr, &t.min},
                       {"Max", nullptr, &t.max},
                       {"TimeDomain", &domain, nullptr}},
                      false))
    return false;
  return t.domain == nullptr || WriteDomainHeader(*t.domain);
}

// Leaves t->domain alone, because channels share common_. Null is accepted, which covers unused
// channel slots.
void OutputFile::DeleteTrace(Trace* t) {
  if (t == nullptr) return;
  release(t->stream, RF_STREAM_RELEASE);
  release(t->record, RF_REC_RELEASE);
  delete t;
}

// Only for domains made with new; common_ is a member and has its handles released by the
// destructor.
void OutputFile::DeleteDomain(DomainTrace* d) {
  if (d == nullptr) return;
  release(d->stream, RF_STREAM_RELEASE);
  release(d->record, RF_REC_RELEASE);
  delete d;
}

// ----------------------------------------------------------- definitions ---

void* OutputFile::ModuleRecord(int32 id) const {
  // A negative id means the root and 0 means no module. The handle is borrowed from root_ or
  // modules_ and must not be released by the caller.
  if (id < 0) return root_;
  return id == 0 ? nullptr : modules_.Find(id);
}

void OutputFile::ParseDefinition(std::string_view line) {
  // The first Finish raises the data set id to 2, and from then on definition lines are ignored.
  if (!open_ || dataset_id_ >= 2) return;
  if (line.size() > 512) line = line.substr(0, 512);
  std::size_t pos = 0;
  bool unclosed = false;
  const int32 kind = to_int(next_token(line, pos, 7, &unclosed));
  // Each call moves the shared pos, so fields must be read in line order. They go into locals
  // first, because C++ does not fix the order in which function arguments are evaluated.
  auto tok = [&](std::size_t room) { return next_token(line, pos, room, &unclosed); };
  switch (kind) {
    case 1:
    case 2: {
      const int32 module = to_int(tok(15));
      const int32 parent = to_int(tok(15));
      const int32 record = to_int(tok(15));
      // The line "1 5 -1 3" creates record 3 under the root and keeps it as module 5; kind 1
      // carries no name fields.
      if (kind == 1) {
        DefineModule(module, parent, record, kRoot, kRoot);
      } else {
        const std::string name = tok(127);
        const std::string description = tok(255);
        DefineModule(module, parent, record, name, description);
      }
      break;
    }
    case 3: {
      const int32 index = to_int(tok(15));
      const int32 id = to_int(tok(15));
      const int32 module = to_int(tok(15));
      const int32 record = to_int(tok(15));
      const std::string name = tok(127);
      const std::string group = tok(127);
      const std::string unit = tok(15);
      // The maximum comes before the minimum on the line.
      const f64 max = to_real(tok(15));
      const f64 min = to_real(tok(15));
      DefineChannel(index, id, module, record, name, group, unit, max, min);
      break;
    }
    case 6: {
      (void)tok(15);
      const int32 parent = to_int(tok(15));
      const int32 record = to_int(tok(15));
      const std::string group = tok(31);
      const std::string data = tok(31);
      DefineDisplay(parent, record, group, data);
      break;
    }
    default:
      break;
  }
  // The flag gathers over all tokens of the line. The definition has already taken effect, and the
  // warning appears once per writer.
  if (unclosed && !unclosed_quote_warned_) {
    unclosed_quote_warned_ = true;
    COMP_WARNING(0, 0, 2, "Record output: a \"DATAStruct:\" line ends inside quotes;");
    COMP_WARNING(0, 0, -1, "its text ends at its last non-blank");
  }
}

void OutputFile::DefineModule(int32 module_id, int32 parent_id, int32 record_id, const std::string& name,
                              const std::string& description) {
  // The parent must have been defined by an earlier line; otherwise this definition is dropped
  // silently.
  void* parent = ModuleRecord(parent_id);
  if (parent == nullptr) return;
  void* r = new_record(parent, record_id, name, description, kModule);
  if (r == nullptr) return;
  // modules_ keeps the handle until the destructor. If the id is not positive or the insert is
  // refused, nobody else holds it, so it is given back here.
  if (module_id <= 0 || !modules_.Insert(r, module_id)) release(r, RF_REC_RELEASE);
}

void OutputFile::DefineChannel(int32 index, int32 id, int32 module_id, int32 record_id, const std::string& name,
                               const std::string& group, const std::string& unit, f64 max, f64 min) {
  static const std::string kChannel = "Output Channel";
  static const std::string kPgb = "PGB";
  // Both ends of the range are valid. Checking before any record is made also bounds the growth of
  // channels_ below.
  if (index < 0 || index > g_dims.ND13()) {
    COMP_WARNING(0, 0, 1,
                 "Record output: channel index " + std::to_string(index) + " of \"" + name +
                     "\" is outside 0 to " + std::to_string(g_dims.ND13()) + "; the definition is dropped");
    return;
  }
  void* module = ModuleRecord(module_id);
  if (module == nullptr) return;
  // Channels with the same module and record id share one record, and their traces gather under
  // its child 0.
  void* channel = find_or_new_record(module, record_id, name, kChannel, kPgb);
  if (channel == nullptr) return;
  void* data = find_or_new_record(channel, 0, kRecord, kEmpty, kData);
  release(channel, RF_REC_RELEASE);
  if (data == nullptr) return;
  auto* t = new Trace;
  t->id = id;
  t->component = name;
  t->data_name = "PGB:Data";
  t->group = group;
  t->unit = unit;
  t->description = name + ":PGB:Trace:" + std::to_string(id);
  t->max = max;
  t->min = min;
  t->domain = &common_;
  const bool ok = CreateTrace(*t, data);
  release(data, RF_REC_RELEASE);
  if (!ok) {
    // Gives back whatever handles CreateTrace had obtained before it failed.
    DeleteTrace(t);
    return;
  }
  const auto at = static_cast<std::size_t>(index);
  if (at >= channels_.size()) {
    // Grows in steps of 1024 unless the index needs more: from empty, index 10 gives 1024 entries
    // and index 1500 gives 1501.
    std::size_t n = channels_.empty() ? 1024 : channels_.size() + 1024;
    if (n <= at) n = at + 1;
    channels_.resize(n, nullptr);
  }
  // Defining an index again replaces its earlier trace.
  DeleteTrace(channels_[at]);
  channels_[at] = t;
  if (index > channels_high_) channels_high_ = index;
}

void OutputFile::DefineDisplay(int32 parent_id, int32 record_id, const std::string& group, const std::string& data) {
  void* parent = ModuleRecord(parent_id);
  if (parent == nullptr) return;
  void* g = find_or_new_record(parent, record_id, group, kEmpty, kGraphics);
  if (g == nullptr) return;
  // The child count serves as the next id, so the first display of a group becomes child 0 and the
  // second child 1.
  void* rec = new_record(g, child_count(g), kRecord, kEmpty, kData);
  release(g, RF_REC_RELEASE);
  if (rec == nullptr) return;
  auto* d = new DomainTrace;
  domain_id_ = domain_id_ + 1;
  d->id = domain_id_;
  d->name = data + ":Domain";
  d->unit = "s";
  auto* t = new Trace;
  display_id_ = display_id_ + 1;
  t->id = display_id_;
  t->component = group;
  t->data_name = data;
  t->group = kGraphics;
  t->description = group + ":Graphics:" + data;
  t->domain = d;
  // Stored before the records are created, so the destructor frees both objects even when creation
  // fails.
  displays_.push_back(t);
  display_domains_.push_back(d);
  if (CreateDomain(*d)) CreateTrace(*t, rec);
  release(rec, RF_REC_RELEASE);
}

// -------------------------------------------------------------- samples ---

void OutputFile::AddSample(int32 channel, f64 value, f64 time) {
  if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size()) return;
  Trace* t = channels_[static_cast<std::size_t>(channel)];
  if (t == nullptr || t->domain == nullptr) return;
  // Channels share one domain, so a time is written once: three channels sampled at 0.1 append one
  // time and three values. A second sample of the same channel at the same time is dropped.
  DomainTrace& d = *t->domain;
  if (time != d.last_time && append(d.stream, time)) d.last_time = time;
  if (time != t->last_time && append(t->stream, value)) {
    t->last_value = value;
    t->last_time = time;
  }
}

void OutputFile::AddGraph(int32 id1, int32 id2, f64 value, f64 time, std::string_view name_field) {
  if (!open_) return;
  void* module = ModuleRecord(id1);
  if (module == nullptr) return;
  const std::string name = trim(name_field);
  const std::string domain_name = name + ":Domain";
  void* group = find_or_new_record(module, id2, kGraphics, kEmpty, kGraphics);
  if (group == nullptr) return;
  // Both objects are local: each call looks its trace up again by name, and nothing is kept in
  // displays_.
  Trace t;
  DomainTrace d;
  const int32 n = child_count(group);
  for (int32 i = 0; i < n && t.stream == nullptr; ++i) {
    void* rec = by_int(group, RF_REC_FIND_CHILD, i);
    if (rec == nullptr) continue;
    void* trace = by_int(rec, RF_REC_CHILD_AT, 0);
    release(rec, RF_REC_RELEASE);
    if (trace == nullptr) continue;
    char buffer[256] = {};
    // If no writer is returned, call answers -1 for the null handle and this child is passed over.
    void* w = get(trace, RF_REC_ATTRIBUTES);
    const int32 st = call<rf_attr_get_fn>(w, RF_ATTR_GET, "Name", static_cast<void*>(buffer), 256, 0,
                                          static_cast<int32>(RF_TYPE_TEXT));
    release(w, RF_ATTR_RELEASE);
    // Forces an end to the text so that the comparison below stays within the buffer.
    buffer[255] = '\0';
    void* s = nullptr;
    if (st == 0 && name == buffer &&
        call<rf_ds_open_stream_fn>(dataset_, RF_DS_OPEN_STREAM, trace, &s) == 0 && s != nullptr) {
      // Ownership of both handles moves into t, which also ends the loop; the releases at the end
      // give them back.
      t.stream = s;
      t.record = trace;
      d.stream = get(s, RF_STREAM_DOMAIN);
    } else {
      release(trace, RF_REC_RELEASE);
    }
  }
  bool ok = t.stream != nullptr;
  if (!ok) {
    // Children 0 to n - 1 exist, so n is the next id.
    void* rec = new_record(group, n, kRecord, kEmpty, kData);
    if (rec != nullptr) {
      domain_id_ = domain_id_ + 1;
      d.id = domain_id_;
      d.name = domain_name;
      d.unit = "s";
      display_id_ = display_id_ + 1;
      t.id = display_id_;
      t.data_name = name;
      t.group = kGraphics;
      t.domain = &d;
      ok = CreateDomain(d) && CreateTrace(t, rec);
      release(rec, RF_REC_RELEASE);
    }
  }
  // A fresh d starts with last_time -1.0, so any other time is appended beside its value on every
  // call.
  if (ok && append(t.stream, value) && time != d.last_time) append(d.stream, time);
  release(t.stream, RF_STREAM_RELEASE);
  release(t.record, RF_REC_RELEASE);
  release(d.stream, RF_STREAM_RELEASE);
  release(d.record, RF_REC_RELEASE);
  release(group, RF_REC_RELEASE);
}

// ------------------------------------------------------------ data sets ---

void OutputFile::Finish() {
  if (!open_) return;
  release(dataset_, RF_DS_CLOSE);
  dataset_id_ = dataset_id_ + 1;
  void* ds = nullptr;
  if (call<rf_file_create_dataset_fn>(file_, RF_FILE_CREATE_DATASET, dataset_id_, &ds) != 0 || !is_open(ds)) {
    // Without a new data set the writer stays closed for definitions, graphs and further Finish
    // calls.
    open_ = false;
    return;
  }
  dataset_ = ds;
  for (Trace* t : channels_) {
    if (t == nullptr) continue;
    // The old stream is not bound to the new data set, so a new one is made under the same record.
    WriteHeader(*t);
    t->last_value = 0.0;
    t->last_time = -1.0;
    // Resetting to -1.0 lets the next data set start again at a time already seen in the last one.
    if (t->domain != nullptr) t->domain->last_time = -1.0;
  }
  for (DomainTrace* d : display_domains_) {
    WriteDomainHeader(*d);
    d->last_time = -1.0;
  }
  for (Trace* t : displays_) {
    WriteHeader(*t);
    t->last_value = 0.0;
    t->last_time = -1.0;
  }
}

OutputFile::~OutputFile() {
  for (int32 i = 0; i < modules_.count(); ++i) {
    // release needs a variable it can set to null, hence the local copy.
    void* r = modules_.ValueAt(i);
    release(r, RF_REC_RELEASE);
  }
  for (Trace* t : channels_) DeleteTrace(t);
  for (Trace* t : displays_) DeleteTrace(t);
  for (DomainTrace* d : display_domains_) DeleteDomain(d);
  channels_.clear();
  displays_.clear();
  display_domains_.clear();
  // Streams go back before the data set closes, and records before the root.
  release(common_.stream, RF_STREAM_RELEASE);
  release(common_.record, RF_REC_RELEASE);
  release(dataset_, RF_DS_CLOSE);
  release(root_, RF_REC_RELEASE);
  // The file closes last, after every handle into it is given back.
  release(file_, RF_FILE_CLOSE);
}

}  // namespace korva
