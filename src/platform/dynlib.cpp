/*
 * Thin wrappers over the dl functions that turn an empty path or null handle into a null result or
 * no action.
 */
#include "platform/dynlib.hpp"

#include <dlfcn.h>

namespace korva::platform {

dynlib_t dynlib_open(const std::string& path) {
  if (path.empty()) return nullptr;
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* dynlib_symbol(dynlib_t lib, const char* name) {
  if (lib == nullptr) return nullptr;
  return ::dlsym(lib, name);
}

void dynlib_close(dynlib_t lib) {
  if (lib != nullptr) ::dlclose(lib);
}

std::string dynlib_error() {
  const char* e = ::dlerror();
  return e != nullptr ? e : "";
}

}  // namespace korva::platform
