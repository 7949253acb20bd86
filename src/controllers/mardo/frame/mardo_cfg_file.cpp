// The configuration file reader: lines of a key and a value, each accepted
// value stored in the instance and echoed to its log.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_keys.hpp"
#include "textio/textio.hpp"

namespace korva::mardo {

namespace {

// The longest piece of a line taken by one read (the newline included).
constexpr std::size_t kMaxPiece = 1023;

// The longest configuration file taken: a file of every key with long
// remarks is some 100 kB; anything longer is no configuration file (a
// device that never ends, a file named by mistake).
constexpr std::size_t kMaxCfgFileBytes = std::size_t{4} << 20;

// Splits the file's text into the pieces the format reads: at most 1023
// characters through the newline, CR LF counting as LF.
std::vector<std::string> splitPieces(const std::string& t) {
  std::vector<std::string> pieces;
  std::string line;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i++];
    if (c == '\r' && i < t.size() && t[i] == '\n') {
      c = '\n';
      ++i;
    }
    line.push_back(c);
    if (c == '\n' || line.size() == kMaxPiece) pieces.push_back(std::move(line)), line.clear();
  }
  if (!line.empty()) pieces.push_back(std::move(line));
  return pieces;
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

// Decimal text with a fraction or an exponent after its leading integer
// ("1.9", "1e3"), as an integer key may be given it: d is the whole number.
// Hexadecimal text and the words for infinity and NaN do not count.
bool hasFractionOrExponent(const std::string& t, double& d) {
  const char* s = t.c_str();
  char* intEnd = nullptr;
  char* realEnd = nullptr;
  (void)std::strtoll(s, &intEnd, 10);
  d = std::strtod(s, &realEnd);
  if (realEnd <= intEnd || !std::isfinite(d)) return false;
  for (const char* p = s; p < realEnd; ++p)
    if (*p == 'x' || *p == 'X') return false;
  return true;
}

// Integer text of a key: the leading integer, or, for text with a fraction
// or an exponent, the whole number truncated toward zero with a warning
// naming the key and the text; clamped to 32 bits either way.
std::int32_t readInt(const std::string& key, const std::string& t) {
  double d = 0.0;
  if (!hasFractionOrExponent(t, d)) return toInt32(t);
  const double w = std::trunc(d);
  const std::int32_t v = w >= 2147483647.0 ? INT32_MAX : (w <= -2147483648.0 ? INT32_MIN : static_cast<std::int32_t>(w));
  mrd_LogWrite("WARNING: " + key + " value " + t + " is not an integer: read as " + mrd_FormatInt(v) + "\n");
  return v;
}

// The nominal values of the plant (powers at the point of connection,
// voltages, frequency): the per-unit outputs and the controllers divide by
// them, so only a positive value is taken.
bool isNominal(int record) {
  switch (record) {
    case kP_GridService_PwrAtNomPoi:
    case kP_GridService_PwrRtNomPoi:
    case kP_GridService_PwrApNomPoi:
    case kP_Meas_VtgNom:
    case kP_VtgCtrl_VtgNom:
    case kP_FrtDetection_VtgNom:
    case kP_Dispatch_GriFormVtgNom:
    case kP_Meas_FacNom:
      return true;
    default:
      return false;
  }
}

// The plant's nominal powers at the point of connection: the set points and
// measurements are scaled by them, and the controller counts a group whose
// nominal power is not above 1 as absent, so a plant rated at 1 or less of
// the power unit is not taken.
bool isNominalPower(int record) {
  return record == kP_GridService_PwrAtNomPoi || record == kP_GridService_PwrRtNomPoi ||
         record == kP_GridService_PwrApNomPoi;
}

// The echo of a stored float: three decimals where they read back as the
// stored value, else the fewest significant digits that do ("1e-30", not
// "0.000").
std::string echoFloat(float f) {
  std::string s = mrd_FormatF3(f);
  if (!std::isfinite(f) || std::strtof(s.c_str(), nullptr) == f) return s;
  char buf[64];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return buf;
}

// A value that is not taken: the record keeps its value, and the log says why.
void refuse(const std::string& key, const std::string& t, const char* why) {
  mrd_LogWrite("WARNING: " + key + " value " + t + " is " + why + ": not stored\n");
}

// The plant's three nominal powers at the point of connection, judged
// together once the file is read (its lines may come in any order): the
// apparent power is the largest of them (an active or reactive nominal
// power above it could never be reached), and the active and reactive ones
// are at least a hundredth of it (below that they are powers in another
// unit, W for kW). A value of this file that does not fit goes back to the
// value before the file, with a warning naming the key, its line and text;
// when the values before the file do not fit the file's apparent power
// either, that goes back too.
class NominalPowers {
 public:
  explicit NominalPowers(MardoInstanceBlock* b) : b_(b) {
    for (int k = 0; k < 3; ++k) before_[k] = b->Parameters.rec[kRec[k]].f();
  }
  void given(int record, const std::string& text, int line) {
    for (int k = 0; k < 3; ++k)
      if (record == kRec[k]) text_[k] = text, line_[k] = line;
  }
  void judge() {
    if (text_[0].empty() && text_[1].empty() && text_[2].empty()) return;
    for (int k : {0, 1}) refuseUnfit(k, false);
    if (!fits(0) || !fits(1)) {
      if (!text_[2].empty()) {
        const int k = fits(0) ? 1 : 0;
        const float other = at(k);
        put(2, before_[2]);
        mrd_LogWrite("WARNING: " + std::string(kKey[2]) + " value " + text_[2] + " (line " +
                     std::to_string(line_[2]) + ") does not fit " + kKey[k] + " " + mrd_FormatF3(other) +
                     " (the apparent power is the largest of the three nominal powers, the others at least a "
                     "hundredth of it): not stored, it keeps " +
                     mrd_FormatF3(at(2)) + "\n");
      }
      for (int k : {0, 1}) refuseUnfit(k, true);
    }
  }

