#include "run/seams_messages.hpp"

#include "storage/storage.hpp"

namespace korva::msgseam {

void FREE_ALL() { korva::FREE_ALL(); }
void FREE_GUIARR() { korva::FREE_GUIARR(); }
void FREE_SSARRAYS(int32& status) { korva::FREE_SSARRAYS(status); }

int32 ND(int32 n) {
  if (n < 1 || n > Dimensions::kEntries) return 0;
  return g_dims.ND[static_cast<std::size_t>(n)];
}

// Case input is not wired in yet: blank texts.
std::string DataLineText() { return std::string(72, ' '); }
std::string DataFileName() { return std::string(72, ' '); }
std::string MapFileName() { return std::string(34, ' '); }

}  // namespace korva::msgseam
