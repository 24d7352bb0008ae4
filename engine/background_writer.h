// Writing a large member's output behind the decoder.
//
// The system's copy of a run into the file costs about half as much as
// decoding it (a 100 MiB member to tmpfs: some 40 ms of writes beside 90 ms of
// inflate). With a second processor the two overlap: the decoder's runs are
// copied into one of two buffers, and a helper thread writes a full buffer
// while the decoder fills the other. Only members of a megabyte and more take
// this path; a small file would pay the hand-over for nothing.
//
// The hand-over is a counter per buffer, not a lock: the thread watches for
// its next buffer for a short while before it sleeps, so that the decoder's
// side seldom has to wake it (a wake-up costs a system call and, in a virtual
// machine, an interprocessor interrupt: some 15% of the decoding time when
// every buffer needed one).
//
// The writer reports no failure as it happens: a short write marks the file
// failed, which submit and drain then return, and the member's extraction
// asks its disk-full question at that point, as it would have after the
// failing write itself. Nothing more is written to a failed file.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class BackgroundWriter {
 public:
  // A member with at least this many bytes is written behind the decoder.
  static constexpr std::uint64_t smallest_member = std::uint64_t{1} << 20;
  static constexpr unsigned buffer_size = 128 * 1024;

  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter();

  // Makes the buffers and the thread the first time; false when either
  // cannot be had (the caller then writes itself).
  [[nodiscard]] bool ready();

  // Takes a copy of the bytes for the file open as fd. False once a write to
  // the file has failed.
  [[nodiscard]] bool submit(int fd, const std::uint8_t* data, unsigned count);

  // Writes what is still held and waits for the thread: true when every
  // write of the file was whole. The next submit may name another file.
  [[nodiscard]] bool drain(int fd);

 private:
  static constexpr unsigned stop_mark = ~0u;  // a slot's count that ends the thread

  struct Slot {
    std::atomic<unsigned> count{0};  // bytes handed over; 0 once written (the buffer is free)
    int fd = -1;                     // set before count
  };

  void hand_over(int fd);
  void run();
  unsigned wait_for_change(const std::atomic<unsigned>& count, unsigned seen);
  void set_count(Slot& slot, unsigned value);

  std::unique_ptr<std::uint8_t[]> buffers_;  // two of buffer_size, one per slot
  std::array<Slot, 2> slots_;
  unsigned filling_ = 0;  // the slot whose buffer submit copies into
  unsigned filled_ = 0;   // its bytes
  std::atomic<bool> failed_{false};  // a write of the current file came up short
  std::atomic<unsigned> sleepers_{0};  // threads asleep on woken_ (or about to be)
  std::mutex sleep_mutex_;
  std::condition_variable woken_;
  std::thread thread_;
};
