// The bundled case (examples/plant) with damaged controller configuration
// files: a folder or a UTF-16 file named as a file, a line with a NUL byte,
// settings no unit or plant can have. The run goes on to its end, and the
// console names the file, the line where there is one, and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

// Fed to the program as its standard input by run_case. The seventh answer, "plant", is the same
// text that go() passes as the base name when the output files are read back.
const std::string kAnswers = "0\n0\nplant.map\n1\n1\nplant\n0\n0\n";
// Integer division rounded up at ten channels a file: 412 / 10 gives 41 files, the last holding
// three channels. Inside this unnamed namespace the name hides the header's kOutFiles of 3.
constexpr int kOutFiles = (403 + 9) / 10;

// A scratch copy of the bundled case, run to 0.1 s: both controllers read
// their configuration files at their first call.
struct ConfigFolder : Scratch {
  // The base sets dir before run is built from it. The configuration files go one level above the
  // run folder, where the "run/../" paths of the expected messages look for them.
  explicit ConfigFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/*.dta " + src + "/*.txt " + src + "/*.map " + src +
                 "/*.ans '" + run + "/' && cp " + src + "/../*.txt '" + dir + "/'")
                    .c_str());
    // The copy command's status is not looked at, but a map that did not arrive fails here. EXPECT
    // is needed because an ASSERT macro cannot return from a constructor.
    EXPECT_TRUE(replace_in(run + "/plant.map", " FINISH_TIME = 8.5", " FINISH_TIME = 0.1"));
  }
  // Binary mode keeps NUL bytes and line ends as they are; a file that cannot be opened reads as
  // an empty string.
  std::string read(const std::string& f) const {
    std::ifstream in(dir + "/" + f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void write(const std::string& f, const std::string& text) const {
    std::ofstream(dir + "/" + f, std::ios::binary) << text;
  }
  // Replaces the first occurrence of from in configuration file f.
  void edit(const std::string& f, const std::string& from, const std::string& to) const {
    std::string t = read(f);
    const std::size_t at = t.find(from);
    // A failed ASSERT leaves only edit(): the file stays unedited and the caller goes on, with the
    // test already marked as failed.
    ASSERT_NE(at, std::string::npos) << from;
    write(f, t.replace(at, from.size(), to));
  }
  CaseRun go() const { return run_case(KORVA_EMTCASE, run, kAnswers, "", "plant", kOutFiles); }
  std::string run;
};

// Puts a zero byte after each input byte, which is right for ASCII text only: "Hz" becomes FF FE
// 48 00 7A 00.
std::string utf16le(const std::string& t) {
  std::string o = "\xFF\xFE";
  for (char c : t) o += std::string(1, c) + '\0';
  return o;
}

// The line number of the first line of configuration file f that begins
// with key.
int line_of(const ConfigFolder& f, const std::string& file, const std::string& key) {
  std::istringstream in(f.read(file));
  int n = 0;
  for (std::string l; std::getline(in, l);) {
    ++n;
    // The search may match at position 0 only, so a key further along a line is not taken. Lines
    // count from 1, and 0 comes back only along with a test failure.
    if (l.rfind(key, 0) == 0) return n;
  }
  ADD_FAILURE() << key << " not in " << file;
  return 0;
}

TEST(PlantConfig, DamagedFilesAreNamedAndTheRunGoesOn) {
  const struct {
    const char* name;
    std::function<void(const ConfigFolder&)> damage;
    std::function<std::string(const ConfigFolder&)> said;  // the console line, <dir> the case's folder
  } cases[] = {
      {"a folder named CfgFile51.txt",
       [](const ConfigFolder& f) {
         // The file has to go first, since a folder cannot be created while a file holds its name.
         std::filesystem::remove(f.dir + "/CfgFile51.txt");
         std::filesystem::create_directory(f.dir + "/CfgFile51.txt");
       },
       [](const ConfigFolder&) {
         return "ZUR inverter config file cannot be read: <dir>/run/../CfgFile51.txt is a folder, not a file\n"
                "Running on Defaults!!!\n";
       }},
      {"a folder named Mardo_Cfg1.txt",
       [](const ConfigFolder& f) {
         std::filesystem::remove(f.dir + "/Mardo_Cfg1.txt");
         std::filesystem::create_directory(f.dir + "/Mardo_Cfg1.txt");
       },
       [](const ConfigFolder&) {
         return std::string("Warning: Config file cannot be read: <dir>/run/..//Mardo_Cfg1.txt is a folder, not a file\n");
       }},
      {"CfgFile57.txt saved as UTF-16",
       [](const ConfigFolder& f) { f.write("CfgFile57.txt", utf16le(f.read("CfgFile57.txt"))); },
       [](const ConfigFolder&) {
         return "ZUR inverter config file cannot be read: <dir>/run/../CfgFile57.txt is text in UTF-16 (its "
                "byte-order mark FF FE); save it as plain text (ASCII or UTF-8)\nRunning on Defaults!!!\n";
       }},
      {"Mardo_Cfg1.txt saved as UTF-16",
       [](const ConfigFolder& f) { f.write("Mardo_Cfg1.txt", utf16le(f.read("Mardo_Cfg1.txt"))); },
       [](const ConfigFolder&) {
         return std::string("Warning: Config file cannot be read: <dir>/run/..//Mardo_Cfg1.txt is text in UTF-16 "
                            "(its byte-order mark FF FE); save it as plain text (ASCII or UTF-8)\n");
       }},
      {"a NUL byte first on a line of CfgFile51.txt",
       [](const ConfigFolder& f) { f.edit("CfgFile51.txt", "\nWFilTm", std::string("\n\0WFilTm", 8)); },
       [](const ConfigFolder& f) {
         return "WARNING: <dir>/run/../CfgFile51.txt line " + std::to_string(line_of(f, "CfgFile51.txt", std::string("\0WFilTm", 7))) +
                " holds a NUL byte (column 1): not text, the line is skipped\n";
       }},
      {"a NUL byte first on a line of Mardo_Cfg1.txt",
       [](const ConfigFolder& f) {
         f.edit("Mardo_Cfg1.txt", "\nPvPwrAtCtrl.CtrlKi", std::string("\n\0PvPwrAtCtrl.CtrlKi", 20));
       },
       [](const ConfigFolder& f) {
         return "WARNING: <dir>/run/..//Mardo_Cfg1.txt line " +
                std::to_string(line_of(f, "Mardo_Cfg1.txt", std::string("\0PvPwrAtCtrl.CtrlKi", 19))) +
                " holds a NUL byte (column 1): not text, the line is skipped\n";
       }},
      {"a nominal active power of 2",
       [](const ConfigFolder& f) { f.edit("Mardo_Cfg1.txt", "PwrAtNomPoi 90000", "PwrAtNomPoi 2"); },
       [](const ConfigFolder& f) {
         // The lower bound is 96767.000 / 100 = 967.670, so 2 falls below it.
         return "WARNING: GridService.PwrAtNomPoi value 2 (line " +
                std::to_string(line_of(f, "Mardo_Cfg1.txt", "GridService.PwrAtNomPoi")) +
                ") is outside 967.670 to 96767.000 (a hundredth of GridService.PwrApNomPoi to all of it): not "
                "stored, it keeps 1000.000\n";
       }},
      {"a ride-through band's lower limit of 120 before the upper one of 110",
       [](const ConfigFolder& f) { f.edit("Mardo_Cfg1.txt", "VtgLoLimPc 90", "VtgLoLimPc 120"); },
       [](const ConfigFolder&) {
         return std::string("WARNING: FrtDetection.VtgLoLimPc value 120 is not below 100 % (the band's lower limit "
                            "lies below the voltage it is relative to): not stored\n");
       }},
      {"a rated frequency of 60 Hz on the 50 Hz grid",
       [](const ConfigFolder& f) { f.edit("CfgFile51.txt", "HzRtg 50", "HzRtg 60"); },
       [](const ConfigFolder& f) {
         // The expected text stops before the limits themselves, so their values are not checked.
         return "WARNING: HzRtg value 60 on line " + std::to_string(line_of(f, "CfgFile51.txt", "HzRtg")) +
                " does not fit the frequency limits in force: ";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigFolder f("plant_config");
    c.damage(f);
    const CaseRun r = f.go();
    EXPECT_EQ(r.status, 0) << r.console;
    expect_no_sanitizer_report(r.console);
    // Guards back() below; a failure here ends the whole test, so later cases do not run.
    ASSERT_FALSE(r.rows.empty());
    EXPECT_NEAR(r.rows.back()[0], 0.1, 1e-9);
    std::string console = r.console;
    for (std::size_t at; (at = console.find(f.dir)) != std::string::npos;) console.replace(at, f.dir.size(), "<dir>");
    // said() runs after the damage, so line_of counts in the damaged file. Exactly one match is
    // required: a message printed twice fails as a missing one does.
    EXPECT_EQ(count(console, c.said(f)), 1) << console;
  }
}

}  // namespace
}  // namespace korva::casetest
