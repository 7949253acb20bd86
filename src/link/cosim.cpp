#include "link/cosim.hpp"

#include "link/primitives.hpp"
#include "platform/socket.hpp"

namespace korva {

namespace Cosimulation {

ChannelManager::~ChannelManager() {
  for (int32 i = 0; i < count(); ++i) delete static_cast<ClientExchange::ChannelRecord*>(ValueAt(i));
}

bool ChannelManager::Add(int32 key, int32 handle) {
  auto* rec = new ClientExchange::ChannelRecord{key, handle, nullptr, nullptr};
  if (Insert(rec, key)) return true;
  delete rec;
  return false;
}

}  // namespace Cosimulation

namespace {

using List = std::vector<CosimChannel>;

// Every direct channel of the list with this port.
template <class F>
void each(List& list, int32 port, F f) {
  for (CosimChannel& c : list)
    if (c.port == port && c.exchange) f(*c.exchange);
}

ExchangeTcp* first(List& list, int32 port) {
  for (CosimChannel& c : list)
    if (c.port == port && c.exchange) return c.exchange.get();
  return nullptr;
}

bool recv_message(List& list, bool wait, int32 port) {
  bool any = false, got = false;
  each(list, port, [&](ExchangeTcp& x) {
    any = true;
    got = x.ReceiveMessage(wait);
  });
  return any && got;
}

void wait_direct(List& list, int32 port, int timeout_ms) {
  ExchangeTcp* x = first(list, port);
  if (x == nullptr || x->broken() || x->socket() == platform::kNoSocket) return;
  if (x->BytesAvailable() > 0) return;
  const int rc = platform::socket_wait_readable(x->socket(), timeout_ms);
  // Readable with nothing to read: the peer has closed the connection. A
  // waiting receive meets the close and marks the channel broken.
  if (rc == 1 && x->BytesAvailable() == 0) x->ReceiveMessage(true);
}

bool broken_direct(List& list, int32 port) {
  ExchangeTcp* x = first(list, port);
  return x == nullptr || x->broken() || x->socket() == platform::kNoSocket;
}

}  // namespace

bool cosim_client_pooled(int32 type) { return g_link.ChannelsViaTransport && type != kDirectClientType; }
bool cosim_server_pooled(int32 type) { return g_link.ChannelsViaTransport && type != kDirectServerType; }

bool cosim_open_client(const char* host, int32 port, int32 handle, int32 type) {
  if (cosim_client_pooled(type)) {
    g_cosim.ClientPool.AddChannel(handle, port);
    return true;
  }
  auto x = std::make_unique<ExchangeTcp>();
  if (port < 0 || port > 65535 || host == nullptr) return false;
  if (!x->Connect(host, static_cast<std::uint16_t>(port))) return false;
  g_cosim.ClientChannelList.push_back(CosimChannel{port, std::move(x)});
  return true;
}

void cosim_open_server(int32& port, int32 handle, int32 type) {
  if (cosim_server_pooled(type)) {
    g_cosim.ServerPool.AddChannel(handle, port);
    return;
  }
  auto x = std::make_unique<ExchangeTcp>();
  int32 kept = port;
  if (port >= 0 && port <= 65535) {
    const int bound = x->Bind(port, g_cosim.ServerLoopbackOnly);
    if (bound > 0 && port == 0) {
      kept = bound;
      port = bound;
    }
  }
  g_cosim.ServerChannelList.push_back(CosimChannel{kept, std::move(x)});
}

bool cosim_listen(int32 backlog, int32 port, int32 index, int32 type) {
  if (cosim_server_pooled(type)) return true;
  bool ok = true;
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) {
    if (x.socket() == platform::kNoSocket || x.Listen(backlog) != 0) ok = false;
  });
  return ok;
}

bool cosim_accept(int32 port, int32 index, int32 type) {
  if (cosim_server_pooled(type)) return true;
  bool result = false;
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) {
    result = x.socket() != platform::kNoSocket && x.WaitAccept();
  });
  return result;
}

