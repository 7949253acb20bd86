// File names of multiple runs, and the extra-run recorder with its
// recording files.
#include <cmath>
#include <filesystem>

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "run/message_state.hpp"
#include "run/multirun_detail.hpp"
#include "run/multirun_entries.hpp"
#include "run/multirun_state.hpp"
#include "run/run_state.hpp"
#include "storage/case_arrays.hpp"
#include "storage/pointers.hpp"
#include "textio/textio.hpp"

namespace korva {

using mrun_detail::cut;

// ------------------------------------------------------------ file names ---

std::string mrun_inst4(int32 instance) {
  // The sign is dropped before the digits are taken: 42 gives "0042", and 12345 gives "A345".
  const int32 i = instance < 0 ? -instance : instance;
  const int32 th = i / 1000;
  std::string s;
  s += th > 9 ? 'A' : static_cast<char>('0' + th);
  s += static_cast<char>('0' + (i / 100) % 10);
  s += static_cast<char>('0' + (i / 10) % 10);
  s += static_cast<char>('0' + i % 10);
  return s;
}

// Same scheme with two characters: 7 gives "07" and 123 gives "A3".
std::string mrun_unit2(int32 unit) {
  const int32 u = unit < 0 ? -unit : unit;
  const int32 tens = u / 10;
  std::string s;
  s += tens > 9 ? 'A' : static_cast<char>('0' + tens);
  s += static_cast<char>('0' + u % 10);
  return s;
}

std::string mrun_base_name(std::string_view name) {
  // A name without blank or point is kept whole; one that starts with either gives an empty base.
  std::size_t n = 0;
  while (n < name.size() && name[n] != ' ' && name[n] != '.') ++n;
  return std::string(name.substr(0, n));
}

std::string mrun_output_file_name(std::string_view name, int32 instance) {
  const std::string base = mrun_base_name(name);
  // An instance of 0 or below stands for an unsplit run: "case" gives "case.out", while instance 3
  // gives "case_0003.out".
  if (instance > 0) return base + "_" + mrun_inst4(instance) + ".out";
  return base + ".out";
}

std::string mrun_recording_file_name(std::string_view name, int32 unit, int32 instance) {
  // Unlike the base name, this part keeps points and inner blanks; only trailing blanks and
  // characters past the twelfth go.
  const std::string rname = cut(name, 12);
  if (instance > 0) return rname + "_" + mrun_unit2(unit) + "_" + mrun_inst4(instance) + ".out";
  return rname + "_" + mrun_unit2(unit) + ".out";
}

std::string mrun_merged_recording_file_name(std::string_view name, int32 unit) {
  return mrun_base_name(name) + "_" + textio::fmt_I(unit, 2, 2) + ".out";
}

// ------------------------------------------------------------ extra runs ---

void MRUNX_TITLE(int32 K, std::string_view NAME) {
  auto& T = g_mrun.ExtraTitle;
  if (K == 0) {
    T = textio::pad(" Run#", kExtraTitleWidth);
    return;
  }
  if (K < 1 || K > kExtraMaxValues) return;
  // Gives the title its full width even when K = 0 was not called before, so the replace below
  // starts inside the string.
  T.resize(kExtraTitleWidth, ' ');
  const std::string name = cut(NAME, 16);
  // Column 17K counted from 1 is index 17K - 1: name 1 starts at index 16, name 2 at 33. Names
  // hold at most 16 characters, which leaves a blank between neighbours.
  const std::size_t at = static_cast<std::size_t>(17 * K - 1);
  const std::size_t room = kExtraTitleWidth - at;
  // Swaps equal lengths, so the width stays fixed. A short name overwrites only its own length;
  // the K = 0 call is what blanks the fields.
  T.replace(at, name.size() < room ? name.size() : room, name.substr(0, room));
}

namespace {

constexpr std::string_view kHeading = " Multiple Run Output File";

std::string extra_run_line(int32 run, int32 n, const f64* slots) {
  // The blank, the 5-column run number and ten blanks fill 16 columns, so value k falls into the
  // 17-column field under title name k.
  std::string line = " " + textio::fmt_I(run, 5) + std::string(10, ' ');
  for (int32 k = 0; k < n; ++k) line += " " + mrun_detail::g16(slots[k]);
  return line;
}

// Enters a recorder in the table of recording files to merge.
void enter_extra_file(std::string_view name, int32 unit, int32 count) {
  auto& M = g_multirun;
  const std::string name30 = textio::pad(name, 30);
  const auto& id = g_msg.MsgArgs;
  for (int32 i = 0; i < M.ExtraFileCount && i < kExtraFileRecords; ++i) {
    const auto& rec = M.ExtraFileTable[static_cast<std::size_t>(i)];
    // The unit is not compared: a recorder with the same padded name, page and instance counts as
    // entered, and its first unit and count stand.
    if (rec.used && rec.name == name30 && rec.page == id.id1 && rec.instance == id.id2) return;
  }
  // The table has room for a fixed number of files; a recorder beyond it is
  // left out of the merge (its own file is kept) rather than written past
  // the table's end.
  if (M.ExtraFileCount >= kExtraFileRecords) {
    mrun_detail::component_message(1, {"Too many recording files to merge: this one is not merged"});
    return;
  }
  auto& rec = M.ExtraFileTable[static_cast<std::size_t>(M.ExtraFileCount)];
  rec.used = true;
  rec.name = name30;
  rec.page = id.id1;
  rec.instance = id.id2;
  rec.unit = unit;
  rec.count = count;
  ++M.ExtraFileCount;
}

// Writes the one line a recorder gives per run. The first run creates the file with heading and
// title, later runs append. The file is closed again on every path that opened it, because all
// recorders use the same unit number.
void write_extra_line(int32 N, int32 UNIT, std::string_view NAME, const f64* slots) {
  const auto& R = g_run;
  auto& W = g_mrun;
  const std::string file = mrun_recording_file_name(NAME, UNIT, g_setup.RunInstance);
  const int unit = g_datafile.DataUnit + 1;
  const std::string line = extra_run_line(R.RunIndex, N, slots);
  if (R.FirstRun) {
    if (!textio::open_unit(unit, file, textio::OpenStatus::Replace)) {
      mrun_detail::component_message(1, {"Unable to create recording file " + file});
      return;
    }
    textio::write_record(unit, kHeading);
    textio::write_record(unit, textio::pad(W.ExtraTitle, kExtraTitleWidth));
    textio::write_record(unit, line);
    textio::close_unit(unit);
    // Only the instance with the highest number registers the file: of 4 instances, instance 4
    // does so and the others just write their own.
    if (g_setup.RunInstance == g_setup.RunInstanceCount && g_setup.RunInstanceCount > 1) {
      g_multirun.ExtraMergePending = true;
      enter_extra_file(NAME, UNIT, N);
    }
    return;
  }
  // The error code overload of exists reports trouble without throwing. A file that exists but
  // cannot be opened takes the same path as a deleted one.
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && textio::open_unit(unit, file, textio::OpenStatus::Append)) {
    textio::write_record(unit, line);
    textio::close_unit(unit);
    return;
  }
  // The file was deleted between runs: it is made again with the title and
  // this run's line (the heading line and the earlier runs are gone with it).
  mrun_detail::component_message(1, {"Output file seems to be deleted, recreating it"});
  if (!textio::open_unit(unit, file, textio::OpenStatus::Replace)) return;
  textio::write_record(unit, textio::pad(W.ExtraTitle, kExtraTitleWidth));
  textio::write_record(unit, line);
  textio::close_unit(unit);
}

}  // namespace

