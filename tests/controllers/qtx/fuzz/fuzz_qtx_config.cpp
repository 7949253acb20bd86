// libFuzzer target: feeds arbitrary bytes to the QTX configuration reader as
// a unit's configuration file, read into a block as the frame's set-up
// leaves it. Every outcome must be a normal return; a crash, a hang or a
// memory error is a fault. The seeds are the configuration files of the
// bundled plant and of the QTX tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "controllers/qtx/qtx_config.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_rating_sets.hpp"
#include "textio/textio.hpp"
#include "../../fuzz_config_file.hpp"

using namespace korva;

namespace {

// A block as the set-up chain leaves it before the configuration read, made
// once; each input starts from a copy of it.
const QtxInstanceBlock& set_up_block() {
  static const std::unique_ptr<QtxInstanceBlock> b = [] {
    auto p = std::make_unique<QtxInstanceBlock>();
    std::memset(p.get(), 0, sizeof(QtxInstanceBlock));
    ZUR_QTX_SaveGlobals(p->Statics);
    ZUR_QTX_SetDefaults(p.get());
    ZUR_QTX_RatingSet_04101(p.get());
    QtxWrapPar par;
    par.ModelCode = 0x4101;
    ZUR_QTX_FinishModel(&par, p.get());
    std::snprintf(p->hdr.CfgDir, sizeof p->hdr.CfgDir, "%s", "./");
    return p;
  }();
  return *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::write_config_input("fuzz_qtx_config", "CfgFile7.txt", data, size);
  static const std::unique_ptr<QtxInstanceBlock> b = std::make_unique<QtxInstanceBlock>();
  std::memcpy(static_cast<void*>(b.get()), &set_up_block(), sizeof(QtxInstanceBlock));
  std::string log;
  textio::set_console_capture(&log);
  ZUR_QTX_ReadCfgFile(7, b.get());
  textio::set_console_capture(nullptr);
  return 0;
}
