// The machine's host name and the process's current directory.
#pragma once

#include <cstdint>
#include <string>

namespace korva::platform {

// The computer's host name (the short name, without a domain); empty when
// the system cannot tell it.
std::string host_name();

// The current working directory; empty when the system cannot tell it.
std::string current_directory();

// The machine's physical memory in bytes; 0 when the system cannot tell it.
std::uint64_t physical_memory_bytes();

}  // namespace korva::platform
