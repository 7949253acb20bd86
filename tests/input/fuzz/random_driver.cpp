// Stand-in for the libFuzzer driver where the compiler has no libFuzzer:
// feeds the seed files given on the command line, then random mutations of
// them (byte flips, insertions, deletions, splices), to the fuzz target.
//   fuzz_map_reader [-runs=N] [-seed=S] seed files...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Links with one fuzz target and calls its entry point in a plain loop, within a single process.
// Arguments fill a corpus, each seed goes through unchanged, and then every run edits a fresh copy
// of a random seed. Edits therefore never build up from run to run, and all random choices draw on
// one seeded generator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  long runs = 100000;
  unsigned seed = 1;
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-runs=", 6) == 0) {
      runs = std::atol(argv[i] + 6);
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = static_cast<unsigned>(std::atol(argv[i] + 6));
    } else {
      std::ifstream in(argv[i], std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // With no seed files, a minimal map text stands in, so the pick from the corpus below has an
  // entry to index.
  if (corpus.empty()) corpus.emplace_back("DIMENSIONS:\n NODES = 1\nPARAMETERS:\n TIME_STEP = 1e-5\nENDCASE\n");
  std::mt19937 rng(seed);
  // Yields an index from 0 to n - 1; the n == 0 case avoids the wrapped upper bound n - 1 would
  // give.
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // "INCLUDE fuzz.map" names the file the map target writes its input to, so an input can include
  // itself.
  const char* tokens[] = {"MAP: ", "ENDPAGE\n", "ENDCASE\n", "INCLUDE fuzz.map\n", "BRANCHES:\n", "MANA:\n",
                          "PGBList:\n", "MPGBS:\n", "CXMAP:\n", "STOC:\n", "VOLTAGES:\n", "{\n", "}\n", "=", "/",
                          " 1 2 R 5\n", "SUBSYSDIM:\n", "ENDFILE\n", "'", "\n", " 0 "};
  // These calls are not counted in runs: -runs=0 replays the seeds alone.
  for (const std::string& s : corpus) LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  for (long r = 0; r < runs; ++r) {
    std::string s = corpus[pick(corpus.size())];
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
      switch (pick(5)) {
        case 0: if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256)); break;
        case 1: s.insert(pick(s.size() + 1), tokens[pick(std::size(tokens))]); break;
        // Removes 1 to 20 bytes; erase stops at the end of the string.
        case 2: if (!s.empty()) { std::size_t p = pick(s.size()); s.erase(p, 1 + pick(20)); } break;
        case 3: { const std::string& o = corpus[pick(corpus.size())]; std::size_t p = pick(o.size() + 1);
                  s.insert(pick(s.size() + 1), o.substr(p, pick(80))); } break;
        default: if (!s.empty()) { std::size_t p = pick(s.size()); s.insert(p, s.substr(p, pick(40))); } break;
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    if ((r + 1) % 10000 == 0) std::fprintf(stderr, "%ld runs\n", r + 1);
  }
  std::fprintf(stderr, "done: %ld runs\n", runs);
  return 0;
}
