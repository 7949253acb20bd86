#include "run/seams_messages.hpp"

namespace korva::msgseam {

void FREE_ALL() {}
void FREE_GUIARR() {}
void FREE_SSARRAYS(int32& status) { status = 0; }

int32 ND(int32 /*n*/) { return 0; }

std::string DataLineText() { return std::string(72, ' '); }
std::string DataFileName() { return std::string(72, ' '); }
std::string MapFileName() { return std::string(34, ' '); }

}  // namespace korva::msgseam
