// libFuzzer target: feeds arbitrary bytes to the Mardo configuration reader
// as the plant controller's configuration file, read into a block that holds
// the defaults. Every outcome must be a normal return; a crash, a hang or a
// memory error is a fault. The seeds are the configuration files of the
// bundled plant and of the Mardo tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "controllers/mardo/frame/mardo_params.hpp"
#include "textio/textio.hpp"
#include "../../fuzz_config_file.hpp"

using namespace korva;
using namespace korva::mardo;

namespace {

// A block with the defaults as the first call leaves it before its read,
// made once; each input starts from a copy of it.
const MardoInstanceBlock& default_block() {
  static const std::unique_ptr<MardoInstanceBlock> b = [] {
    auto p = std::make_unique<MardoInstanceBlock>();
    std::memset(static_cast<void*>(p.get()), 0, sizeof(MardoInstanceBlock));
    p->Parameters = mrd_MardoParamDefaults();
    mrd_Mardo_SetDefaults(p.get());
    p->Log = kLogStdout;
    return p;
  }();
  return *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::write_config_input("fuzz_mardo_config", "Mardo_Cfg7.txt", data, size);
  static const std::unique_ptr<MardoInstanceBlock> b = std::make_unique<MardoInstanceBlock>();
  std::memcpy(static_cast<void*>(b.get()), &default_block(), sizeof(MardoInstanceBlock));
  MardoLogFile = kLogStdout;
  std::string log, errors;
  textio::set_console_capture(&log);
  textio::set_error_capture(&errors);
  mrd_Mardo_ReadCfgFile("Mardo_Cfg7.txt", b.get());
  textio::set_console_capture(nullptr);
  textio::set_error_capture(nullptr);
  return 0;
}
