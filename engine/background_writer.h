// Writing the members' output behind the decoder.
//
// The system's copy of a run into the file costs about half as much as
// decoding it (a 100 MiB member to tmpfs: some 40 ms of writes beside 90 ms of
// inflate), and a small file costs its time and its closing besides. With a
// second processor the two overlap: the decoder's runs are copied into a ring
// of buffers, and a helper thread writes the full ones while the decoder
// fills the next. A new file is also finished there (finish_file): the thread
// writes its last bytes, sets its time and permissions, notes its identity
// and closes it while the decoder goes on with the next member, so that a
// tree of small files is written while it is decoded. The ring lets the
// thread fall a few files behind (a small file's write and close take about
// as long as its decoding) before the decoder has to do the work itself.
//
// The hand-over is a counter per buffer, not a lock: the thread watches for
// its next buffer for a short while before it sleeps, so that the decoder's
// side seldom has to wake it (a wake-up costs a system call and, in a virtual
// machine, an interprocessor interrupt: some 15% of the decoding time when
// every buffer needed one).
//
// Files are numbered (begin_file) and handled strictly in turn. The writer
// reports no failure as it happens: a short write marks its file failed,
// which submit and drain then return for that file, and a finished file's
// outcome says so; the member's extraction asks its disk-full question at
// that point. Nothing more is written to a failed file; the next file is
// written as usual.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sys_file.h"
#include "platform/sys_fsops.h"

class BackgroundWriter {
 public:
  // A member with at least this many bytes is written behind the decoder
  // even when the file is not finished there (a replacement: its rename
  // waits for the checks).
  static constexpr std::uint64_t smallest_member = std::uint64_t{1} << 20;
  static constexpr unsigned buffer_size = 64 * 1024;
  static constexpr unsigned slot_count = 4;  // buffers in the ring

  // What the thread does to a file after its last bytes (finish_file).
  struct Finish {
    bool set_time = false;
    sys::FileTime time;
    bool set_mode = false;
    unsigned mode = 0;  // Unix permissions
  };

  // How a finished file came out.
  struct Outcome {
    bool writes_whole = true;  // every write was whole
    bool have_id = false;
    sys::FileId id;            // the file's identity, when have_id
    int time_error = 0;        // the system's error setting the time, or 0
    int mode_error = 0;        // ... setting the permissions, or 0
  };

  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter();

  // Makes the buffers and the thread the first time; false when either
  // cannot be had, or with one processor only (the caller then writes
  // itself).
  [[nodiscard]] bool ready();

  // The runs submitted from now on belong to a new file: its number.
  unsigned begin_file();

  // Takes a copy of the bytes for the current file, open as fd. False once
  // a write to the file has failed.
  [[nodiscard]] bool submit(int fd, const std::uint8_t* data, unsigned count);

  // Writes what is still held and waits for the thread: true when every
  // write of the current file was whole. The file stays the caller's.
  [[nodiscard]] bool drain(int fd);

  // Drops what submit holds of the current file (not handed over yet).
  void discard() { filled_ = 0; }

  // The current file's end: the thread writes what is still held, then sets
  // the file's time and permissions as `finish` says, notes its identity
  // and closes it; fd is the thread's from here. Returns without waiting
  // for any of it.
  void finish_file(int fd, const Finish& finish);

  // True when the file numbered `file`, handed over with finish_file, is
  // finished; its outcome is then in `out`. The outcomes of the last
  // 4 * slot_count files are kept: take each one's outcome before another
  // 3 * slot_count files are handed over.
  [[nodiscard]] bool finished(unsigned file, Outcome& out) const;

  // Waits until the thread has done everything handed over.
  void wait_idle();

  // True when a file of up to one buffer can be handed over, begun to end,
  // without waiting for the thread.
  [[nodiscard]] bool has_room() const;

  // For an interrupt handler (no lock, no call): true while the file
  // `file`, handed over with finish_file, is not finished.
  [[nodiscard]] bool unfinished(unsigned file) const {
    return static_cast<int>(finished_file_.load(std::memory_order_acquire) - file) < 0;
  }

 private:
  // A slot's state: free (its buffer may be filled), handed to the thread,
  // or the thread's end.
  enum : unsigned { slot_free = 0, slot_handed = 1, slot_stop = 2 };

  struct Slot {
    std::atomic<unsigned> state{slot_free};
    // Set before the state: the bytes in the buffer, the file they go to.
    unsigned bytes = 0;
    int fd = -1;
    unsigned file = 0;
    bool last = false;  // the file's end: finish and close it
    Finish finish;
  };

  void hand_over(int fd, bool last, const Finish& finish);
  void run();
  void finish_in_thread(const Slot& slot);
  unsigned wait_for_change(const std::atomic<unsigned>& state, unsigned seen, bool watch);
  void set_state(Slot& slot, unsigned value);

  std::unique_ptr<std::uint8_t[]> buffers_;  // slot_count of buffer_size, one per slot
  std::array<Slot, slot_count> slots_;
  unsigned filling_ = 0;  // the slot whose buffer submit copies into
  unsigned filled_ = 0;   // its bytes
  unsigned current_file_ = 0;
  std::atomic<unsigned> failed_file_{0};    // the last file a write came up short for
  std::atomic<unsigned> finished_file_{0};  // the last file finish_file handed over that is finished
  std::array<Outcome, 4 * slot_count> outcomes_;  // by file number, modulo its size; written before finished_file_
  std::atomic<unsigned> sleepers_{0};       // threads asleep on woken_ (or about to be)
  std::mutex sleep_mutex_;
  std::condition_variable woken_;
  std::thread thread_;
};
