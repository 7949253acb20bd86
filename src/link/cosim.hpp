// Co-simulation channels between simulation processes. A channel is named
// by its port number and plays the client or the server role. It is direct
// (an ExchangeTcp of its own, connected to the peer) or pooled (a slot of
// ClientPool or ServerPool that sends and receives through the client calls
// of the transport library). Channels are pooled when the design-environment
// link runs over the transport library, except a client channel of type 4 or
// a server channel of type 3, which are direct all the same.
//
// "index" is the exchange index (always 0). Channels live to the end of the
// process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/channel_pool.hpp"
#include "link/exchange.hpp"
#include "link/hash_table.hpp"
#include "storage/rt_array.hpp"

namespace korva {

inline constexpr int32 kDirectClientType = 4;
inline constexpr int32 kDirectServerType = 3;

struct CosimChannel {
  int32 port = 0;
  std::unique_ptr<ExchangeTcp> exchange;
};

struct CosimState {
  std::vector<CosimChannel> ClientChannelList;  // direct client channels
  std::vector<CosimChannel> ServerChannelList;  // direct server channels
  ClientExchange::ChannelPool ClientPool;
  ClientExchange::ChannelPool ServerPool;
  // Direct server channels bind the loopback address only (runs without the
  // design environment, whose clients always connect to "localhost").
  bool ServerLoopbackOnly = false;
};
inline CosimState g_cosim;

namespace Cosimulation {
// A table of channels by key; its destructor deletes every value.
class ChannelManager : public HashTable {
 public:
  ChannelManager() : HashTable(0.75) {}
  ~ChannelManager();
  ChannelManager(const ChannelManager&) = delete;
  ChannelManager& operator=(const ChannelManager&) = delete;
  // Enters a new channel record under the key (false as HashTable::Insert;
  // the record is then not kept).
  bool Add(int32 key, int32 handle);
};
}  // namespace Cosimulation

// A fixed block of 32 bytes with a capacity of 32.
struct SlotArray {
  int32 capacity = 32;
  std::array<unsigned char, 32> block{};
};

inline Cosimulation::ChannelManager g_channel_manager;
inline SlotArray g_slot_array;

// True when client (server) channels of this type are pooled.
bool cosim_client_pooled(int32 type);
bool cosim_server_pooled(int32 type);

bool cosim_open_client(const char* host, int32 port, int32 handle, int32 type);
// Direct: binds the port (0: the system chooses it and it is written back).
void cosim_open_server(int32& port, int32 handle, int32 type);
// Direct: puts every server channel of the port into listening state; false
// when one of them has no bound socket. Pooled: true.
bool cosim_listen(int32 backlog, int32 port, int32 index, int32 type);
bool cosim_accept(int32 port, int32 index, int32 type);

void cosim_client_send_int(int32 index, int32 v, int32 port, int32 type);
void cosim_server_send_int(int32 index, int32 v, int32 port, int32 type);
void cosim_client_send_real(int32 index, f64 v, int32 port, int32 type);
void cosim_server_send_real(int32 index, f64 v, int32 port, int32 type);
void cosim_client_send_message(int32 index, int32 port, int32 type);
void cosim_server_send_message(int32 index, int32 port, int32 type);
void cosim_client_flush_all();
void cosim_server_flush_all();

bool cosim_client_recv_message(int32 index, bool wait, int32 port, int32 type);
bool cosim_server_recv_message(int32 index, bool wait, int32 port, int32 type);
// Pooled: receive until every channel of the side holds a message of this
// cycle (throws std::runtime_error "Channel not found" for a foreign key).
void cosim_client_recv_all();
void cosim_server_recv_all();
void cosim_client_recv_int(int32 index, int32& v, int32 port, int32 type);
void cosim_server_recv_int(int32 index, int32& v, int32 port, int32 type);
void cosim_client_recv_real(int32 index, f64& v, int32 port, int32 type);
void cosim_server_recv_real(int32 index, f64& v, int32 port, int32 type);

// Waits on the direct channel of the port for at most timeout_ms, until
// bytes arrive or the peer closes the connection (then the channel is
// marked broken). Pooled channels: returns at once.
void cosim_client_wait(int32 port, int32 type, int timeout_ms);
void cosim_server_wait(int32 port, int32 type, int timeout_ms);
// True when the direct channel of the port can carry no more messages
// (broken, or never connected). Pooled channels: false.
bool cosim_client_broken(int32 port, int32 type);
bool cosim_server_broken(int32 port, int32 type);

// Closes and forgets every channel (tests; the program keeps its channels).
void cosim_close_all();

}  // namespace korva
