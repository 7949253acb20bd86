// Binding of the transport library named by "-plexum": loaded at run time,
// its eleven entry points looked up by name, each call wrapped. A wrapper
// whose entry point is not loaded throws PlexumNotLoaded ("DLL Not Loaded"),
// which the exchange operations catch and report.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/dynlib.hpp"

namespace korva {

struct PlexumNotLoaded : std::runtime_error {
  PlexumNotLoaded() : std::runtime_error("DLL Not Loaded") {}
};

// Entry-point signatures: lengths and results are 64-bit signed, the handle
// a 32-bit endpoint number.
using PlexumInitFn = std::int64_t (*)(std::int64_t, const char**);
using PlexumFinalFn = std::int64_t (*)(std::int64_t, std::int64_t);
using PlexumIoFn = std::int64_t (*)(std::int32_t, void*, std::int64_t, std::int32_t);

struct TransportEntryPoints {
  platform::dynlib_t module = nullptr;
  PlexumInitFn Initialize = nullptr;
  PlexumFinalFn Finalize = nullptr;
  PlexumIoFn send_client = nullptr;
  PlexumIoFn recv_client = nullptr;
  PlexumIoFn peek_client = nullptr;
  PlexumIoFn send_server = nullptr;
  PlexumIoFn recv_server = nullptr;
  PlexumIoFn peek_server = nullptr;
  PlexumIoFn send_other = nullptr;
  PlexumIoFn recv_other = nullptr;
  PlexumIoFn peek_other = nullptr;
};

inline TransportEntryPoints g_plexum;

// Loads the library and its eleven entry points; true only when all are
// found. On false nothing stays loaded.
bool plexum_load(const std::string& path);
// Unloads the library (the program's end; tests).
void plexum_unload();

std::int64_t plexum_initialize(std::int64_t count, const char** list);
std::int64_t plexum_finalize(std::int64_t a, std::int64_t b);
std::int64_t plexum_send_server(std::int32_t handle, const void* bytes, std::int64_t length, std::int32_t flag);
std::int64_t plexum_recv_server(std::int32_t handle, void* buffer, std::int64_t capacity, std::int32_t flag);
std::int64_t plexum_peek_server(std::int32_t handle, void* buffer, std::int64_t length, std::int32_t flag);
std::int64_t plexum_send_client(std::int32_t handle, const void* bytes, std::int64_t length, std::int32_t flag);
std::int64_t plexum_recv_client(std::int32_t handle, void* buffer, std::int64_t capacity, std::int32_t flag);
std::int64_t plexum_peek_client(std::int32_t handle, void* buffer, std::int64_t length, std::int32_t flag);

}  // namespace korva
