// The hand-over table generator's run: the QTX instance of the hand-over
// test (tests/controllers/qtx/qtx_feed_drive.hpp) from a start image of its
// block, for a number of calls; writes the block after the run.
// Usage: drive CASES_DIR CALLS START_IMAGE OUT_IMAGE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../tests/controllers/qtx/qtx_feed_drive.hpp"

int main(int argc, char** argv) {
  using namespace korva;
  if (argc != 5) {
    std::fprintf(stderr, "usage: drive CASES_DIR CALLS START_IMAGE OUT_IMAGE\n");
    return 2;
  }
  qtxtest::QtxFeedDrive d(argv[1]);
  const long calls = std::atol(argv[2]);
  FILE* f = std::fopen(argv[3], "rb");
  if (f == nullptr || std::fread(d.bytes(), 1, kQtxBlockSize, f) != kQtxBlockSize) {
    std::fprintf(stderr, "drive: cannot read the start image %s\n", argv[3]);
    return 1;
  }
  std::fclose(f);
  for (long i = 0; i < calls; ++i) d.call();
  f = std::fopen(argv[4], "wb");
  if (f == nullptr || std::fwrite(d.bytes(), 1, kQtxBlockSize, f) != kQtxBlockSize) {
    std::fprintf(stderr, "drive: cannot write %s\n", argv[4]);
    return 1;
  }
  std::fclose(f);
  std::printf("%d\n", d.op_state());
  return 0;
}
