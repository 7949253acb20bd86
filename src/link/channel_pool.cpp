/*
 * Moves one message per channel and cycle over plexum handles, with each message led by its
 * channel's key. Values gather in a channel's send buffer until FlushAll sends it; ReceiveAll must
 * then run before the read calls, which take values from the message it matched to the channel.
 * Writes and reads for an unknown key do nothing.
 */
#include "link/channel_pool.hpp"

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "link/plexum.hpp"

namespace korva::ClientExchange {

BufferPool::BufferPool() {
  recv_.reserve(static_cast<std::size_t>(capacity_));
  send_.reserve(static_cast<std::size_t>(capacity_));
}

std::int32_t BufferPool::AddSlot() {
  // Capacity stays above the slot count. The buffers are held by pointer, so growth of the vectors
  // leaves a channel's send pointer valid.
  const std::int32_t needed = slots_ + 1;
  if (capacity_ <= needed) {
    while (capacity_ <= needed) capacity_ *= 2;
    recv_.reserve(static_cast<std::size_t>(capacity_));
    send_.reserve(static_cast<std::size_t>(capacity_));
  }
  recv_.push_back(std::make_unique<ExchangeBuffer>());
  send_.push_back(std::make_unique<ExchangeBuffer>());
  return slots_++;
}

bool ChannelPool::AddChannel(std::int32_t handle, std::int32_t key) {
  if (key <= 0 || table_.Find(key) != nullptr) return false;
  auto rec = std::make_unique<ChannelRecord>();
  rec->key = key;
  // Only the low 16 bits of the handle are kept, so 65537 becomes 1.
  rec->handle = static_cast<std::int32_t>(static_cast<std::uint16_t>(handle));
  // The table holds a bare pointer; channels_ takes ownership of the record below.
  if (!table_.Insert(rec.get(), key)) return false;
  const std::int32_t slot = AddSlot();
  rec->send = &send_buffer(slot);
  rec->send->length = 0;
  rec->send->write(&key, 4, false);
  channels_.push_back(std::move(rec));
  return true;
}

ChannelRecord* ChannelPool::Find(std::int32_t key) const { return static_cast<ChannelRecord*>(table_.Find(key)); }

void ChannelPool::WriteInt(std::int32_t key, std::int32_t v) {
  if (ChannelRecord* c = Find(key)) c->send->write(&v, 4, false);
}

void ChannelPool::WriteDouble(std::int32_t key, double v) {
  if (ChannelRecord* c = Find(key)) c->send->write(&v, 8, false);
}

void ChannelPool::ReadInt(std::int32_t key, std::int32_t& v) {
  ChannelRecord* c = Find(key);
  if (c == nullptr || c->received == nullptr) return;
  std::int32_t x = 0;
  // The caller's value is left unchanged if no message is held or the read fails.
  if (c->received->read(&x, 4, false)) v = x;
}

void ChannelPool::ReadDouble(std::int32_t key, double& v) {
  ChannelRecord* c = Find(key);
  if (c == nullptr || c->received == nullptr) return;
  double x = 0.0;
  if (c->received->read(&x, 8, false)) v = x;
}

void ChannelPool::FlushAll() {
  for (const auto& c : channels_) {
    // A channel with no values written still sends its key, since the peer's ReceiveAll waits for
    // a message on every channel.
    plexum_send_client(c->handle, c->send->bytes, c->send->length, 0);
    c->send->length = 0;
    c->send->write(&c->key, 4, false);
  }
}

void ChannelPool::ReceiveOne(std::int32_t handle) {
  const std::int64_t n = plexum_peek_client(handle, nullptr, 0, 1);
  if (n < 0) {
    std::this_thread::yield();
    return;
  }
  // Checked before the length is narrowed to 32 bits and used to reserve memory.
  if (n > kMaxFrameBytes) throw std::runtime_error("Bad message length");
  ExchangeBuffer& b = recv_buffer(received_);
  b.length = 0;
  b.limit = 0;
  b.reserve(static_cast<std::int32_t>(n));
  const std::int64_t got = plexum_recv_client(handle, b.bytes, b.capacity, 0);
  // The limit is the smaller of the two lengths: 20 peeked and 12 received gives 12. If the key
  // cannot be read it stays 0, which AddChannel never registers, so the lookup below throws.
  b.limit = static_cast<std::int32_t>(got < 0 ? 0 : got < n ? got : n);
  std::int32_t key = 0;
  b.read(&key, 4, false);
  // The key decides the owner, which may be another channel than the one being polled.
  ChannelRecord* c = Find(key);
  if (c == nullptr) throw std::runtime_error("Channel not found");
  if (c->received != nullptr) {
    // A second message of the channel in one cycle replaces the first: the
    // buffers trade places, so that the new message takes the older one's
    // position and the freed buffer is next in line.
    for (std::int32_t i = 0; i < received_; ++i) {
      auto& older = recv_[static_cast<std::size_t>(i)];
      if (older.get() == c->received) {
        std::swap(older, recv_[static_cast<std::size_t>(received_)]);
        break;
      }
    }
    c->received = &b;
    return;
  }
  c->received = &b;
  ++received_;
}

void ChannelPool::ReceiveAll() {
  // Old pointers must go first, because the buffers are refilled from slot 0.
  for (const auto& c : channels_) c->received = nullptr;
  received_ = 0;
  const std::int32_t total = channel_count();
  long rounds = 0;
  while (received_ < total) {
    for (const auto& c : channels_) {
      if (c->received == nullptr) ReceiveOne(c->handle);
      if (received_ >= total) break;
    }
    // Yield between rounds; after a while sleep briefly so that a peer
    // paused in its design environment does not hold a processor.
    if (++rounds < 1000) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void ChannelPool::Clear() {
  channels_.clear();
  // The old table still points to the records just freed.
  table_ = HashTable(0.75);
  recv_.clear();
  send_.clear();
  capacity_ = kInitialSlots;
  slots_ = 0;
  received_ = 0;
}

}  // namespace korva::ClientExchange
