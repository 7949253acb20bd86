// The entry's report on its first call: printed once per process, whatever
// the number of calls and instances.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;

TEST(MardoFirstCall, ReportOncePerProcessWithTheBlockSize) {
  // Work in a temporary folder of this test: the entry forms its log and
  // configuration folders from the working folder of its first call.
  const auto dir = std::filesystem::temp_directory_path() / ("mardo_first_call_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  std::vector<double> in(100, 0.0), out(48, -1.0);
  std::vector<std::int32_t> stateA(100000, 0), stateB(100000, 0);
  std::string console;
  textio::set_console_capture(&console);
  const double par0[6] = {999, 0, 1, 0.0, 0.0, 0.04};
  mardo::mrd_Mardo_CInterface(par0, in.data(), out.data(), 0, stateA.data());
  const double par1[6] = {999, 0, 0, 0.04, 0.0, 0.04};
  mardo::mrd_Mardo_CInterface(par1, in.data(), out.data(), 0, stateA.data());
  mardo::mrd_Mardo_CInterface(par0, in.data(), out.data(), 0, stateB.data());
  textio::set_console_capture(nullptr);

  const std::string report =
      "At start of mrd_Mardo_CInterface...\n"
      "Number of bytes used for storing internal state data: 257656\n"
      "This is : 64414 Integer state variables...\n";
  EXPECT_EQ(console.rfind(report, 0), 0u) << console;
  EXPECT_EQ(console.find("At start of"), console.rfind("At start of"));
  EXPECT_EQ(console.find("MARDO ERROR"), std::string::npos);
  EXPECT_EQ(mardo::mrd_Mardo_GetStateSize(), 257656);

  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
}

}  // namespace
