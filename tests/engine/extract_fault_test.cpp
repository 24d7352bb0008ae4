// Full disk, short write and failed create, forced through the platform
// layer's fault table (platform/sys_fault.h), so that they run in-process in
// both builds, the Windows one under Wine included. (extract_disk_full_test
// makes a real short write with a file-size limit, on POSIX only.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sys_fault.h"
#include "support/engine_runner.h"
#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::ScratchDir;

struct FaultCase {
  const char* what;
  sys::Fault fault;
  int skip;               // calls let through before the fault strikes
  const char* reply;      // to the write-error question
  EngineResult result;
  const char* message;    // in standard error
  bool first_whole;       // first.txt written completely
  bool last_written;      // last.txt written completely
};

TEST(ForcedFaults, FullDiskShortWriteAndFailedCreate) {
  const std::string first(1000, 'a');
  const std::string last(700, 'c');
  const FaultCase cases[] = {
      {"short write, stop", sys::Fault::short_write, 0, "n\n", disk_full, "write error (disk full?)", false,
       false},
      // Going on leaves the member incomplete: said so, and the result stays 50.
      {"full disk, go on", sys::Fault::full_disk, 0, "y\n", disk_full, "first.txt is incomplete", false, false},
      {"failed create", sys::Fault::failed_create, 0, "", disk_full, "error:  cannot create ", false, false},
      {"second create fails", sys::Fault::failed_create, 1, "", disk_full, "error:  cannot create ", true,
       false},
  };
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    zipw::Archive a;
    for (const auto& [name, data] : {std::pair<std::string, std::string>{"first.txt", first}, {"last.txt", last}}) {
      zipw::Member m;
      m.name = name;
      m.data = data;
      a.members.push_back(m);
    }
    ASSERT_TRUE(zipw::write_file(dir / "a.zip", zipw::build(a)));
    testutil::set_stdin(dir, c.reply);
    auto state = std::make_unique<EngineState>();
    sys::fault_arm(c.fault, c.skip);
    const enginetest::RunOutput r = enginetest::run(*state, {"unpak", "-q", dir / "a.zip", "-d", dir / "out"});
    sys::fault_clear_all();
    EXPECT_EQ(r.result, c.result) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(testutil::read_file(dir / "out/first.txt") == first, c.first_whole) << c.what;
    EXPECT_EQ(testutil::read_file(dir / "out/last.txt") == last, c.last_written) << c.what;
  }
  testutil::set_stdin(ScratchDir(), "");
}

}  // namespace
