// The writer behind the decoder: runs of every size reach the file in order,
// one writer serves file after file, and a failed write stops that file only.
#include "engine/background_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sys_file.h"
#include "support/random_bytes.h"
#include "support/scratch_dir.h"

namespace {

using testutil::read_file;
using testutil::ScratchDir;

const std::uint8_t* bytes_of(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::string noise(std::size_t n, std::uint32_t seed) {
  const std::vector<std::uint8_t> v = test_data::random_bytes(n, seed);
  return {v.begin(), v.end()};
}

// Hands `data` over in runs of the given sizes, cycling through them.
bool submit_in_runs(BackgroundWriter& w, int fd, const std::string& data, const std::vector<unsigned>& runs) {
  bool whole = true;
  std::size_t at = 0;
  for (std::size_t i = 0; at < data.size(); ++i) {
    const unsigned n = std::min<unsigned>(runs[i % runs.size()], static_cast<unsigned>(data.size() - at));
    whole = w.submit(fd, bytes_of(data) + at, n) && whole;
    at += n;
  }
  return whole;
}

TEST(BackgroundWriter, RunsOfEverySizeReachEachFileInOrder) {
  ScratchDir dir;
  BackgroundWriter w;
  ASSERT_TRUE(w.ready());
  const std::vector<std::vector<unsigned>> run_sizes = {
      {1, 7, 4096},                         // small runs gathered
      {BackgroundWriter::buffer_size},      // exactly a buffer each
      {300 * 1024, 65536, 131071, 131073},  // runs across buffers
  };
  // Sizes at a buffer's edge and one file with nothing in it.
  const std::size_t sizes[] = {0, 1, BackgroundWriter::buffer_size, 2 * BackgroundWriter::buffer_size + 1,
                               3 << 20};
  int file = 0;
  for (const auto& runs : run_sizes) {
    for (std::size_t size : sizes) {
      const std::string data = noise(size, static_cast<std::uint32_t>(file));
      const std::string path = dir / ("f" + std::to_string(file++));
      sys::FileHandle fd(sys::create_write(path.c_str()));
      ASSERT_TRUE(fd.valid());
      (void)w.begin_file();
      EXPECT_TRUE(submit_in_runs(w, fd.get(), data, runs));
      EXPECT_TRUE(w.drain(fd.get()));
      fd.reset();
      EXPECT_EQ(read_file(path), data) << "file " << file - 1;
    }
  }
}

TEST(BackgroundWriter, AFailedWriteEndsThatFileAndNotTheNext) {
  ScratchDir dir;
  BackgroundWriter w;
  ASSERT_TRUE(w.ready());
  const std::string data = noise(1 << 20, 5);
  // A descriptor open for reading only: every write fails.
  const std::string read_only = dir / "read_only";
  testutil::write_file(read_only, "x");
  {
    sys::FileHandle fd(sys::open_read(read_only.c_str()));
    ASSERT_TRUE(fd.valid());
    (void)w.begin_file();
    EXPECT_FALSE(submit_in_runs(w, fd.get(), data, {BackgroundWriter::buffer_size / 2}));
    EXPECT_FALSE(w.drain(fd.get()));
  }
  EXPECT_EQ(read_file(read_only), "x");
  // The failure was the last file's: the next one is written whole.
  const std::string path = dir / "next";
  sys::FileHandle fd(sys::create_write(path.c_str()));
  ASSERT_TRUE(fd.valid());
  (void)w.begin_file();
  EXPECT_TRUE(submit_in_runs(w, fd.get(), data, {4000}));
  EXPECT_TRUE(w.drain(fd.get()));
  fd.reset();
  EXPECT_EQ(read_file(path), data);
}

// Files finished by the thread: each one whole, with its time and
// permissions, closed, its identity that of the file at its path; a file
// whose write failed says so in its outcome, and the files after it are
// written as usual. Outcomes are taken two files late, as the member loop
// takes them.
TEST(BackgroundWriter, FinishesFilesBehindTheCaller) {
  ScratchDir dir;
  BackgroundWriter w;
  ASSERT_TRUE(w.ready());
  struct Pending {
    unsigned file;
    std::string path;
    std::string data;
    bool whole;
  };
  std::vector<Pending> pending;
  const std::string read_only = dir / "read_only";
  testutil::write_file(read_only, "x");
  auto take = [&](const Pending& p) {
    BackgroundWriter::Outcome o;
    if (!w.finished(p.file, o)) {
      w.wait_idle();
      ASSERT_TRUE(w.finished(p.file, o)) << p.path;
    }
    EXPECT_EQ(o.writes_whole, p.whole) << p.path;
    EXPECT_EQ(o.time_error, 0) << p.path;
    if (!p.whole) return;
    EXPECT_EQ(read_file(p.path), p.data) << p.path;
    sys::FileId id;
    ASSERT_TRUE(sys::file_id(p.path.c_str(), id));
    EXPECT_TRUE(o.have_id && o.id == id) << p.path;
    sys::FileStatus st;
    ASSERT_TRUE(sys::file_status(p.path.c_str(), st));
    EXPECT_EQ(st.mtime, 1000000000 + static_cast<std::int64_t>(p.data.size())) << p.path;
  };
  for (int i = 0; i < 40; ++i) {
    // Sizes from nothing to several buffers; every seventh file cannot be
    // written (open for reading only).
    const std::size_t size = i == 0 ? 0 : (std::size_t{1} << (i % 19)) + static_cast<std::size_t>(i);
    const bool fails = i % 7 == 3;
    Pending p{w.begin_file(), fails ? read_only : dir / ("f" + std::to_string(i)), noise(size, i), !fails || size == 0};
    const int fd = fails ? sys::open_read(read_only.c_str()) : sys::create_write(p.path.c_str());
    ASSERT_GE(fd, 0);
    (void)submit_in_runs(w, fd, p.data, {1000, 70000});
    BackgroundWriter::Finish finish;
    finish.set_time = true;
    // Seconds since 1601 in 100 ns ticks: 1,000,000,000 + size seconds after 1970.
    finish.time.ticks = (11644473600LL + 1000000000LL + static_cast<std::int64_t>(size)) * 10000000LL;
    w.finish_file(fd, finish);
    pending.push_back(p);
    if (pending.size() == 3) {
      take(pending.front());
      pending.erase(pending.begin());
    }
  }
  for (const Pending& p : pending) take(p);
  EXPECT_EQ(read_file(read_only), "x");
}

}  // namespace
