// The space check before an installation, over volumes of made-up sizes,
// and the engine's reason as the error box shows it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "installer/imisc/engine_reason.h"
#include "installer/imisc/space_check.h"
#include "platform/sys_error_capture.h"

namespace {

// Two volumes: C: with 4 KiB clusters and 10,000 bytes free, D: with 512-byte
// clusters and a million; "Q:" does not exist.
bool fake_volumes(const char* path, sys::VolumeSpace& out, int& error) {
  // Only the first character of the path is read, so any path starting with 'C' maps to the C:
  // volume and any path starting with 'D' maps to D:.
  const char drive = path[0];
  if (drive == 'C') {
    // The second field is what check.volume is expected to hold when this volume runs short, as
    // the table below requires "C:\\" and "D:\\".
    out = {"C", "C:\\", 10000, 4096};
  } else if (drive == 'D') {
    out = {"D", "D:\\", 1000000, 512};
  } else {
    // This value is what the unknown_volume case expects back in check.error further down.
    error = 3;  // path not found
    return false;
  }
  return true;
}

// Each demand is rounded up to whole clusters of its volume before summing. Worked: on C: a 1-byte
// and a 4096-byte file take 4096 + 4096 = 8192, under 10,000. Three 1-byte files take 3 × 4096 =
// 12288, over it. On D: 999999 bytes need 1954 clusters of 512 (1000448 bytes), and 2 more bytes
// need one more (1000960), over a million. The C: demand between them does not stop the two D:
// demands from being added up for D:.
TEST(SpaceCheck, RoundsEveryFileUpToItsClustersPerVolume) {
  struct Case {
    const char* what;
    std::vector<SpaceDemand> demands;
    SpaceVerdict verdict;
    const char* volume;
    std::uint64_t needed;
  } cases[] = {
      {"two small files take two clusters",
       {{"C:\\VOK", 1}, {"C:\\VOK\\LOG", 4096}},
       SpaceVerdict::fits,
       "",
       0},
      {"the third cluster does not fit",
       {{"C:\\VOK", 1}, {"C:\\VOK", 1}, {"C:\\VOK", 1}},
       SpaceVerdict::short_of_space,
       "C:\\",
       12288},
      {"empty files take no cluster",
       {{"C:\\VOK", 0}, {"C:\\VOK", 0}, {"C:\\VOK", 8192}},
       SpaceVerdict::fits,
       "",
       0},
      {"each volume on its own",
       {{"D:\\DATA", 999999}, {"C:\\VOK", 8192}, {"D:\\DATA\\X", 2}},
       SpaceVerdict::short_of_space,
       "D:\\",
       1000960},  // 1954 clusters and one more
      {"a volume that cannot be found",
       {{"C:\\VOK", 1}, {"Q:\\VOK", 1}},
       SpaceVerdict::unknown_volume,
       "Q:\\VOK",
       0},
      {"sizes past 4 GiB", {{"D:\\BIG", 5ull << 30}}, SpaceVerdict::short_of_space, "D:\\", 5ull << 30},
  };
  // Per-volume sums are compared with free space only after the whole list is read, so the
  // reported need is the volume's full total, not the point where it first ran over.
  for (const Case& c : cases) {
    const SpaceCheck check = check_space(c.demands, fake_volumes);
    EXPECT_EQ(check.verdict, c.verdict) << c.what;
    // A fitting result carries no volume or need worth checking, and an unknown volume is checked
    // through its error rather than a byte count.
    if (c.verdict == SpaceVerdict::fits) continue;
    EXPECT_EQ(check.volume, c.volume) << c.what;
    if (c.verdict == SpaceVerdict::short_of_space) {
      EXPECT_EQ(check.needed, c.needed) << c.what;
    } else {
      EXPECT_EQ(check.error, 3) << c.what;
    }
  }
}

// Under 1024 bytes the count is shown as is; from 1024 up to just under 10 MiB it is shown in KB
// rounded up, so 1025 becomes 2 KB and 10485759 becomes 10240 KB; from 10 MiB on, MB or GB appear
// with one decimal.
TEST(SpaceCheck, SizesAsAPersonReadsThem) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"},
               {1023, "1023 bytes"},
               {1024, "1 KB"},
               {1025, "2 KB"},
               {10 * 1024 * 1024 - 1, "10240 KB"},
               {10 * 1024 * 1024, "10.0 MB"},
               {3ull << 30, "3.0 GB"}};
  for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

