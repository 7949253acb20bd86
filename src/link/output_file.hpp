// The record output writer: builds, in a record file written through the
// record-file library, a tree of records for the case's modules, output
// channels and displays, and streams of 64-bit reals for their values and
// time domains.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/hash_table.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// A time domain: a trace whose stream holds the times of other traces.
struct DomainTrace {
  void* record = nullptr;
  void* stream = nullptr;
  f64 last_time = -1.0;
  int32 id = 0;
  std::string name;
  std::string unit;
};

// An output channel or a display value.
struct Trace {
  void* record = nullptr;
  void* stream = nullptr;
  f64 last_value = 0.0;
  f64 last_time = -1.0;
  DomainTrace* domain = nullptr;
  int32 id = 0;
  std::string component, data_name, group, unit, description;
  f64 max = 0.0;
  f64 min = 0.0;
};

class OutputFile {
 public:
  // Opens "<name>.hdout" (or the first free "<name>_<n>.hdout") through the
  // loaded library and initialises the writer. Null on failure, with the
  // reason in `failure`.
  static OutputFile* Create(std::string_view output_name, std::string& failure);

  virtual ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void ParseDefinition(std::string_view line);
  void AddSample(int32 channel, f64 value, f64 time);
  void AddGraph(int32 id1, int32 id2, f64 value, f64 time, std::string_view name);
  void Finish();

  const std::string& FileName() const { return file_name_; }
  int32 DataSetId() const { return dataset_id_; }

 private:
  explicit OutputFile(void* file, std::string name) : file_(file), file_name_(std::move(name)) {}
  bool Initialise();

  void* ModuleRecord(int32 id) const;
  void DefineModule(int32 module_id, int32 parent_id, int32 record_id, const std::string& name,
                    const std::string& description);
  void DefineChannel(int32 index, int32 id, int32 module_id, int32 record_id, const std::string& name,
                     const std::string& group, const std::string& unit, f64 max, f64 min);
  void DefineDisplay(int32 parent_id, int32 record_id, const std::string& group, const std::string& data);

  bool CreateTrace(Trace& t, void* parent);
  bool CreateDomain(DomainTrace& d);
  bool WriteHeader(Trace& t);
  bool WriteDomainHeader(DomainTrace& d);
  void DeleteTrace(Trace* t);
  void DeleteDomain(DomainTrace* d);

  void* file_ = nullptr;
  void* root_ = nullptr;
  void* dataset_ = nullptr;
  DomainTrace common_;
  int32 dataset_id_ = 0;
  int32 domain_id_ = 0x100000;
  int32 display_id_ = 0x200000;
  HashTable modules_{0.75};
  std::vector<Trace*> channels_;
  int32 channels_high_ = -1;
  std::vector<Trace*> displays_;
  std::vector<DomainTrace*> display_domains_;
  bool open_ = false;
  bool unclosed_quote_warned_ = false;
  std::string file_name_;
};

// The one writer of the program (created on the first definition line).
inline OutputFile* BinaryOutputWriter = nullptr;

// One token of a definition line from position `pos`: leading white space
// skipped, double quotes switch quoting and are dropped, a backslash takes
// the next character, white space outside quotes ends the token; at most
// room - 1 characters are kept. White space after the token is skipped. A
// quote left open at the end of the line ends the token at its last
// non-blank (a field's padding is no part of it) and sets *unclosed.
std::string next_token(std::string_view line, std::size_t& pos, std::size_t room, bool* unclosed = nullptr);

}  // namespace korva
