/*
 * Binds the transport library at run time and forwards calls to it. plexum_load resolves the entry
 * points into a table and installs it in g_plexum, and the wrappers call through that table and
 * hand back the library's result unchanged. A load must have succeeded first, otherwise a wrapper
 * throws PlexumNotLoaded.
 */
#include "link/plexum.hpp"

namespace korva {

namespace {
// The function type comes from fn's declaration; the cast does not check it against the library.
template <typename F>
bool find(platform::dynlib_t lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(platform::dynlib_symbol(lib, name));
  return fn != nullptr;
}
// Turns a call through a null pointer into an exception.
template <typename F>
F need(F fn) {
  if (fn == nullptr) throw PlexumNotLoaded();
  return fn;
}
}  // namespace

// The previous library is unloaded first, so after a failed load none is bound.
bool plexum_load(const std::string& path) {
  plexum_unload();
  platform::dynlib_t lib = platform::dynlib_open(path);
  if (lib == nullptr) return false;
  TransportEntryPoints t;
  t.module = lib;
  bool ok = find(lib, "Communication_Initialize", t.Initialize);
  // find stands left of &&, so every name is looked up even after one is missing.
  ok = find(lib, "Communication_Finalize", t.Finalize) && ok;
  ok = find(lib, "Communication_send_client", t.send_client) && ok;
  ok = find(lib, "Communication_recv_client", t.recv_client) && ok;
  ok = find(lib, "Communication_peek_client", t.peek_client) && ok;
  ok = find(lib, "Communication_send_server", t.send_server) && ok;
  ok = find(lib, "Communication_recv_server", t.recv_server) && ok;
  ok = find(lib, "Communication_peek_server", t.peek_server) && ok;
  ok = find(lib, "Communication_send_other", t.send_other) && ok;
  ok = find(lib, "Communication_recv_other", t.recv_other) && ok;
  ok = find(lib, "Communication_peek_other", t.peek_other) && ok;
  if (!ok) {
    platform::dynlib_close(lib);
    return false;
  }
  // Installed only when complete, so g_plexum never holds a partly filled table.
  g_plexum = t;
  return true;
}

// Clearing the table keeps pointers into the closed library from being called, and makes a second
// unload harmless.
void plexum_unload() {
  if (g_plexum.module != nullptr) platform::dynlib_close(g_plexum.module);
  g_plexum = TransportEntryPoints{};
}

std::int64_t plexum_initialize(std::int64_t count, const char** list) { return need(g_plexum.Initialize)(count, list); }
std::int64_t plexum_finalize(std::int64_t a, std::int64_t b) { return need(g_plexum.Finalize)(a, b); }

std::int64_t plexum_send_server(std::int32_t handle, const void* bytes, std::int64_t length, std::int32_t flag) {
  // The entry point takes a non-const pointer, so const is cast away here.
  return need(g_plexum.send_server)(handle, const_cast<void*>(bytes), length, flag);
}
std::int64_t plexum_recv_server(std::int32_t handle, void* buffer, std::int64_t capacity, std::int32_t flag) {
  return need(g_plexum.recv_server)(handle, buffer, capacity, flag);
}
std::int64_t plexum_peek_server(std::int32_t handle, void* buffer, std::int64_t length, std::int32_t flag) {
  return need(g_plexum.peek_server)(handle, buffer, length, flag);
}
std::int64_t plexum_send_client(std::int32_t handle, const void* bytes, std::int64_t length, std::int32_t flag) {
  return need(g_plexum.send_client)(handle, const_cast<void*>(bytes), length, flag);
}
std::int64_t plexum_recv_client(std::int32_t handle, void* buffer, std::int64_t capacity, std::int32_t flag) {
  return need(g_plexum.recv_client)(handle, buffer, capacity, flag);
}
std::int64_t plexum_peek_client(std::int32_t handle, void* buffer, std::int64_t length, std::int32_t flag) {
  return need(g_plexum.peek_client)(handle, buffer, length, flag);
}

}  // namespace korva
