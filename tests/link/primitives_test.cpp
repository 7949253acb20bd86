// Link primitives, conversions and solver services.
#include <ctime>
#include <gtest/gtest.h>

#include "link_fixture.hpp"

namespace korva::test {
namespace {

TEST(Primitives, TextFieldsArePaddedAndCut) {
  Linked l;
  // Fields are read at a width of 34: "abcde" gets 29 blanks added, and the 40 letters lose their
  // last six.
  l.peer.send(Msg().i(10).s("abcde").s(std::string(40, 'q')));
  ASSERT_TRUE(link_recv_message(0, true));
  int32 code = 0;
  link_recv_int(0, code);
  std::string f1, f2;
  link_recv_string(0, 34, f1);
  link_recv_string(0, 34, f2);
  EXPECT_EQ(f1, "abcde" + std::string(29, ' '));
  EXPECT_EQ(f2, std::string(34, 'q'));
}

TEST(Primitives, SentValues) {
  Linked l;
  link_send_int(0, 11);
  // Reals sent as text keep four significant digits and turn to an exponent when large: 123456
  // becomes 1.235e+05.
  link_send_real_text(0, 0.000123456);
  link_send_real_text(0, 123456.0);
  link_send_real_pair(0, 1.5, -2.0);
  // The length of 7 is given because the string would otherwise end at the zero byte. The sent
  // text does end there, but the two blanks before it stay.
  link_send_string(0, std::string("ab  \0cd", 7));
  ASSERT_TRUE(link_send_message(0));
  auto r = l.peer.recv();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->i(), 11);
  EXPECT_EQ(r->s(), "0.0001235");
  EXPECT_EQ(r->s(), "1.235e+05");
  EXPECT_EQ(r->r(), 1.5);
  EXPECT_EQ(r->r(), -2.0);
  EXPECT_EQ(r->s(), "ab  ");
  EXPECT_TRUE(r->at_end());
}

TEST(Primitives, WithoutLinkNothingHappens) {
  ASSERT_EQ(g_link.GuiLink, nullptr);
  EXPECT_FALSE(link_recv_message(0, true));
  EXPECT_FALSE(link_ready(0));
  EXPECT_FALSE(link_send_message(0));
  // Starts at 5 to show that the receive overwrites its argument with 0 when there is no link.
  int32 v = 5;
  link_recv_int(0, v);
  EXPECT_EQ(v, 0);
}

TEST(Conversions, FixedFields) {
  char text[16];
  // Trailing blanks are dropped on the way to a C string, and a zero byte ends the text early,
  // whatever follows it.
  f2c_string(text, "AB        ", 10);
  EXPECT_STREQ(text, "AB");
  f2c_string(text, "AB\0xyzxyzx", 10);
  EXPECT_STREQ(text, "AB");
  char field[6];
  // The fixed field is filled to its full width with no terminating zero, so the check has to pass
  // the length itself.
  c2f_string(field, "xy", 6);
  EXPECT_EQ(std::string(field, 6), "xy    ");
  c2f_string(field, "toolongtext", 6);
  EXPECT_EQ(std::string(field, 6), "toolon");

  unsigned char buf[8];
  // A size of 2 stores a 16-bit integer, so 70000 comes back as 70000 - 65536 = 4464; size 0 keeps
  // the full value. For reals, size 4 rounds to float and 0 keeps the double.
  put_int_arg(buf, 2, 70000);
  EXPECT_EQ(get_int_arg(buf, 2), static_cast<int16>(70000));
  put_int_arg(buf, 0, 70000);
  EXPECT_EQ(get_int_arg(buf, 0), 70000);
  put_real_arg(buf, 4, 0.1);
  EXPECT_EQ(get_real_arg(buf, 4), static_cast<double>(0.1f));
  put_real_arg(buf, 0, 0.1);
  EXPECT_EQ(get_real_arg(buf, 0), 0.1);
}

TEST(Services, BitFieldStampCpuTime) {
  const int32 word = (11 << 24) | (3 << 16) | 7;
  // The arguments are the lowest bit and the width. Seven bits from bit 24 reach bit 30 and leave
  // out the sign bit.
  EXPECT_EQ(bit_field(word, 24, 7), 11);
  EXPECT_EQ(bit_field(word, 16, 8), 3);
  EXPECT_EQ(bit_field(word, 0, 16), 7);
  std::string stamp;
  build_stamp(stamp, 32);
  EXPECT_EQ(stamp, "Build# 20220228" + std::string(17, ' '));
}

// The closing report's processor time is the process's own: after some 60 ms
// of work it gives what the C library's clock gives, to a few milliseconds.
TEST(Services, CpuTimeIsTheProcessorTimeUsed) {
  // volatile keeps the compiler from removing the loop whose only purpose is to use up processor
  // time.
  volatile double sink = 0.0;
  const std::clock_t begin = std::clock();
  while (std::clock() - begin < CLOCKS_PER_SEC * 6 / 100) sink = sink + 1.0;
  int32 h = -1, m = -1, s = -1, ms = -1;
  cpu_time_hms(h, m, s, ms);
  const double got = ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
  const double clock_ms = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  // Time used by earlier tests in the process counts too, so 60 ms is only a lower bound; the
  // close check is against clock().
  EXPECT_GE(got, 60.0);
  EXPECT_NEAR(got, clock_ms, 10.0);
  EXPECT_TRUE(m >= 0 && m < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000);
}

}  // namespace
}  // namespace korva::test
