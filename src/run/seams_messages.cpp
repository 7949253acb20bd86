#include "run/seams_messages.hpp"

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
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

std::string DataLineText() { return textio::pad(g_datafile.DataLineText, 72); }
std::string DataFileName() { return textio::pad(g_datafile.DataFileName, 72); }
std::string MapFileName() { return textio::pad(map_file_name(), 34); }

}  // namespace korva::msgseam
