#include "run/seams_messages.hpp"

#include "run/seams_runframe.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva::msgseam {

void FREE_ALL() { korva::FREE_ALL(); }
void FREE_GUIARR() { korva::FREE_GUIARR(); }
void FREE_SSARRAYS(int32& status) { korva::FREE_SSARRAYS(status); }

int32 ND(int32 n) {
  if (n < 1 || n > Dimensions::kEntries) return 0;
  return g_dims.ND[static_cast<std::size_t>(n)];
}

std::string DataLineText() { return textio::pad(rf::DataLineText, 72); }
// Case input does not hand out the data file's name yet: blanks.
std::string DataFileName() { return std::string(72, ' '); }
std::string MapFileName() { return textio::pad(rf::MapFileName, 34); }

}  // namespace korva::msgseam
