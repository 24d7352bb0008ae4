// The `unpak` program as a script sees it: its exit status and its messages
// when it is interrupted or terminated in the middle of a member, and when
// standard output cannot take the data (a full device, a closed pipe).
// The program runs as a child process with its standard streams on pipes or
// files; nothing here depends on timing: the test waits for the program to
// reach a known point (data on the pipe, a question on standard error)
// before it sends a signal.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/zip_writer.h"

namespace {

using testutil::read_file;
using testutil::ScratchDir;

// How the child's standard streams and signals are set up.
struct ChildSetup {
  int stdin_fd = -1;   // -1: /dev/null
  int stdout_fd = -1;  // -1: /dev/null
  int stderr_fd = -1;  // -1: /dev/null
  bool ignore_sigpipe = false;
  long file_limit = 0;  // > 0: RLIMIT_FSIZE, with SIGXFSZ ignored (a short write instead)
};

pid_t start_unpak(const std::vector<std::string>& args, const ChildSetup& setup) {
  std::vector<std::string> all = {VOK_UNPAK_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(setup.stdin_fd >= 0 ? setup.stdin_fd : null, 0);
  ::dup2(setup.stdout_fd >= 0 ? setup.stdout_fd : null, 1);
  ::dup2(setup.stderr_fd >= 0 ? setup.stderr_fd : null, 2);
  for (int fd = 3; fd < 256; ++fd) ::close(fd);
  ::signal(SIGPIPE, setup.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  if (setup.file_limit > 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {};
    rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(setup.file_limit);
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(102);
  }
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  _exit(127);
}

struct Ended {
  bool signalled = false;
  int signal = 0;
  int status = -1;
};

Ended wait_for(pid_t pid) {
  int raw = 0;
  Ended e;
  if (::waitpid(pid, &raw, 0) != pid) return e;
  if (WIFSIGNALED(raw)) {
    e.signalled = true;
    e.signal = WTERMSIG(raw);
  } else if (WIFEXITED(raw)) {
    e.status = WEXITSTATUS(raw);
  }
  return e;
}

// Reads fd until `wanted` has appeared in what was read (or the stream ends,
// or nothing comes for a long while: the program is then stuck, a failure).
std::string read_until(int fd, const std::string& wanted, std::size_t min_bytes = 0) {
  std::string got;
  for (;;) {
    if (got.size() >= min_bytes && (wanted.empty() || got.find(wanted) != std::string::npos)) return got;
    struct pollfd p {
      fd, POLLIN, 0
    };
    if (::poll(&p, 1, 60000) <= 0) return got;
    char buffer[4096];
    long n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string read_rest(int fd) {
  return read_until(fd, std::string(1, '\0') + "never");
}

std::string noise(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

std::string write_big_archive(const ScratchDir& dir) {
  zipw::Archive a;
  zipw::Member first;
  first.name = "first.txt";
  first.data = "first\n";
  zipw::Member big;
  big.name = "big.bin";
  big.data = noise(1 << 20);  // far more than a pipe holds
  zipw::Member last;
  last.name = "last.txt";
  last.data = "last\n";
  a.members = {first, big, last};
  std::string path = dir / "a.zip";
  EXPECT_TRUE(zipw::write_file(path, zipw::build(a)));
  return path;
}

// Interrupted while writing a member to a pipe that is not being read: the
// program ends by the signal itself and names the member left incomplete.
TEST(UnpakProcess, SignalWhileWritingToStandardOutput) {
  for (int sig : {SIGINT, SIGTERM}) {
    ScratchDir dir;
    std::string zip = write_big_archive(dir);
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ChildSetup setup;
    setup.stdout_fd = out[1];
    setup.stderr_fd = err[1];
    pid_t pid = start_unpak({"-p", zip}, setup);
    ::close(out[1]);
    ::close(err[1]);
    // first.txt and the start of big.bin have arrived; the pipe is then full.
    std::string got = read_until(out[0], "", 4096);
    ASSERT_GE(got.size(), 4096u);
    ::kill(pid, sig);
    Ended e = wait_for(pid);
    std::string messages = read_rest(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    EXPECT_TRUE(e.signalled) << "status " << e.status;
    EXPECT_EQ(e.signal, sig);
    EXPECT_NE(messages.find("big.bin"), std::string::npos) << messages;
    EXPECT_NE(messages.find("incomplete"), std::string::npos) << messages;
  }
}

// Interrupted while the write-error question waits for its answer: the
// half-written file is named, and the status is the signal's.
TEST(UnpakProcess, SignalWhileAFileIsHalfWritten) {
  ScratchDir dir;
  std::string zip = write_big_archive(dir);
  int in[2], err[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(err), 0);
  ChildSetup setup;
  setup.stdin_fd = in[0];
  setup.stderr_fd = err[1];
  setup.file_limit = 100000;
  pid_t pid = start_unpak({"-q", zip, "-d", dir / "out"}, setup);
  ::close(in[0]);
  ::close(err[1]);
  std::string messages = read_until(err[0], "Continue? (y/n/^C) ");
  ::kill(pid, SIGINT);
  Ended e = wait_for(pid);
  messages += read_rest(err[0]);
  ::close(in[1]);
  ::close(err[0]);
  EXPECT_TRUE(e.signalled) << "status " << e.status << ": " << messages;
  EXPECT_EQ(e.signal, SIGINT);
  const std::string after_question = messages.substr(messages.find("Continue?"));
  EXPECT_NE(after_question.find(dir / "out/big.bin"), std::string::npos) << messages;
  EXPECT_NE(after_question.find("incomplete"), std::string::npos) << messages;
  EXPECT_EQ(read_file(dir / "out/first.txt"), "first\n");
}

// Interrupted (SIGINT or SIGTERM) while the replacement of an existing file
// is half written: the temporary file is removed and the old file is whole.
TEST(UnpakProcess, SignalDuringAReplacementKeepsTheOldFile) {
  for (int sig : {SIGINT, SIGTERM}) {
    ScratchDir dir;
    std::string zip = write_big_archive(dir);
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    testutil::write_file(dir / "out/big.bin", "the old big.bin\n");
    int in[2], err[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(err), 0);
    ChildSetup setup;
    setup.stdin_fd = in[0];
    setup.stderr_fd = err[1];
    setup.file_limit = 100000;
    pid_t pid = start_unpak({"-q", "-o", zip, "-d", dir / "out"}, setup);
    ::close(in[0]);
    ::close(err[1]);
    std::string messages = read_until(err[0], "Continue? (y/n/^C) ");
    ::kill(pid, sig);
    Ended e = wait_for(pid);
    messages += read_rest(err[0]);
    ::close(in[1]);
    ::close(err[0]);
    EXPECT_TRUE(e.signalled) << "status " << e.status << ": " << messages;
    EXPECT_EQ(e.signal, sig);
    EXPECT_EQ(read_file(dir / "out/big.bin"), "the old big.bin\n") << messages;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"big.bin", "first.txt"})) << "no temporary file is left";
  }
}

// Standard output that takes no data: a full device is result 50 with a
// message; a closed pipe never ends with status 0, whether SIGPIPE kills
// the program or is ignored.
TEST(UnpakProcess, StandardOutputWriteErrors) {
  ScratchDir dir;
  std::string zip = write_big_archive(dir);
  for (const char* option : {"-p", "-c"}) {
    int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full here";
    int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildSetup setup;
    setup.stdout_fd = full;
    setup.stderr_fd = err;
    Ended e = wait_for(start_unpak({option, zip}, setup));
    ::close(full);
    ::close(err);
    std::string messages = read_file(dir / "err.txt");
    EXPECT_FALSE(e.signalled) << option;
    EXPECT_EQ(e.status, 50) << option << ": " << messages;
    EXPECT_NE(messages.find("standard output"), std::string::npos) << option << ": " << messages;
  }

  for (bool ignore : {false, true}) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]);
    int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ChildSetup setup;
    setup.stdout_fd = out[1];
    setup.stderr_fd = err;
    setup.ignore_sigpipe = ignore;
    Ended e = wait_for(start_unpak({"-p", zip}, setup));
    ::close(out[1]);
    ::close(err);
    if (ignore) {
      EXPECT_EQ(e.status, 50) << read_file(dir / "err.txt");
    } else {
      EXPECT_TRUE(e.signalled && e.signal == SIGPIPE) << "status " << e.status;
    }
  }
}

}  // namespace

#endif  // _WIN32
