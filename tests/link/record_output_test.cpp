// The record output writer through the test record-file library: file
// names, the tree built from definition lines, samples and display values,
// data sets, and the closing of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "link/output_file.hpp"
#include "link/record_lib.hpp"
#include "record_dump.hpp"
#include "storage/dimensions.hpp"
#include "textio/textio.hpp"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

// Each test works in its own emptied folder with a freshly loaded library. The working folder,
// g_dims and the loaded library are process-wide, so SetUp saves what it changes and TearDown puts
// it back.
class RecordOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A load succeeds without looking at the path while a library is still loaded, so an earlier
    // one has to go first.
    recordlib_unload();
    ASSERT_TRUE(recordlib_load(KORVA_TEST_RECORD_LIB)) << g_recordlib.Failure;
    dims_ = g_dims;
    // Sets the highest channel index the writer accepts: 50 is kept and 51 dropped in
    // ChannelIndexOutsideTheTableIsDropped. The copy in dims_ must be taken before this line.
    g_dims.ND[13] = 50;
    dir_ = fs::path(KORVA_TEST_BINARY_DIR) / "record_output" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The output name is a field of 34 characters: names relative to the
    // test's folder.
    cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(cwd_);
    g_dims = dims_;
    recordlib_unload();
  }
  // A writer for <dir>/case1 with a module tree: module 1 (root record 1)
  // and module 2 (record 5 under it).
  std::unique_ptr<OutputFile> make() {
    std::string failure;
    std::unique_ptr<OutputFile> w(OutputFile::Create("case1", failure));
    EXPECT_NE(w, nullptr) << failure;
    if (w) {
      w->ParseDefinition("1 1 -1 1");
      // Reads as module 2 under module 1 with record 5, so what later lines put into module 2
      // appears below /1/5.
      w->ParseDefinition("2 2 1 5 Sub \"Sub module\"");
    }
    return w;
  }
  // Ends the writer and reads back its file. The name is fetched first because w is null
  // afterwards, and the dump comes last because the test library writes the file only at close.
  RecordDump close(std::unique_ptr<OutputFile>& w) {
    const std::string name = w->FileName();
    w.reset();
    return RecordDump(name);
  }
  fs::path dir_, cwd_;
  Dimensions dims_;
};

TEST_F(RecordOutput, FileNameTakesTheNextNumberWhenTaken) {
  std::string failure;
  const std::string base = "case1";
  // Pass 0 gets case1.hdout, pass 1 case1_1.hdout and pass 2 case1_2.hdout, since each pass leaves
  // its name taken for the next. The blanks around the name given to Create must not reach the
  // file name.
  for (int taken = 0; taken <= 2; ++taken) {
    std::unique_ptr<OutputFile> w(OutputFile::Create("  " + base + "   ", failure));
    ASSERT_NE(w, nullptr) << failure;
    const std::string expected = taken == 0 ? base + ".hdout" : base + "_" + std::to_string(taken) + ".hdout";
    EXPECT_EQ(w->FileName(), expected);
    w.reset();
    // A directory of that name makes the next attempt use the next number.
    fs::remove(expected);
    fs::create_directory(expected);
  }
}

TEST_F(RecordOutput, MissingFolderFailsAtOnce) {
  std::string failure;
  OutputFile* w = OutputFile::Create("nofolder/case1", failure);
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(failure.find("nofolder"), std::string::npos) << failure;
  EXPECT_NE(failure.find("does not exist"), std::string::npos) << failure;
}

TEST_F(RecordOutput, OpenCreatesDataSetOneAndTheCommonDomain) {
  auto w = make();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->DataSetId(), 1);
  const RecordDump d = close(w);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.dataset_order, std::vector<int>{1});
  const std::string dom = "/" + std::to_string(0x100001);
  EXPECT_EQ(d.kind.at(dom), "trace");
  EXPECT_EQ(d.attr(dom, "Name"), "PGB:Domain");
  EXPECT_EQ(d.attr(dom, "Description"), "PGB:Domain");
  const auto* s = d.stream(1, dom);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->header.at("Name"), "Domain");
  EXPECT_EQ(s->header.at("DataName"), "PGB:Domain");
  EXPECT_EQ(s->header.at("Unit"), "s");
  for (const char* k : {"Group", "Description", "Component"}) EXPECT_EQ(s->header.at(k), "Domain") << k;
}

