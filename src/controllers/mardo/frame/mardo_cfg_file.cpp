// The configuration file reader: lines of a key and a value, each accepted
// value stored in the instance and echoed to its log.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_keys.hpp"
#include "textio/textio.hpp"

namespace korva::mardo {

namespace {

// The longest piece of a line taken by one read (the newline included).
constexpr std::size_t kMaxPiece = 1023;

// Reads the next piece of at most 1023 characters through the newline into
// line; CR LF counts as LF. False at end of file with nothing read.
bool readPiece(std::FILE* f, std::string& line) {
  line.clear();
  while (line.size() < kMaxPiece) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    if (c == '\r') {
      const int n = std::fgetc(f);
      if (n == '\n') {
        c = '\n';
      } else if (n != EOF) {
        std::ungetc(n, f);
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next white-space separated token from position p.
std::string_view nextToken(std::string_view s, std::size_t& p) {
  while (p < s.size() && isSpace(s[p])) ++p;
  const std::size_t b = p;
  while (p < s.size() && !isSpace(s[p])) ++p;
  return s.substr(b, p - b);
}

// Text to double as the C library converts it ("C" locale: the wrapper sets it).
double toDouble(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// Text to a 32-bit integer as a 32-bit long conversion gives it: leading
// number only, out-of-range values clamped.
std::int32_t toInt32(const std::string& t) {
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

void mrd_Mardo_ReadCfgFile(const std::string& path, MardoInstanceBlock* block) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    mrd_LogWrite("Warning: Config file not found!\n");
    mrd_LogFlush();
    return;
  }
  std::string line;
  std::string key, value, msg;
  int lineNo = 0;
  while (readPiece(f, line)) {
    ++lineNo;
    if (line[0] == '#' || line[0] == '\n') continue;
    std::size_t p = 0;
    const std::string_view k = nextToken(line, p);
    const std::string_view v = nextToken(line, p);
    if (k.empty() || v.empty()) {
      textio::error_write("Syntax error, line " + std::to_string(lineNo) + "\n");
      continue;
    }
    key.assign(k);
    value.assign(v);
    const MardoKeyEntry* e = mrd_FindKey(key);
    if (e == nullptr) {
      mrd_LogWrite("!!!!\n! UNRECOGNIZED PARAMETER: '" + key + "' Please check spelling!!\n!!!!\n");
      continue;
    }
    switch (e->type) {
      case MardoKeyType::Float: {
        MardoParamEntry& r = block->Parameters.rec[e->target];
        r.set_f(static_cast<float>(toDouble(value)));
        msg = key + ": " + mrd_FormatF3(r.f()) + "\n";
        break;
      }
      case MardoKeyType::Int: {
        MardoParamEntry& r = block->Parameters.rec[e->target];
        r.set_i(toInt32(value));
        // The Efr curve counts index its tables: stored within their room.
        if (e->target == kP_Efr_NoOfPoints) r.set_i(Efr_clampNoOfPoints(r.i()));
        if (e->target == kP_Efr_NoOfCurves) r.set_i(Efr_clampNoOfCurves(r.i()));
        msg = key + ": " + mrd_FormatInt(r.i()) + "\n";
        break;
      }
      case MardoKeyType::ReloadTime:
        block->ReloadTime[e->target].set(toDouble(value));
        msg = key + ": " + mrd_FormatF3(block->ReloadTime[e->target].get()) + "\n";
        break;
      case MardoKeyType::ReloadFile:
        block->ReloadFile[e->target] = toInt32(value);
        msg = key + ": " + mrd_FormatInt(block->ReloadFile[e->target]) + "\n";
        break;
      case MardoKeyType::Version:
        msg = "Configuration File: " + value + " \n";
        break;
    }
    mrd_LogWrite(msg);
  }
  std::fclose(f);
}

}  // namespace korva::mardo