void MRUNXTRA(int32 N, int32 UNIT, int32 ENABLE, const int32* MODES, const f64* VALUES, std::string_view NAME) {
  const auto& R = g_run;
  // A reference to the shared storage pointer, so the advance at the end moves it for the entries
  // called afterwards. The slots found through it carry the values from step to step.
  int32& ptr = g_ptrs.NSTORF;
  if (N >= 1 && N <= kExtraMaxValues) {
    if (R.FirstStep && R.FirstRun && (UNIT < 0 || UNIT > 99))
      mrun_detail::fail("MRUNXTRA", {"Recording Unit number is out of range"});
    auto& stor = g_stor.STORF;
    // The ten slots must lie inside STORF; when they do not, the storage
    // check at the end of the step reports the shortage.
    if (stor.allocated() && ptr >= 1 && static_cast<std::size_t>(ptr) + kExtraMaxValues - 1 <= stor.size()) {
      // The pointer counts from 1, the array from 0.
      f64* slot = stor.data() + (ptr - 1);
      if (R.FirstStep) {
        for (int32 k = 0; k < N; ++k) {
          const int32 m = MODES[k];
          // A minimum starts high and both maximum modes start low, so that the first recorded
          // value within these bounds replaces the start value. Last value and integral start at
          // 0.
          slot[k] = m == 1 ? 1.0e10 : ((m == 2 || m == 3) ? -1.0e10 : 0.0);
        }
      }
      if (ENABLE != 0) {
        for (int32 k = 0; k < N; ++k) {
          const f64 v = VALUES[k];
          switch (MODES[k]) {
            case 0: slot[k] = v; break;
            case 1: slot[k] = v < slot[k] ? v : slot[k]; break;
            case 2: slot[k] = v > slot[k] ? v : slot[k]; break;
            case 3: slot[k] = std::fabs(v) > slot[k] ? std::fabs(v) : slot[k]; break;
            // Adds one rectangle per enabled step: with DELT 0.1 and v = 2 the slot grows by 0.4.
            case 4: slot[k] = slot[k] + R.DELT * v * v; break;
            default: break;
          }
        }
      }
      // Comes after the update, so a value enabled in the last step is still in the line. If
      // ENABLE was 0 throughout, the start values are written.
      if (R.LastStep) write_extra_line(N, UNIT, NAME, slot);
    }
  }
  // Advances by all ten slots whatever N is, even for an N out of range, so the storage layout
  // does not depend on the number of values recorded.
  ptr += kExtraMaxValues;
}

}  // namespace korva
