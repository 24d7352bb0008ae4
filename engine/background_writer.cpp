// Writing the members' output behind the decoder (see background_writer.h).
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
// than the decoder takes to fill one (about 0.05 ms for 64 KiB), short
// enough to cost a busy machine little.
constexpr auto watch_time = std::chrono::microseconds(250);

// Tells the processor that this is a wait loop (x86: the pause
// instruction, some tens of cycles; elsewhere nothing).
inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

// The thread watches for watch_time, then sleeps; the caller, waiting for
// the thread to do its part, yields a few times and sleeps (on a busy
// machine the thread needs the processor the caller would watch on). A
// sleeper counts itself under the lock before it looks at the state once
// more, and every change of a state is a store followed by a look at the
// sleepers: one side or the other sees the other's step, so no wake-up is
// lost. (The library's own atomic wait lost one under Wine.)
unsigned BackgroundWriter::wait_for_change(const std::atomic<unsigned>& state, unsigned seen, bool watch) {
  const auto until = std::chrono::steady_clock::now() + watch_time;
  for (unsigned round = 1;; ++round) {
    const unsigned now = state.load(std::memory_order_seq_cst);
    if (now != seen) return now;
    if (!watch) {
      if (round > 16) break;
      std::this_thread::yield();
      continue;
    }
    // A few short pauses between yields: on a busy machine the watching
    // thread must not keep a processor from the decoder for more than a
    // moment, and on an idle one it need not make a system call at every
    // look.
    if ((round & 3u) != 0) {
      for (int i = 0; i < 8; ++i) pause_briefly();
      continue;
    }
    if ((round & 31u) == 0 && std::chrono::steady_clock::now() > until) break;
    std::this_thread::yield();
  }
  std::unique_lock lock(sleep_mutex_);
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  unsigned now;
  while ((now = state.load(std::memory_order_seq_cst)) == seen) woken_.wait(lock);
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  return now;
}

void BackgroundWriter::set_state(Slot& slot, unsigned value) {
  slot.state.store(value, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    std::lock_guard lock(sleep_mutex_);
    woken_.notify_all();
  }
}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  // What was handed over is written and its files closed before the
  // thread ends.
  wait_idle();
  for (Slot& slot : slots_) set_state(slot, slot_stop);
  thread_.join();
}

bool BackgroundWriter::ready() {
  if (thread_.joinable()) return true;
  // With one processor the thread could only take turns with the decoder.
  if (std::thread::hardware_concurrency() == 1) return false;
  if (!buffers_) {
    buffers_.reset(new (std::nothrow) std::uint8_t[slot_count * std::size_t{buffer_size}]);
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

unsigned BackgroundWriter::begin_file() {
  // 0 is no file (failed_file_ and finished_file_ start there).
  if (++current_file_ == 0) ++current_file_;
  return current_file_;
}

bool BackgroundWriter::submit(int fd, const std::uint8_t* data, unsigned count) {
  while (count > 0) {
    const unsigned take = std::min(count, buffer_size - filled_);
    std::memcpy(buffers_.get() + std::size_t{filling_} * buffer_size + filled_, data, take);
    filled_ += take;
    data += take;
    count -= take;
    if (filled_ == buffer_size) hand_over(fd, false, {});
  }
  return failed_file_.load(std::memory_order_acquire) != current_file_;
}

bool BackgroundWriter::drain(int fd) {
  if (filled_ > 0) hand_over(fd, false, {});
  wait_idle();
  return failed_file_.load(std::memory_order_acquire) != current_file_;
}

void BackgroundWriter::finish_file(int fd, const Finish& finish) {
  hand_over(fd, true, finish);
}

bool BackgroundWriter::finished(unsigned file, Outcome& out) const {
  if (unfinished(file)) return false;
  out = outcomes_[file % outcomes_.size()];
  return true;
}

void BackgroundWriter::wait_idle() {
  for (Slot& slot : slots_) {
    const unsigned seen = slot.state.load(std::memory_order_acquire);
    if (seen == slot_handed) (void)wait_for_change(slot.state, seen, false);
  }
}

bool BackgroundWriter::has_room() const {
  return slots_[(filling_ + 1) % slot_count].state.load(std::memory_order_acquire) == slot_free;
}

// Gives the thread the filled buffer and moves to the next one once the
// thread is done with it. After a failed write of the file its bytes are
// dropped; its end is handed over all the same (the thread closes it).
void BackgroundWriter::hand_over(int fd, bool last, const Finish& finish) {
  if (failed_file_.load(std::memory_order_acquire) == current_file_) {
    filled_ = 0;
    if (!last) return;
  }
  Slot& slot = slots_[filling_];
  slot.bytes = filled_;
  slot.fd = fd;
  slot.file = current_file_;
  slot.last = last;
  slot.finish = finish;
  set_state(slot, slot_handed);
  filling_ = (filling_ + 1) % slot_count;
  filled_ = 0;
  Slot& next = slots_[filling_];
  const unsigned seen = next.state.load(std::memory_order_acquire);
  if (seen == slot_handed) (void)wait_for_change(next.state, seen, false);
}

void BackgroundWriter::finish_in_thread(const Slot& slot) {
  Outcome& o = outcomes_[slot.file % outcomes_.size()];
  o = Outcome{};
  o.writes_whole = failed_file_.load(std::memory_order_relaxed) != slot.file;
  o.have_id = sys::file_id_of(slot.fd, o.id);
  if (slot.finish.set_time) o.time_error = sys::set_open_file_time(slot.fd, slot.finish.time);
  if (slot.finish.set_mode) o.mode_error = sys::set_open_unix_permissions(slot.fd, slot.finish.mode);
  sys::close(slot.fd);
  finished_file_.store(slot.file, std::memory_order_release);
}

void BackgroundWriter::run() {
  sys::keep_signals_from_this_thread();
  for (unsigned turn = 0;; turn = (turn + 1) % slot_count) {
    Slot& slot = slots_[turn];
    if (wait_for_change(slot.state, slot_free, true) == slot_stop) return;
    if (slot.bytes > 0 && failed_file_.load(std::memory_order_relaxed) != slot.file) {
      const std::uint8_t* data = buffers_.get() + std::size_t{turn} * buffer_size;
      if (sys::write(slot.fd, data, slot.bytes) != static_cast<long>(slot.bytes))
        failed_file_.store(slot.file, std::memory_order_release);
    }
    if (slot.last) finish_in_thread(slot);
    set_state(slot, slot_free);
  }
}