 private:
  static constexpr int kRec[3] = {kP_GridService_PwrAtNomPoi, kP_GridService_PwrRtNomPoi, kP_GridService_PwrApNomPoi};
  static constexpr const char* kKey[3] = {"GridService.PwrAtNomPoi", "GridService.PwrRtNomPoi",
                                          "GridService.PwrApNomPoi"};
  float at(int k) const { return b_->Parameters.rec[kRec[k]].f(); }
  void put(int k, float v) { b_->Parameters.rec[kRec[k]].set_f(v); }
  bool fits(int k) const { return at(k) <= at(2) && at(k) >= 0.01f * at(2); }
  // Puts a value of this file that does not fit the apparent power back
  // (again: after the apparent power went back).
  void refuseUnfit(int k, bool again) {
    if (text_[k].empty() || fits(k) || (again && at(k) == before_[k])) return;
    put(k, before_[k]);
    mrd_LogWrite("WARNING: " + std::string(kKey[k]) + " value " + text_[k] + " (line " + std::to_string(line_[k]) +
                 ") is outside " + mrd_FormatF3(0.01f * at(2)) + " to " + mrd_FormatF3(at(2)) + " (a hundredth of " +
                 kKey[2] + " to all of it): not stored, it keeps " + mrd_FormatF3(at(k)) + "\n");
  }
  MardoInstanceBlock* b_;
  float before_[3];
  std::string text_[3];
  int line_[3] = {0, 0, 0};
};

}  // namespace

