// libFuzzer target: the bytes a design environment sends after the
// byte-order probe, fed over a real connection to the link's frame decoding
// and message handling. Every outcome must be a normal return or an orderly
// end of the run through the abort point; a crash, a hang or a memory error
// is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../fake_peer.hpp"
#include "link/exchange.hpp"
#include "link/gui_messages.hpp"
#include "link/primitives.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

using namespace korva;

namespace {

// Values requests (code 6) for more than a few thousand values are passed
// over: each is legal and is answered with a frame of up to 16 MB, so that a
// few of them would spend the fuzzing time on copying. Frames are found by
// their length words, in this machine's byte order as the probe announces.
bool requests_are_small(const std::uint8_t* data, std::size_t size) {
  std::size_t p = 0;
  while (p + 16 <= size) {
    std::int32_t len = 0, code = 0, count = 0;
    std::memcpy(&len, data + p, 4);
    std::memcpy(&code, data + p + 4, 4);
    std::memcpy(&count, data + p + 12, 4);
    if (code == 6 && count > 4096) return false;
    if (len < 8 || static_cast<std::size_t>(len) > size - p) break;
    p += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // More than a socket buffer would block the sending side before the
  // program reads.
  if (size > 65536 || !requests_are_small(data, size)) return 0;
  std::string console;
  textio::set_console_capture(&console);
  // The design environment's control array, as a linked run has it.
  g_dims.ND[16] = 8;
  g_case.CX.allocate(8, 1, 1, 1, true);
  {
    test::FakePeer peer;
    ExchangeTcp x;
    if (!x.Connect("127.0.0.1", peer.port) || !peer.accept()) std::abort();
    peer.send_probe();
    peer.send_raw(std::vector<unsigned char>(data, data + size));
    // The peer goes away after its bytes: every wait of the program ends.
    peer.close_conn();
    g_link.GuiLink = &x;
    g_run.LinkActive = true;
    try {
      // Each call handles messages until a grant or the end of the link.
      for (int k = 0; k < 64 && !x.broken(); ++k) {
        int32 allowance = 0, stop = 0;
        GUI_MESSAGES(allowance, stop);
      }
    } catch (const RunAbort&) {
    }
    g_link.GuiLink = nullptr;
    g_run.LinkActive = false;
  }
  g_case.CX.release();
  textio::set_console_capture(nullptr);
  return 0;
}
