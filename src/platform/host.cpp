/*
 * Asks the system for facts about the machine and the process and reports failure as an empty
 * string or 0, never as an exception of its own.
 */
#include "platform/host.hpp"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

namespace korva::platform {

std::string host_name() {
  char buf[HOST_NAME_MAX + 1];
  if (::gethostname(buf, sizeof buf) != 0) return std::string();
  // A truncated name may arrive without its NUL, so one is forced.
  buf[HOST_NAME_MAX] = '\0';
  std::string name(buf);
  // The physical host name is the first label of a fully qualified name.
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string current_directory() {
  std::vector<char> buf(4096);
  for (int i = 0; i < 8; ++i) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return std::string();
    // Only ERANGE leads here; the eight tries run from 4096 to 524288 bytes.
    buf.resize(buf.size() * 2);
  }
  return std::string();
}

std::uint64_t physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return 0;
  const auto p = static_cast<std::uint64_t>(pages);
  const auto s = static_cast<std::uint64_t>(page);
  // Saturates instead of wrapping.
  return p > UINT64_MAX / s ? UINT64_MAX : p * s;
}

}  // namespace korva::platform
