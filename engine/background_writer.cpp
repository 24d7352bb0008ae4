// Writing a large member's output behind the decoder (see background_writer.h).
#include "engine/background_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/sys_file.h"
#include "platform/sys_thread.h"

namespace {

// How long the thread watches for its next buffer before it sleeps: longer
// than the decoder takes to fill one (about 0.1 ms for 128 KiB), short
// enough to cost a busy machine little.
constexpr auto watch_time = std::chrono::microseconds(250);

}  // namespace

// Watches for watch_time, then sleeps. A sleeper counts itself under the
// lock before it looks at the counter once more, and every change of a
// counter is a store followed by a look at the sleepers: one side or the
// other sees the other's step, so no wake-up is lost. (The library's own
// atomic wait lost one under Wine.)
unsigned BackgroundWriter::wait_for_change(const std::atomic<unsigned>& count, unsigned seen) {
  const auto until = std::chrono::steady_clock::now() + watch_time;
  for (unsigned round = 0;; ++round) {
    const unsigned now = count.load(std::memory_order_seq_cst);
    if (now != seen) return now;
    if ((round & 7u) == 7u && std::chrono::steady_clock::now() > until) break;
    // Yields rather than spins: on a busy machine the watching thread must
    // not take the decoder's time.
    std::this_thread::yield();
  }
  std::unique_lock lock(sleep_mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  unsigned now;
  while ((now = count.load(std::memory_order_seq_cst)) == seen) woken_.wait(lock);
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  return now;
}

void BackgroundWriter::set_count(Slot& slot, unsigned value) {
  slot.count.store(value, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    std::lock_guard lock(sleep_mutex_);
    woken_.notify_all();
  }
}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  // Every member was drained: both slots are free, and the thread waits on
  // one of them.
  for (Slot& slot : slots_) set_count(slot, stop_mark);
  thread_.join();
}

bool BackgroundWriter::ready() {
  if (thread_.joinable()) return true;
  if (!buffers_) {
    buffers_.reset(new (std::nothrow) std::uint8_t[2 * std::size_t{buffer_size}]);
    if (!buffers_) return false;
  }
  // No exception leaves the engine: a thread the system will not start
  // means writing in line.
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool BackgroundWriter::submit(int fd, const std::uint8_t* data, unsigned count) {
  while (count > 0) {
    const unsigned take = std::min(count, buffer_size - filled_);
    std::memcpy(buffers_.get() + std::size_t{filling_} * buffer_size + filled_, data, take);
    filled_ += take;
    data += take;
    count -= take;
    if (filled_ == buffer_size) hand_over(fd);
  }
  return !failed_.load(std::memory_order_acquire);
}

bool BackgroundWriter::drain(int fd) {
  if (filled_ > 0) hand_over(fd);
  for (Slot& slot : slots_) {
    const unsigned seen = slot.count.load(std::memory_order_acquire);
    if (seen != 0) (void)wait_for_change(slot.count, seen);
  }
  return !failed_.exchange(false, std::memory_order_acq_rel);
}

// Gives the thread the filled buffer and moves to the other one once the
// thread is done with it. After a failed write the bytes are dropped (and the
// slot kept: the thread takes the slots in turn).
void BackgroundWriter::hand_over(int fd) {
  if (failed_.load(std::memory_order_acquire)) {
    filled_ = 0;
    return;
  }
  Slot& slot = slots_[filling_];
  slot.fd = fd;
  set_count(slot, filled_);
  filling_ ^= 1u;
  filled_ = 0;
  Slot& next = slots_[filling_];
  const unsigned seen = next.count.load(std::memory_order_acquire);
  if (seen != 0) (void)wait_for_change(next.count, seen);
}

void BackgroundWriter::run() {
  sys::keep_signals_from_this_thread();
  for (unsigned turn = 0;; turn ^= 1u) {
    Slot& slot = slots_[turn];
    const unsigned count = wait_for_change(slot.count, 0);
    if (count == stop_mark) return;
    const std::uint8_t* data = buffers_.get() + std::size_t{turn} * buffer_size;
    if (sys::write(slot.fd, data, count) != static_cast<long>(count))
      failed_.store(true, std::memory_order_release);
    set_count(slot, 0);
  }
}
