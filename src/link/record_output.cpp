// The record output writer is not built yet: with no writer every entry
// does nothing, as it does when "-outtype" did not choose "bin".
#include "link/record_output.hpp"

namespace korva {

void outfile_define(const std::string&, int32) {}
void outfile_add_sample(int32, f64, f64) {}
void outfile_add_graph(int32, int32, f64, f64, std::string_view) {}
void outfile_finish(int32&) {}
void destroy_output_writer() {}

}  // namespace korva
