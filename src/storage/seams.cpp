#include "storage/seams.hpp"

#include <cstdio>
#include <string>

#include "run/run_abort.hpp"

namespace korva {

void storage_component_message(int page, int instance, int severity, int line_count, std::string_view text) {
  std::string line = " ";
  line.append(text);
  line.push_back('\n');
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

void storage_abnormal_end(std::string_view routine, int context_mode) {
  std::string line = " Fatal error in routine ";
  line.append(routine);
  line.push_back('\n');
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  end_run_through_abort_point(2000);
}

void storage_free_line(std::string_view text) {
  std::string line = " ";
  line.append(text);
  line.push_back('\n');
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

bool storage_start_mode_is_snap() { return false; }

}  // namespace korva
