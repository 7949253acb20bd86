// The option set of the "-v5" start: the transport library, the record-file
// library, the output type, the design environment's host and port, the
// client id, stand-alone running, the locale, and options files ("-config")
// that hold further options, nested up to 20 deep.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/rt_array.hpp"

namespace korva {

class CommandOptions {
 public:
  CommandOptions() = default;

  // Scans every argument (the program's own path included).
  void Parse(int argc, const char* const* argv);
  void Parse(const std::vector<std::string>& args);
  // Reads an options file and parses its tokens.
  void ReadConfig(const std::string& path);

  // Splits the text of an options file into tokens (at most 256).
  static std::vector<std::string> Tokenize(const std::string& path);

  const std::optional<std::string>& TransportLibrary() const { return plexum_; }
  const std::optional<std::string>& RecordLibrary() const { return outwriter_; }
  const std::optional<std::string>& OutputName() const { return out_; }
  int32 OutTypeOption() const { return out_type_; }
  const std::optional<std::string>& Host() const { return host_; }
  const std::optional<std::string>& Locale() const { return locale_; }
  int32 Port() const { return port_; }
  int32 ClientId() const { return client_id_; }
  bool Standalone() const { return standalone_; }
  bool TransportGiven() const { return plexum_given_; }
  int32 Depth() const { return depth_; }

 private:
  std::optional<std::string> plexum_;
  std::optional<std::string> outwriter_;
  std::optional<std::string> out_;
  int32 out_type_ = 0;
  std::optional<std::string> host_;
  std::optional<std::string> locale_;
  int32 port_ = -1;
  int32 client_id_ = 1;
  bool standalone_ = false;
  bool plexum_given_ = false;
  int32 depth_ = 0;
};

inline constexpr int kMaxConfigDepth = 20;

// The one option set of the program.
inline CommandOptions g_command_options;

}  // namespace korva