// This goes to the real system: a relative path whose folders do not exist must still resolve to
// some volume. Only properties that hold on any machine are checked, since the sizes depend on
// where the test runs.
TEST(SpaceCheck, TheRealVolumeOfAFolderNotYetMade) {
  sys::VolumeSpace space;
  int error = 0;
  ASSERT_TRUE(sys::volume_space("no-such-folder\\below\\it", space, error))
      << error;  // the current directory's
  EXPECT_GE(space.cluster_bytes, 1u);
  EXPECT_FALSE(space.key.empty());
}

// Each line is trimmed, blank lines are dropped, the rest are joined with "; ", and the "N
// archive(s) had fatal errors" summary is dropped. If nothing remains, the text names the result
// number instead. Spaces inside a line, such as the double space after "error:", are kept.
TEST(EngineReason, TheEnginesLinesOnOneLine) {
  struct Case {
    const char* printed;
    int result;
    std::string reason;
  } cases[] = {
      {"  error:  invalid compressed data to inflate A.TXT\n", 2,
       "error:  invalid compressed data to inflate A.TXT"},
      {"\nA.TXT  bad CRC 1234abcd  (should be 0000abcd)\r\n\n", 2,
       "A.TXT  bad CRC 1234abcd  (should be 0000abcd)"},
      {"first\n  second  \n", 1, "first; second"},
      {"  error:  invalid compressed (deflated) data for C:/VOK/A.TXT\n\n1 archive had fatal errors.\n", 2,
       "error:  invalid compressed (deflated) data for C:/VOK/A.TXT"},
      {"12 archives had fatal errors.\n", 2, "the extraction engine ended with result 2"},
      {"", 50, "the extraction engine ended with result 50"},
      {" \n\t\n", 3, "the extraction engine ended with result 3"},
      {nullptr, 2, std::string(engine_reason_max_length - 3, 'x') + "..."},
  };
  // A null printed field selects this 1000-character line, which must come back cut to
  // engine_reason_max_length characters ending in three dots.
  const std::string long_line(1000, 'x');
  for (const Case& c : cases) {
    const char* printed = c.printed != nullptr ? c.printed : long_line.c_str();
    EXPECT_EQ(engine_reason(printed, c.result), c.reason) << (c.printed ? c.printed : "(1000 x)");
  }
}

// Standard error is caught while the capture lives, and is what it was
// before afterwards.
TEST(ErrorCapture, TakesWhatWasWrittenSinceTheLastCall) {
  {
    // The capture swaps standard error while it exists; take returns only what was written since
    // the previous take, hence the empty second call.
    sys::ErrorCapture capture;
    ASSERT_TRUE(capture.active());
    std::fprintf(stderr, "first %d\n", 1);
    EXPECT_EQ(capture.take(), "first 1\n");
    EXPECT_EQ(capture.take(), "");
    std::fputs("second\n", stderr);
    EXPECT_EQ(capture.take(), "second\n");
    ASSERT_NE(capture.original(), nullptr);  // the test runner has standard error
  }
  // This can succeed only if the first capture's destructor gave standard error back.
  sys::ErrorCapture later;  // a second capture after the first ended
  ASSERT_TRUE(later.active());
  std::fputs("third\n", stderr);
  EXPECT_EQ(later.take(), "third\n");
}

}  // namespace