TEST_F(RecordOutput, DefinitionLinesBuildTheTreeWithTabledAttributes) {
  auto w = make();
  ASSERT_TRUE(w);
  // The fields are kind 3, channel index 1, trace 101, module 2, record 7, then name, group, unit,
  // maximum and minimum. Module 2 is /1/5, so the trace ends up at /1/5/7/0/101, with the data
  // record 0 in between.
  w->ParseDefinition("3 1 101 2 7 \"V bus\" Volts kV 2.5 -2.5");
  w->ParseDefinition("3 2 102 99 8 Lost Volts kV 1 -1");  // module 99 is not defined
  w->ParseDefinition("5 1 2 3 4 five");                    // kind 5 is ignored
  // Kind 6 puts a display group at record 9 of module 2; its trace Ia takes the first display
  // number 0x200001 and a domain of its own, 0x100002.
  w->ParseDefinition("6 0 2 9 Scope Ia");
  const RecordDump d = close(w);
  ASSERT_TRUE(d.ok);
  struct Row {
    std::string path, name, description, source;
  };
  const Row rows[] = {
      {"/1", "Root", "Root", "Module"},
      {"/1/5", "Sub", "Sub module", "Module"},
      {"/1/5/7", "V bus", "Output Channel", "PGB"},
      {"/1/5/7/0", "Record", "", "Data"},
      {"/1/5/7/0/101", "PGB:Data", "V bus:PGB:Trace:101", "Trace"},
      {"/1/5/9", "Scope", "", "Graphics"},
      {"/1/5/9/0", "Record", "", "Data"},
      {"/1/5/9/0/" + std::to_string(0x200001), "Ia", "Scope:Graphics:Ia", "Trace"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(d.attr(r.path, "Name"), r.name) << r.path;
    EXPECT_EQ(d.attr(r.path, "Description"), r.description) << r.path;
    EXPECT_EQ(d.attr(r.path, "Source"), r.source) << r.path;
  }
  const std::string disp_dom = "/" + std::to_string(0x100002);
  EXPECT_EQ(d.attr(disp_dom, "Name"), "Ia:Domain");
  // Nothing for module 99 or for kind 5.
  for (const std::string& p : d.records) {
    // Record 8 is the one the line for module 99 asked for; a search for "/8" finds it under
    // whatever parent.
    EXPECT_EQ(p.find("/8"), std::string::npos) << p;
    EXPECT_EQ(d.attr(p, "Name").find("five"), std::string::npos) << p;
  }
  const auto* s = d.stream(1, "/1/5/7/0/101");
  ASSERT_NE(s, nullptr);
  const std::map<std::string, std::string> header{
      {"DataName", "PGB:Data"}, {"Component", "V bus"}, {"Group", "Volts"}, {"Unit", "kV"},
      {"Description", "V bus:PGB:Trace:101"}, {"Max", "2.5"}, {"Min", "-2.5"}, {"TimeDomain", "PGB:Domain"}};
  // Comparing the whole map also catches a header field too many. Max and Min are texts, so "2.5"
  // has to match to the letter.
  EXPECT_EQ(s->header, header);
}

TEST_F(RecordOutput, TokensKeepQuotedBlanksAndAreCutToTheirRoom) {
  std::size_t pos = 0;
  const std::string line = "  3 \"a b\"  c\\ d \"" + std::string(40, 'x') + "\"";
  EXPECT_EQ(next_token(line, pos, 7), "3");
  EXPECT_EQ(next_token(line, pos, 127), "a b");
  EXPECT_EQ(next_token(line, pos, 127), "c d");
  // A room of 31 yields 30 characters. The 10 left over are skipped, as the check of pos shows, so
  // they cannot turn up as the next token.
  EXPECT_EQ(next_token(line, pos, 31), std::string(30, 'x'));
  EXPECT_EQ(pos, line.size());
  EXPECT_EQ(next_token(line, pos, 15), "");
}

// A quote left open runs to the end of the line, whose field is padded
// with blanks: the text ends at its last non-blank, with one warning.
TEST_F(RecordOutput, UnclosedQuoteEndsAtTheLastNonBlankWithOneWarning) {
  std::size_t pos = 0;
  bool unclosed = false;
  const std::string padded = "3 \"V bus" + std::string(90, ' ');
  EXPECT_EQ(next_token(padded, pos, 7, &unclosed), "3");
  EXPECT_FALSE(unclosed);
  EXPECT_EQ(next_token(padded, pos, 127, &unclosed), "V bus");
  EXPECT_TRUE(unclosed);
  std::string console;
  textio::set_console_capture(&console);
  auto w = make();
  ASSERT_TRUE(w);
  w->ParseDefinition("3 1 101 2 7 \"Ia" + std::string(90, ' '));
  w->ParseDefinition("3 2 102 2 8 \"I b" + std::string(90, ' '));
  // The capture points at a local string, so it has to be taken off before the test ends.
  textio::set_console_capture(nullptr);
  const RecordDump d = close(w);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.attr("/1/5/8", "Name"), "I b");
  EXPECT_EQ(d.attr("/1/5/7", "Name"), "Ia");
  const std::string warning = "Record output: a \"DATAStruct:\" line ends inside quotes;";
  EXPECT_NE(console.find(warning), std::string::npos) << console;
  // First and last occurrence at the same place means exactly one; the check before it rules out
  // that both are npos.
  EXPECT_EQ(console.find(warning), console.rfind(warning)) << console;
  EXPECT_NE(console.find("its text ends at its last non-blank"), std::string::npos) << console;
}