void mrd_Mardo_ReadCfgFile(const std::string& path, MardoInstanceBlock* block) {
  const textio::SmallTextFile file = textio::read_small_text_file(path, kMaxCfgFileBytes);
  if (!file.ok) {
    mrd_LogWrite(file.missing ? std::string("Warning: Config file not found!\n")
                              : "Warning: Config file cannot be read: " + path + " is " + file.fault + "\n");
    mrd_LogFlush();
    return;
  }
  const std::vector<std::string> pieces = splitPieces(file.text);
  std::string key, value, msg;
  int lineNo = 0;
  // The band pairs as they last held (before this file, then after each of
  // its lines that leaves a band of both the file's values), and the texts
  // this file gives their keys.
  float pairBefore[kMardoKeyPairCount][2];
  std::string pairText[kMardoKeyPairCount][2];
  for (int j = 0; j < kMardoKeyPairCount; ++j) {
    pairBefore[j][0] = block->Parameters.rec[g_mardo_key_pairs[j].lo].f();
    pairBefore[j][1] = block->Parameters.rec[g_mardo_key_pairs[j].hi].f();
  }
  // The line of each key's first line in this file.
  std::map<std::string, int> keyLines;
  NominalPowers nominal(block);
  for (const std::string& line : pieces) {
    ++lineNo;
    // A NUL byte is no text (a binary file, or a few bytes flipped): the
    // line is skipped, and said so.
    if (const std::size_t nul = line.find('\0'); nul != std::string::npos) {
      mrd_LogWrite("WARNING: " + path + " line " + std::to_string(lineNo) + " holds a NUL byte (column " +
                   std::to_string(nul + 1) + "): not text, the line is skipped\n");
      continue;
    }
    if (line[0] == '#' || line[0] == '\n') continue;
    // A last line without a line end may be a file cut short inside it
    // ("PwrAtNomPoi 9" of "PwrAtNomPoi 90000"): it is read as it stands, and
    // said so.
    if (line.back() != '\n' && line.size() < kMaxPiece)
      mrd_LogWrite("WARNING: " + path + " ends inside line " + std::to_string(lineNo) +
                   " (no line end): the line is read as it stands; the file may be cut short\n");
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
    // A key given twice: its lines take effect in file order (the later one
    // replaces what the earlier stored, unless it is refused); the log names
    // both lines.
    if (const auto [at, fresh] = keyLines.emplace(key, lineNo); !fresh)
      mrd_LogWrite("WARNING: " + key + " given again on line " + std::to_string(lineNo) + " (first on line " +
                   std::to_string(at->second) + "): the lines take effect in file order\n");
    switch (e->type) {
      case MardoKeyType::Float: {
        char* end = nullptr;
        const double d = std::strtod(value.c_str(), &end);
        const float f = static_cast<float>(d);
        if (!std::isfinite(f)) {
          refuse(key, value, std::isfinite(d) ? "beyond the range of a float" : "not a finite number");
          continue;
        }
        if (isNominal(e->target) && !(f > 0.0f)) {
          refuse(key, value, end == value.c_str() ? "not a number" : "not positive");
          continue;
        }
        if (isNominalPower(e->target) && !(f > 1.0f)) {
          refuse(key, value, "not above 1");
          continue;
        }
        if (const std::string why = mrd_KeyRangeFault(*e, f); !why.empty()) {
          refuse(key, value, why.c_str());
          continue;
        }
        for (int j = 0; j < kMardoKeyPairCount; ++j) {
          if (e->target == g_mardo_key_pairs[j].lo) pairText[j][0] = value;
          if (e->target == g_mardo_key_pairs[j].hi) pairText[j][1] = value;
        }
        MardoParamEntry& r = block->Parameters.rec[e->target];
        r.set_f(f);
        nominal.given(e->target, value, lineNo);
        for (int j = 0; j < kMardoKeyPairCount; ++j) {
          const MardoKeyPair& pr = g_mardo_key_pairs[j];
          if (e->target != pr.lo && e->target != pr.hi) continue;
          const float lo = block->Parameters.rec[pr.lo].f(), hi = block->Parameters.rec[pr.hi].f();
          if (!mrd_PairHolds(pr, lo, hi) || pairText[j][0].empty() || pairText[j][1].empty()) continue;
          pairBefore[j][0] = lo;
          pairBefore[j][1] = hi;
        }
        msg = key + ": " + echoFloat(r.f()) + "\n";
        break;
      }
      case MardoKeyType::Int: {
        const std::int32_t n = readInt(key, value);
        if (isNominal(e->target) && n <= 0) {
          refuse(key, value, "not positive");
          continue;
        }
        if (const std::string why = mrd_KeyRangeFault(*e, n); !why.empty()) {
          refuse(key, value, why.c_str());
          continue;
        }
        MardoParamEntry& r = block->Parameters.rec[e->target];
        r.set_i(n);
        // The Efr curve counts index its tables: stored within their room.
        if (e->target == kP_Efr_NoOfPoints) r.set_i(Efr_clampNoOfPoints(r.i()));
        if (e->target == kP_Efr_NoOfCurves) r.set_i(Efr_clampNoOfCurves(r.i()));
        msg = key + ": " + mrd_FormatInt(r.i()) + "\n";
        break;
      }
      case MardoKeyType::ReloadTime:
        if (!std::isfinite(toDouble(value))) {
          refuse(key, value, "not a finite number");
          continue;
        }
        block->ReloadTime[e->target].set(toDouble(value));
        msg = key + ": " + mrd_FormatF3(block->ReloadTime[e->target].get()) + "\n";
        break;
      case MardoKeyType::ReloadFile:
        block->ReloadFile[e->target] = readInt(key, value);
        msg = key + ": " + mrd_FormatInt(block->ReloadFile[e->target]) + "\n";
        break;
      case MardoKeyType::Version:
        msg = "Configuration File: " + value + " \n";
        break;
    }
    mrd_LogWrite(msg);
  }
  // A band this file left with its lower value not below the upper one
  // goes back to the pair as it last held: a band the file gave both values
  // of, else the pair before the file (never one end of each), so a file
  // may pass through an inverted pair on its way to a band.
  nominal.judge();
  for (int j = 0; j < kMardoKeyPairCount; ++j) {
    const MardoKeyPair& pr = g_mardo_key_pairs[j];
    MardoParamEntry& lo = block->Parameters.rec[pr.lo];
    MardoParamEntry& hi = block->Parameters.rec[pr.hi];
    if ((pairText[j][0].empty() && pairText[j][1].empty()) || mrd_PairHolds(pr, lo.f(), hi.f())) continue;
    const std::string loText = pairText[j][0].empty() ? mrd_FormatF3(lo.f()) : pairText[j][0];
    const std::string hiText = pairText[j][1].empty() ? mrd_FormatF3(hi.f()) : pairText[j][1];
    lo.set_f(pairBefore[j][0]);
    hi.set_f(pairBefore[j][1]);
    mrd_LogWrite("WARNING: " + std::string(pr.loKey) + " value " + loText + " is not " +
                 (pr.strict ? "below " : "at most ") + pr.hiKey + " value " + hiText + ": the pair keeps " +
                 mrd_FormatF3(lo.f()) + " and " + mrd_FormatF3(hi.f()) + "\n");
  }
}

}  // namespace korva::mardo
