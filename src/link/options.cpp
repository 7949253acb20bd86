#include "link/options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/run_state.hpp"

namespace korva {

namespace {

// Decimal value of a text as the C library's atoi takes it: leading blanks,
// a sign and digits; text that is no number gives 0. Values outside 32 bits
// are clamped rather than wrapped.
int32 decimal_value(const std::string& s) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str()) return 0;
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int32>(v);
}

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

void CommandOptions::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
  for (int k = 0; k < argc; ++k) args.emplace_back(argv[k] != nullptr ? argv[k] : "");
  Parse(args);
}

void CommandOptions::Parse(const std::vector<std::string>& args) {
  const std::size_t n = args.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& a = args[k];
    if (a == "-standalone") {
      standalone_ = true;
      continue;
    }
    const bool takes_value = a == "-plexum" || a == "-outwriter" || a == "-out" || a == "-outtype" || a == "-host" ||
                             a == "-port" || a == "-id" || a == "-locale" || a == "-config";
    if (!takes_value) continue;
    if (k + 1 >= n) return;  // an option without its value ends the scan
    const std::string& v = args[++k];
    if (a == "-plexum") {
      plexum_ = v;
      plexum_given_ = true;
    } else if (a == "-outwriter") {
      outwriter_ = v;
    } else if (a == "-out") {
      out_ = v;
    } else if (a == "-outtype") {
      if (v == "legacy") out_type_ = 0;
      if (v == "bin") out_type_ = 1;
      g_run.OutputType = out_type_;
    } else if (a == "-host") {
      host_ = v;
    } else if (a == "-port") {
      port_ = decimal_value(v);
    } else if (a == "-id") {
      client_id_ = decimal_value(v);
    } else if (a == "-locale") {
      locale_ = v;
    } else {
      ReadConfig(v);
    }
  }
}

std::vector<std::string> CommandOptions::Tokenize(const std::string& path) {
  std::vector<std::string> tokens;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return tokens;
  constexpr std::size_t kMaxTokens = 256;
  constexpr std::size_t kMaxTokenChars = 1022;
  char line[1024];
  bool in_quotes = false;
  bool escaped = false;
  bool have_token = false;
  std::string tok;
  auto end_token = [&]() {
    if (have_token && tokens.size() < kMaxTokens) tokens.push_back(tok);
    tok.clear();
    have_token = false;
  };
  while (tokens.size() < kMaxTokens && std::fgets(line, sizeof line, f) != nullptr) {
    const std::size_t len = std::strlen(line);
    // A line longer than 1023 characters is read on as the next line, as a
    // fixed-size line read does.
    const bool line_end = len > 0 && line[len - 1] == '\n';
    for (std::size_t i = 0; i < len && tokens.size() < kMaxTokens; ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      if (c == '\n') break;
      if (escaped) {
        // An escaped character always joins the token.
        tok.push_back(static_cast<char>(c));
        have_token = true;
        escaped = false;
        continue;
      }
      if (c == '\\') {
        escaped = true;
        have_token = true;
        continue;
      }
      if (in_quotes) {
        if (c == '"') {
          in_quotes = false;
          end_token();
        } else {
          if (tok.size() < kMaxTokenChars) tok.push_back(static_cast<char>(c));
          have_token = true;
        }
        continue;
      }
      if (is_space(c)) {
        end_token();
      } else if (c == '"') {
        end_token();
        in_quotes = true;
        have_token = true;  // a quoted token counts even when empty
      } else {
        if (tok.size() < kMaxTokenChars) tok.push_back(static_cast<char>(c));
        have_token = true;
      }
    }
    if (line_end) {
      end_token();  // the line end ends the token, also in quotes
      have_token = in_quotes;
    }
  }
  end_token();
  std::fclose(f);
  return tokens;
}

void CommandOptions::ReadConfig(const std::string& path) {
  ++depth_;
  if (depth_ > kMaxConfigDepth) {
    --depth_;
    return;
  }
  std::FILE* probe = std::fopen(path.c_str(), "r");
  if (probe == nullptr) {
    --depth_;
    return;
  }
  std::fclose(probe);
  const std::vector<std::string> tokens = Tokenize(path);
  Parse(tokens);
  --depth_;
}

}  // namespace korva