void cosim_client_send_int(int32 index, int32 v, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return g_cosim.ClientPool.WriteInt(port, v);
  each(g_cosim.ClientChannelList, port, [&](ExchangeTcp& x) { x.WriteInt(v); });
}

void cosim_server_send_int(int32 index, int32 v, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return g_cosim.ServerPool.WriteInt(port, v);
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) { x.WriteInt(v); });
}

void cosim_client_send_real(int32 index, f64 v, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return g_cosim.ClientPool.WriteDouble(port, v);
  each(g_cosim.ClientChannelList, port, [&](ExchangeTcp& x) { x.WriteDouble(v); });
}

void cosim_server_send_real(int32 index, f64 v, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return g_cosim.ServerPool.WriteDouble(port, v);
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) { x.WriteDouble(v); });
}

void cosim_client_send_message(int32 index, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return;
  each(g_cosim.ClientChannelList, port, [](ExchangeTcp& x) { x.SendMessage(); });
}

void cosim_server_send_message(int32 index, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return;
  each(g_cosim.ServerChannelList, port, [](ExchangeTcp& x) { x.SendMessage(); });
}

void cosim_client_flush_all() { g_cosim.ClientPool.FlushAll(); }
void cosim_server_flush_all() { g_cosim.ServerPool.FlushAll(); }

bool cosim_client_recv_message(int32 index, bool wait, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return true;
  return recv_message(g_cosim.ClientChannelList, wait, port);
}

bool cosim_server_recv_message(int32 index, bool wait, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return true;
  return recv_message(g_cosim.ServerChannelList, wait, port);
}

void cosim_client_recv_all() { g_cosim.ClientPool.ReceiveAll(); }
void cosim_server_recv_all() { g_cosim.ServerPool.ReceiveAll(); }

void cosim_client_recv_int(int32 index, int32& v, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return g_cosim.ClientPool.ReadInt(port, v);
  each(g_cosim.ClientChannelList, port, [&](ExchangeTcp& x) { x.ReadInt(v); });
}

void cosim_server_recv_int(int32 index, int32& v, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return g_cosim.ServerPool.ReadInt(port, v);
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) { x.ReadInt(v); });
}

void cosim_client_recv_real(int32 index, f64& v, int32 port, int32 type) {
  if (cosim_client_pooled(type)) return g_cosim.ClientPool.ReadDouble(port, v);
  each(g_cosim.ClientChannelList, port, [&](ExchangeTcp& x) { x.ReadDouble(v); });
}

void cosim_server_recv_real(int32 index, f64& v, int32 port, int32 type) {
  if (cosim_server_pooled(type)) return g_cosim.ServerPool.ReadDouble(port, v);
  each(g_cosim.ServerChannelList, port, [&](ExchangeTcp& x) { x.ReadDouble(v); });
}

void cosim_client_wait(int32 port, int32 type, int timeout_ms) {
  if (!cosim_client_pooled(type)) wait_direct(g_cosim.ClientChannelList, port, timeout_ms);
}

void cosim_server_wait(int32 port, int32 type, int timeout_ms) {
  if (!cosim_server_pooled(type)) wait_direct(g_cosim.ServerChannelList, port, timeout_ms);
}

bool cosim_client_broken(int32 port, int32 type) {
  return !cosim_client_pooled(type) && broken_direct(g_cosim.ClientChannelList, port);
}

bool cosim_server_broken(int32 port, int32 type) {
  return !cosim_server_pooled(type) && broken_direct(g_cosim.ServerChannelList, port);
}

void cosim_close_all() {
  g_cosim.ClientChannelList.clear();
  g_cosim.ServerChannelList.clear();
  g_cosim.ClientPool.Clear();
  g_cosim.ServerPool.Clear();
}

}  // namespace korva