TEST_F(RecordOutput, ChannelIndexOutsideTheTableIsDropped) {
  auto w = make();
  ASSERT_TRUE(w);
  w->ParseDefinition("3 -1 101 2 7 Neg V kV 1 -1");
  w->ParseDefinition("3 51 102 2 8 High V kV 1 -1");
  w->ParseDefinition("3 50 103 2 9 Last V kV 1 -1");
  // Indices -1 to 51 reach past both ends of the table. Channel 50 is the only one defined within
  // it, so its trace gets the one stored value.
  for (int i = -1; i <= 51; ++i) w->AddSample(i, 1.0, 0.0);
  const RecordDump d = close(w);
  EXPECT_FALSE(d.has("/1/5/7/0/101"));
  EXPECT_FALSE(d.has("/1/5/8/0/102"));
  EXPECT_EQ(d.values(1, "/1/5/9/0/103"), std::vector<double>{1.0});
}

TEST_F(RecordOutput, SamplesAppendOncePerTimeAndTheDomainOncePerStep) {
  auto w = make();
  ASSERT_TRUE(w);
  w->ParseDefinition("3 1 101 2 7 A V kV 1 -1");
  w->ParseDefinition("3 2 102 2 8 B V kV 1 -1");
  w->AddSample(1, 1.5, 0.0);
  w->AddSample(1, 9.0, 0.0);  // same time: not appended
  // The last time is kept per channel: channel 2 still takes a value at 0.0 after channel 1 has
  // used that time.
  w->AddSample(2, 2.5, 0.0);
  w->AddSample(1, 1.25, 0.001);
  w->AddSample(2, 2.25, 0.001);
  w->AddSample(3, 7.0, 0.002);  // no channel 3
  const RecordDump d = close(w);
  EXPECT_EQ(d.values(1, "/1/5/7/0/101"), (std::vector<double>{1.5, 1.25}));
  EXPECT_EQ(d.values(1, "/1/5/8/0/102"), (std::vector<double>{2.5, 2.25}));
  // Four stored samples at two times give two domain values, and the time 0.002 is missing because
  // channel 3 does not exist.
  EXPECT_EQ(d.values(1, "/" + std::to_string(0x100001)), (std::vector<double>{0.0, 0.001}));
}

