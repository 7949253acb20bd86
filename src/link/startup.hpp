// Opening and closing the design-environment link at program start and end.
#pragma once

#include <string>

#include "link/options.hpp"

namespace korva {

// The run counts as linked when "-standalone" is absent, "-locale" is given
// and a port is given.
bool link_requested(const CommandOptions& options);

// Opens the link: through the transport library when "-plexum" names one
// whose eleven entry points are all found, otherwise as a TCP connection to
// the host (default "localhost") and port. Returns 0, or 1 after printing
// "Failed to connect to <host>:<port>" when the connection cannot be made.
int link_open(const CommandOptions& options, const std::string& program_path);

// Closes the link: sends -999, reads messages until one begins with -999 or
// the link fails, finalises the transport library when it was used and
// deletes the link. Nothing happens without a link.
void link_shutdown();

}  // namespace korva
