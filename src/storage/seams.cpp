/*
 * Forwards storage's messages, aborts and start-mode query to run control, whose headers are
 * included only here.
 */
#include "storage/seams.hpp"

#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/run_state.hpp"
#include "input/run_setup.hpp"
#include "textio/textio.hpp"

namespace korva {

void storage_component_message(int page, int instance, int severity, int line_count, std::string_view text) {
  COMP_MESSAGE(page, instance, severity, line_count, text);
}

// Declared [[noreturn]], so ABNORMAL_END must not return either.
void storage_abnormal_end(std::string_view routine, int context_mode) { ABNORMAL_END(routine, context_mode); }

void storage_free_line(std::string_view text) { textio::FreeLine().text(text).write(g_run.MsgUnit); }

// Tests only against "DATA", so an unrecognised mode also counts as snapshot.
bool storage_start_mode_is_snap() { return g_setup.StartMode != "DATA"; }

}  // namespace korva
