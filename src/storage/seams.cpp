#include "storage/seams.hpp"

#include <string>

#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

void storage_component_message(int page, int instance, int severity, int line_count, std::string_view text) {
  textio::FreeLine().text(text).write(textio::kStdOut);
}

void storage_abnormal_end(std::string_view routine, int context_mode) {
  textio::FreeLine().text("Fatal error in routine ").text(routine).write(textio::kStdOut);
  end_run_through_abort_point(2000);
}

void storage_free_line(std::string_view text) { textio::FreeLine().text(text).write(g_run.MsgUnit); }

bool storage_start_mode_is_snap() { return g_storage_start_mode_snap; }

}  // namespace korva
