// Command options and options files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/options.hpp"
#include "run/run_state.hpp"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// create_directories does nothing when the folder is already there, so this can be called for each
// file. The folder is shared and not emptied between tests, which is why the tests use different
// file names.
fs::path temp_dir() {
  fs::path d = fs::path(KORVA_TEST_BINARY_DIR) / "options";
  fs::create_directories(d);
  return d;
}

// Binary mode keeps line ends byte for byte, which the "\r\n" case depends on. The temporary
// stream closes at the end of its statement, so the file is complete on disk before its path is
// handed back.
fs::path write_file(const std::string& name, const std::string& text) {
  const fs::path p = temp_dir() / name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

CommandOptions parse(std::vector<std::string> args) {
  CommandOptions o;
  o.Parse(args);
  return o;
}

TEST(Options, DefaultsAndCommandLine) {
  const CommandOptions d;
  EXPECT_EQ(d.Port(), -1);
  EXPECT_EQ(d.ClientId(), 1);
  EXPECT_FALSE(d.Host());
  EXPECT_FALSE(d.Standalone());

  // -port stands twice and the later value wins, so 6000 is expected and not 5000.
  const CommandOptions o = parse({"prog", "-v5", "-port", "5000", "-port", "6000", "-id", "7", "-host", "10.0.0.2",
                                  "-locale", "english-us", "-standalone", "-plexum", "lib.so", "-out", "x"});
  EXPECT_EQ(o.Port(), 6000);
  EXPECT_EQ(o.ClientId(), 7);
  EXPECT_EQ(*o.Host(), "10.0.0.2");
  EXPECT_EQ(*o.Locale(), "english-us");
  EXPECT_TRUE(o.Standalone());
  EXPECT_TRUE(o.TransportGiven());
  EXPECT_EQ(*o.TransportLibrary(), "lib.so");
  EXPECT_EQ(*o.OutputName(), "x");
}

TEST(Options, ValuesTakenAsTheyStand) {
  EXPECT_FALSE(parse({"prog", "-host"}).Host());                 // last option without value
  EXPECT_EQ(*parse({"prog", "-host", "-port"}).Host(), "-port");  // the next argument whatever it is
  // Text that is no number gives 0, not the default of -1. A number too large for 32 bits stops at
  // the largest value, 2147483647.
  EXPECT_EQ(parse({"prog", "-port", "abc"}).Port(), 0);
  EXPECT_EQ(parse({"prog", "-port", "99999999999"}).Port(), 2147483647);
}

TEST(Options, OutputTypeIsHandedToTheSolverInEveryCase) {
  struct Case {
    const char* value;
    int32 expected;
  } cases[] = {{"bin", 1}, {"legacy", 0}, {"BIN", 0}};
  for (const Case& c : cases) {
    // Start from 5, which no case expects, so a Parse that left the global untouched would fail.
    // "BIN" giving 0 shows that the match is case-sensitive.
    g_run.OutputType = 5;
    const CommandOptions o = parse({"prog", "-outtype", c.value});
    EXPECT_EQ(o.OutTypeOption(), c.expected) << c.value;
    EXPECT_EQ(g_run.OutputType, c.expected) << c.value;
  }
  // g_run outlives the test, so the value is put back for those that run later in the same
  // process.
  g_run.OutputType = 0;
}

TEST(Options, FileTokens) {
  struct Case {
    // An opening quote ends the token before it, so -out"run 1" gives two tokens, while \" is a
    // plain character. A newline ends a token even inside quotes, but the quoted state carries on:
    // "next line" keeps its space. An empty pair of quotes still counts as a token.
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"-host \"my host\" -port 5000\n", {"-host", "my host", "-port", "5000"}},
      {"-out\"run 1\"\n", {"-out", "run 1"}},
      {"a\\\"b c\n", {"a\"b", "c"}},
      {"\"open quote\nnext line\" tail\n", {"open quote", "next line", "tail"}},
      {"\"\" x\n", {"", "x"}},
      {"  \t\n\n one\r\n", {"one"}},
  };
  for (const Case& c : cases) {
    const fs::path p = write_file("tokens.txt", c.text);
    EXPECT_EQ(CommandOptions::Tokenize(p.string()), c.tokens) << c.text;
  }
}

TEST(Options, FileLimits) {
  std::string many;
  // Of the 300 tokens t0 to t299, the first 256 are kept, so the last one is t255.
  for (int k = 0; k < 300; ++k) many += "t" + std::to_string(k) + " ";
  const auto toks = CommandOptions::Tokenize(write_file("many.txt", many + "\n").string());
  ASSERT_EQ(toks.size(), 256u);
  EXPECT_EQ(toks.back(), "t255");
  const auto longtok = CommandOptions::Tokenize(write_file("long.txt", std::string(1500, 'a')).string());
  ASSERT_FALSE(longtok.empty());
  EXPECT_EQ(longtok[0].size(), 1022u);
}

TEST(Options, ConfigOptionsTakeEffectAtTheirPlace) {
  const fs::path p = write_file("c.txt", "-host \"my host\" -port 5000\n");
  // The file's options act where -config stands: port 1 is overwritten by the file's 5000, and -id
  // after it still counts. With the order turned round below, the command line's port 1 wins.
  const CommandOptions o = parse({"prog", "-port", "1", "-config", p.string(), "-id", "3"});
  EXPECT_EQ(*o.Host(), "my host");
  EXPECT_EQ(o.Port(), 5000);
  EXPECT_EQ(o.ClientId(), 3);
  const CommandOptions later = parse({"prog", "-config", p.string(), "-port", "1"});
  EXPECT_EQ(later.Port(), 1);
}

// Files f1 .. f25: file k sets the port to k and names file k + 1.
TEST(Options, NestingStopsAfterTwentyFiles) {
  // In each file -port comes before -config, so the final port tells the number of the last file
  // read. Without a limit it would be 25; 20 shows that the file named by n20.txt was not opened.
  for (int k = 1; k <= 25; ++k) {
    write_file("n" + std::to_string(k) + ".txt",
               "-port " + std::to_string(k) + " -config " + (temp_dir() / ("n" + std::to_string(k + 1) + ".txt")).string() +
                   "\n");
  }
  CommandOptions o;
  o.Parse(std::vector<std::string>{"prog", "-config", (temp_dir() / "n1.txt").string()});
  EXPECT_EQ(o.Port(), 20);
  EXPECT_EQ(o.Depth(), 0);
}

TEST(Options, MissingFileLeavesTheDepth) {
  write_file("m2.txt", "-port 2\n");
  // The first -config names a file that is never written. Parsing must go on to the second one,
  // which sets port 2, and the depth must be back at 0 afterwards.
  write_file("m1.txt", "-config " + (temp_dir() / "missing.txt").string() + " -config " +
                           (temp_dir() / "m2.txt").string() + "\n");
  CommandOptions o;
  o.Parse(std::vector<std::string>{"prog", "-config", (temp_dir() / "m1.txt").string()});
  EXPECT_EQ(o.Port(), 2);
  EXPECT_EQ(o.Depth(), 0);
}

}  // namespace
}  // namespace korva::test
