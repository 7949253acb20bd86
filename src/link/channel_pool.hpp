// Pooled co-simulation channels: many channels share the client calls of
// the transport library. Each channel has a send buffer that always begins
// with its key (a 32-bit integer, the line's port); a receive cycle takes one
// message per channel, and the key at the head of each message says which
// channel it belongs to. Pooled messages travel in the sender's byte order
// and are never swapped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/exchange.hpp"
#include "link/hash_table.hpp"

namespace korva::ClientExchange {

// One receive and one send buffer per channel slot. Room for 32 slots at the
// start, doubled until it exceeds the number of slots needed.
class BufferPool {
 public:
  static constexpr std::int32_t kInitialSlots = 32;

  BufferPool();
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // Adds a slot; its index (0-based).
  std::int32_t AddSlot();
  std::int32_t slot_count() const { return slots_; }
  std::int32_t slot_capacity() const { return capacity_; }
  ExchangeBuffer& send_buffer(std::int32_t i) { return *send_[static_cast<std::size_t>(i)]; }
  ExchangeBuffer& recv_buffer(std::int32_t i) { return *recv_[static_cast<std::size_t>(i)]; }

 protected:
  std::vector<std::unique_ptr<ExchangeBuffer>> recv_;
  std::vector<std::unique_ptr<ExchangeBuffer>> send_;
  std::int32_t capacity_ = kInitialSlots;
  std::int32_t slots_ = 0;
};

struct ChannelRecord {
  std::int32_t key = 0;
  std::int32_t handle = 0;              // transport handle (16 bits, widened)
  ExchangeBuffer* send = nullptr;       // the slot's send buffer
  ExchangeBuffer* received = nullptr;   // this cycle's message, or none
};

class ChannelPool : public BufferPool {
 public:
  ChannelPool() : table_(0.75) {}

  // Registers a channel: a buffer slot, a record under the key, and a send
  // buffer that holds the key. A key of 0 or below, or one already
  // registered, is refused (false, nothing added).
  bool AddChannel(std::int32_t handle, std::int32_t key);
  ChannelRecord* Find(std::int32_t key) const;
  std::int32_t channel_count() const { return static_cast<std::int32_t>(channels_.size()); }

  void WriteInt(std::int32_t key, std::int32_t v);
  void WriteDouble(std::int32_t key, double v);
  // Read from the channel's message of this cycle; the value is left as it
  // is when the key is not registered, the channel has no message or the
  // message has no more values.
  void ReadInt(std::int32_t key, std::int32_t& v);
  void ReadDouble(std::int32_t key, double& v);

  // Sends every channel's buffer (registration order) and starts each
  // again with its key.
  void FlushAll();
  // Forgets the messages of the last cycle and receives until every channel
  // holds one. Throws std::runtime_error("Channel not found") for a message
  // whose key names no channel, and ("Bad message length") for one longer
  // than a link frame.
  void ReceiveAll();

  // Removes every channel (tests; the program keeps its channels to the end).
  void Clear();

 private:
  // Receives one waiting message on the handle, if there is one.
  void ReceiveOne(std::int32_t handle);

  HashTable table_;
  std::vector<std::unique_ptr<ChannelRecord>> channels_;  // registration order
  std::int32_t received_ = 0;
};

}  // namespace korva::ClientExchange
