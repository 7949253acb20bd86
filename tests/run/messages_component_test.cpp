// The component message reporter: console layout with the identity tail and
// the 80-column breaking, and link message 14 on a linked run.
#include <gtest/gtest.h>

#include "messages_support.hpp"
#include "run/component_messages.hpp"

namespace korva {
namespace {

using testing::join_lines;

class ComponentMessages : public testing::MessagesTest {};

const std::string kTail53 = "[           5 :           3 ]";

struct LayoutCase {
  int32 id1, id2, severity, line_count;
  std::string text;
  std::vector<std::string> lines;
};

TEST_F(ComponentMessages, ConsoleLayout) {
  const std::vector<LayoutCase> cases = {
      {0, 0, 1, 1, "Plain warning.", {" ***WARN*** Plain warning."}},
      {5, 3, 2, 1, "Bad value.", {" ***ERROR** Bad value." + kTail53}},
      {5, 3, 7, 2, "Note.", {" ***INFO*** Note." + kTail53}},
      {5, 3, 0, 1, "Note.", {" ***INFO*** Note." + kTail53}},
      {5, 3, 1, 0, "Middle line.", {" ***WARN*** Middle line."}},
      {5, 3, 1, -1, "Last line.", {" ***WARN*** Last line."}},
      {12, 0, 1, 1, "id2 zero.", {" ***WARN*** id2 zero.[          12 :           0 ]"}},
      {12, -4, 1, 1, "x", {" ***WARN*** x[          12 :          -4 ]"}},
      {-1, 4, 1, 1, "no id", {" ***WARN*** no id"}},
      {0, 0, 1, 1, "", {" ***WARN*** "}},
      // Trailing blanks stay in front of the identity.
      {5, 3, 1, 1, "blanks   ", {" ***WARN*** blanks   " + kTail53}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(component_message_lines(c.id1, c.id2, c.severity, c.line_count, c.text), c.lines) << c.text;
  }
}

TEST_F(ComponentMessages, LinesBreakAtEightyColumns) {
  // Prefix line " ***WARN*** " holds 12 columns; a text of 60 leaves room for
  // "[" (column 73) but not for the 12 columns of id1.
  const std::string t60(60, 'a');
  std::vector<std::string> lines = component_message_lines(5, 3, 1, 1, t60);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ***WARN*** " + t60 + "[");
  EXPECT_EQ(lines[1], "            5 :           3 ]");

  // A text too long for the rest of the prefix line leaves the prefix alone.
  const std::string t70(70, 'b');
  lines = component_message_lines(0, 0, 1, 1, t70);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ***WARN*** ");
  EXPECT_EQ(lines[1], " " + t70);

  // A 600-character text is broken over lines filled to column 80.
  std::string t600;
  for (int i = 0; i < 600; ++i) t600 += static_cast<char>('A' + i % 26);
  lines = component_message_lines(0, 0, 2, 1, t600);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], " ***ERROR** ");
  std::string joined;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i][0], ' ');
    EXPECT_LE(lines[i].size(), 80u);
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i].size(), 80u);
    }
    joined += lines[i].substr(1);
  }
  EXPECT_EQ(joined, t600);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u);
}

TEST_F(ComponentMessages, StandAloneWritesTheConsole) {
  COMP_MESSAGE(12, 4, 2, 2, "First line.");
  COMP_MESSAGE(12, 4, 2, -1, "Second line.");
  COMP_WARNING(0, 0, 1, "A warning.");
  EXPECT_EQ(output(), join_lines({" ***ERROR** First line.[          12 :           4 ]",
                                  " ***ERROR** Second line.", " ***WARN*** A warning."}));
}

TEST_F(ComponentMessages, LinkedSendsOneMessageFourteen) {
  link_up();
  COMP_MESSAGE(12, 4, 2, 2, "First line.");
  EXPECT_TRUE(received({}).empty());  // begun, not yet sent
  COMP_MESSAGE(12, 4, 2, -1, "Second line.  ");
  COMP_MESSAGE(0, 0, 7, 1, "");
  COMP_MESSAGE(1, 2, 1, 3, "a");
  COMP_MESSAGE(1, 2, 1, 0, "b");
  COMP_MESSAGE(1, 2, 1, -1, "c");
  EXPECT_EQ(received({"iiiiiss", "iiiiis", "iiiiisss"}), (std::vector<std::string>{
                             "i:14", "i:12", "i:4", "i:2", "i:2", "s:First line.", "s:Second line.  ", "send",  //
                             "i:14", "i:0", "i:0", "i:7", "i:1", "s:", "send",                                //
                             "i:14", "i:1", "i:2", "i:1", "i:3", "s:a", "s:b", "s:c", "send"}));
  EXPECT_EQ(output(), "");
}

// COMP_MESSAGE keeps 512 characters of a text; the link carries at most
// 511 of them before the zero byte.
TEST_F(ComponentMessages, LinkedTextIsCutToTheLinksLimit) {
  link_up();
  std::string t600;
  for (int i = 0; i < 600; ++i) t600 += static_cast<char>('a' + i % 26);
  COMP_WARNING(0, 0, 1, t600);
  const std::vector<std::string> events = received({"iiiiis"});
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[3], "i:1");  // severity of a warning
  EXPECT_EQ(events[5], "s:" + t600.substr(0, kMaxLinkText));
}

TEST_F(ComponentMessages, SetComponentIdNeedsBothIdsPositive) {
  SET_COMP_ID(3, 9);
  EXPECT_EQ(g_msg.MsgArgs.id1, 3);
  EXPECT_EQ(g_msg.MsgArgs.id2, 9);
  SET_COMP_ID(0, 5);
  SET_COMP_ID(5, -1);
  SET_COMP_ID(-2, -2);
  EXPECT_EQ(g_msg.MsgArgs.id1, 3);
  EXPECT_EQ(g_msg.MsgArgs.id2, 9);
}

}  // namespace
}  // namespace korva
