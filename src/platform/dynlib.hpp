// Libraries loaded at run time: open a shared library by path and find its
// entry points by name.
#pragma once

#include <string>

namespace korva::platform {

using dynlib_t = void*;

// Loads the library at path; null when it cannot be loaded.
dynlib_t dynlib_open(const std::string& path);
// The address of a named entry point; null when the library has none.
void* dynlib_symbol(dynlib_t lib, const char* name);
void dynlib_close(dynlib_t lib);
// The loader's text for the last failure (empty when none).
std::string dynlib_error();

}  // namespace korva::platform