TEST_F(RecordOutput, DisplayValuesReuseTheirDataRecordByName) {
  auto w = make();
  ASSERT_TRUE(w);
  // Trailing blanks do not count in the name, so this call and the next share data record 0 and
  // its trace.
  w->AddGraph(2, 4, 1.0, 0.0, "Pd     ");
  w->AddGraph(2, 4, 2.0, 0.5, "Pd");
  w->AddGraph(2, 4, 3.0, 0.5, "Qd");
  w->AddGraph(77, 4, 3.0, 0.5, "Xd");  // module 77 unknown: nothing
  const RecordDump d = close(w);
  EXPECT_EQ(d.attr("/1/5/4", "Name"), "Graphics");
  EXPECT_EQ(d.attr("/1/5/4", "Source"), "Graphics");
  const std::string pd = "/1/5/4/0/" + std::to_string(0x200001);
  const std::string qd = "/1/5/4/1/" + std::to_string(0x200002);
  EXPECT_EQ(d.attr(pd, "Name"), "Pd");
  EXPECT_EQ(d.values(1, pd), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(d.values(1, qd), (std::vector<double>{3.0}));
  EXPECT_FALSE(d.has("/1/5/4/2"));
  const std::string pd_dom = "/" + std::to_string(0x100002);
  EXPECT_EQ(d.attr(pd_dom, "Name"), "Pd:Domain");
  EXPECT_EQ(d.values(1, pd_dom), (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(d.stream(1, pd)->header.at("Group"), "Graphics");
}

TEST_F(RecordOutput, FinishWritesDataSetTwoHeadersAndResetsLastValues) {
  auto w = make();
  ASSERT_TRUE(w);
  // Channel 2 comes before channel 1 here, so the order check below can tell index order from
  // definition order.
  w->ParseDefinition("3 2 102 2 8 B V kV 1 -1");
  w->ParseDefinition("3 1 101 2 7 A V kV 1 -1");
  w->ParseDefinition("6 0 2 9 Scope Ia");
  w->AddSample(1, 1.0, 0.0);
  w->Finish();
  EXPECT_EQ(w->DataSetId(), 2);
  w->ParseDefinition("3 3 103 2 10 C V kV 1 -1");  // after Finish: ignored
  w->AddSample(1, 4.0, 0.0);                       // last time was reset: appended
  w->Finish();
  EXPECT_EQ(w->DataSetId(), 3);
  const RecordDump d = close(w);
  EXPECT_EQ(d.dataset_order, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(d.has("/1/5/10"));
  std::vector<std::string> order;
  for (const auto& s : d.datasets.at(2)) order.push_back(s.path);
  const std::string dom = "/" + std::to_string(0x100001);
  const std::string ia_dom = "/" + std::to_string(0x100002);
  const std::string ia = "/1/5/9/0/" + std::to_string(0x200001);
  // Headers go out by channel index, with the common domain right after the first channel, then
  // the display's domain before its trace.
  EXPECT_EQ(order, (std::vector<std::string>{"/1/5/7/0/101", dom, "/1/5/8/0/102", ia_dom, ia}));
  EXPECT_EQ(d.values(1, "/1/5/7/0/101"), std::vector<double>{1.0});
  EXPECT_EQ(d.values(2, "/1/5/7/0/101"), std::vector<double>{4.0});
  EXPECT_EQ(d.values(2, dom), std::vector<double>{0.0});
  // Channel 2 never got a sample, but its header is repeated in data set 2.
  EXPECT_EQ(d.stream(2, "/1/5/8/0/102")->header.at("Component"), "B");
}

TEST_F(RecordOutput, DestructorClosesTheFile) {
  auto w = make();
  ASSERT_TRUE(w);
  const std::string name = w->FileName();
  EXPECT_EQ(fs::file_size(name), 0u);  // the test library writes at close
  w.reset();
  EXPECT_GT(fs::file_size(name), 0u);
  EXPECT_TRUE(RecordDump(name).has("/1"));
}

TEST(RecordLibrary, LoadNeedsBothEntryPoints) {
  recordlib_unload();
  void* f = nullptr;
  // With nothing loaded, open returns 65535 instead of calling into a library.
  EXPECT_EQ(recordlib_open("x.hdout", 3, nullptr, &f), 65535);
  EXPECT_FALSE(recordlib_load("/nonexistent/record_lib.so"));
  EXPECT_NE(g_recordlib.Failure.find("cannot be loaded"), std::string::npos);
  // This library is found but lacks an entry point. The failed load leaves module null, and the
  // next load, with the full library, succeeds.
  EXPECT_FALSE(recordlib_load(KORVA_TEST_RECORD_LIB_NARROW));
  EXPECT_NE(g_recordlib.Failure.find("OpenRecordFileHandleW"), std::string::npos);
  EXPECT_EQ(g_recordlib.module, nullptr);
  EXPECT_TRUE(recordlib_load(KORVA_TEST_RECORD_LIB));
  EXPECT_TRUE(recordlib_load("/nonexistent/record_lib.so"));  // loaded once
  recordlib_unload();
}

}  // namespace
}  // namespace korva::test
