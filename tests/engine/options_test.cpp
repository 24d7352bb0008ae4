// Engine entry: option letters and their negation, invalid combinations,
// the splitting of the member arguments, report-mode selection, and what a
// second run in the same program keeps from the first.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_main.h"
#include "engine/options.h"
#include "support/engine_runner.h"
#include "support/zip_writer.h"

namespace {

using enginetest::RunOutput;

// parse_options over a vector, with writable copies.
struct Parsed {
  EngineResult result = static_cast<EngineResult>(-1);  // -1 until parse_options ran
  int left = 0;         // arguments after the archive
  std::string archive;  // the argument the vector points at
  std::string err;
};

// Runs parse_options the way a program entry would: "unpak" is prepended as the program name, and
// each argument gets a writable, NUL-terminated copy because parse_options takes argc and argv by
// pointer and may move them. Stdout is discarded, and stderr is kept with its line ends made
// Unix-style. In the letter test, three words ("-aaa", "a.zip", "member") are expected to come
// back as left 1 with v[0] pointing at "a.zip".
Parsed parse(EngineState& s, std::vector<std::string> args) {
  args.insert(args.begin(), "unpak");
  std::vector<std::vector<char>> storage;
  std::vector<char*> argv;
  // Every copy is stored before any pointer is taken, so a reallocation of storage during these
  // emplace_backs cannot leave a stale pointer in argv.
  for (const auto& a : args) storage.emplace_back(a.begin(), a.end()), storage.back().push_back('\0');
  for (auto& a : storage) argv.push_back(a.data());
  // A null entry ends the vector as in a real argv, and argc below counts only the real arguments.
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char** v = argv.data();
  Parsed p;
  // Both streams are captured so that cautions and usage text stay out of the test log; only
  // stderr is checked.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.result = parse_options(s, &argc, &v);
  p.err = enginetest::unix_lines(testing::internal::GetCapturedStderr());
  (void)testing::internal::GetCapturedStdout();
  p.left = argc;
  if (argc >= 0) p.archive = v[0];
  return p;
}

// Each case starts from a default EngineOptions, so any field a case does not set is expected to
// keep its default. A repeated letter raises a count, and a '-' before a letter negates it: "-aa"
// then "--a" gives 2 - 1 = 1.
TEST(ExtractOptions, LettersAndNegation) {
  struct Case {
    std::vector<std::string> words;
    EngineOptions expect;  // fields compared below
  };
  // Generic lambda: builds a default EngineOptions and lets the case's setter change only the
  // fields that case is about.
  auto with = [](auto set) {
    EngineOptions o;
    set(o);
    return o;
  };
  const Case cases[] = {
      {{"-aaa"}, with([](EngineOptions& o) { o.text_conversion = 2; })},
      {{"-a-b"}, with([](EngineOptions& o) { o.text_conversion = 1; })},  // a negated b changes nothing
      {{"-aab"}, with([](EngineOptions& o) { o.text_conversion = 0; })},
      {{"-aa", "--a"}, with([](EngineOptions& o) { o.text_conversion = 1; })},
      {{"-a", "---a"}, with([](EngineOptions& o) { o.text_conversion = 0; })},  // not below 0
      {{"-qq-q"}, with([](EngineOptions& o) { o.quiet = 1; })},
      {{"-q--q"}, with([](EngineOptions& o) { o.quiet = 0; })},
      {{"-p"}, with([](EngineOptions& o) {
         // -p alone implies to_stdout with quiet 999, while "-p-p" expects quiet 0 and to_stdout
         // 0, so negating p clears both again.
         o.quiet = 999;
         o.to_stdout = 1;
       })},
      {{"-ap"}, with([](EngineOptions& o) {
         o.quiet = 999;
         o.to_stdout = 1;
       })},
      {{"-p-p"}, with([](EngineOptions& o) { o.quiet = 0; })},
      {{"-c"}, with([](EngineOptions& o) { o.to_stdout = 1; })},
      {{"-c-c"}, with([](EngineOptions&) {})},
      {{"-f"}, with([](EngineOptions& o) { o.freshen = o.update = 1; })},
      {{"-f-f"}, with([](EngineOptions& o) { o.extracting_to_disk = 1; })},
      {{"-u"}, with([](EngineOptions& o) { o.update = 1; })},
      {{"-jnsUV"}, with([](EngineOptions& o) {
         // Five letters in one word, each setting its own field once.
         o.junk_paths = o.overwrite_none = o.spaces_to_underscores = o.keep_case = o.keep_versions = 1;
       })},
      {{"-oo"}, with([](EngineOptions& o) { o.overwrite_all = o.assume_yes = 2; })},
      {{"-oo-o"}, with([](EngineOptions& o) { o.overwrite_all = o.assume_yes = 1; })},
      {{"-l"}, with([](EngineOptions& o) { o.list_mode = 1; })},
      {{"-ll"}, with([](EngineOptions& o) { o.list_mode = 2; })},
      {{"-v"}, with([](EngineOptions& o) { o.list_mode = 2; })},
      {{"-lv"}, with([](EngineOptions& o) { o.list_mode = 2; })},
      {{"-vv"}, with([](EngineOptions& o) { o.list_mode = 3; })},
      {{"-vv-v"}, with([](EngineOptions& o) { o.list_mode = 2; })},
      {{"-t"}, with([](EngineOptions& o) { o.test_only = 1; })},
      {{"-z"}, with([](EngineOptions& o) { o.show_comment = 1; })},
      {{"--z"}, with([](EngineOptions& o) { o.show_comment = -1; })},  // no lower limit
      {{"---z"}, with([](EngineOptions& o) { o.show_comment = -2; })},
      {{"-$$"}, with([](EngineOptions& o) { o.volume_labels = 2; })},
      {{"-$-$"}, with([](EngineOptions& o) { o.volume_labels = 0; })},
      {{"-dex"}, with([](EngineOptions&) {})},
      {{"--dq"}, with([](EngineOptions&) {})},  // d keeps the count: q is negated (and stays 0)
  };
  // A fresh heap EngineState per case keeps counts from one case out of the next. An archive and a
  // member are appended so that parsing ends at the archive.
  for (const Case& c : cases) {
    auto s = std::make_unique<EngineState>();
    std::vector<std::string> args = c.words;
    args.push_back("a.zip");
    args.push_back("member");
    Parsed p = parse(*s, args);
    // Failure label: the first option word, plus the second if there is one.
    std::string what = c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "");
    ASSERT_EQ(p.result, ok) << what << "\n" << p.err;
    EXPECT_EQ(p.archive, "a.zip") << what;
    EXPECT_EQ(p.left, 1) << what;
    EngineOptions e = c.expect;
    // extracting_to_disk is not in the table; it is derived here. For example "-c" sets to_stdout,
    // so it stays 0, while "-f" selects no other mode, so it becomes 1.
    if (!e.to_stdout && !e.test_only && !e.list_mode) e.extracting_to_disk = 1;
    const EngineOptions& o = s->opt;
    EXPECT_EQ(o.text_conversion, e.text_conversion) << what;
    EXPECT_EQ(o.to_stdout, e.to_stdout) << what;
    EXPECT_EQ(o.freshen, e.freshen) << what;
    EXPECT_EQ(o.update, e.update) << what;
    EXPECT_EQ(o.junk_paths, e.junk_paths) << what;
    EXPECT_EQ(o.overwrite_none, e.overwrite_none) << what;
    EXPECT_EQ(o.overwrite_all, e.overwrite_all) << what;
    EXPECT_EQ(o.assume_yes, e.assume_yes) << what;
    EXPECT_EQ(o.quiet, e.quiet) << what;
    EXPECT_EQ(o.spaces_to_underscores, e.spaces_to_underscores) << what;
    EXPECT_EQ(o.volume_labels, e.volume_labels) << what;
    EXPECT_EQ(o.test_only, e.test_only) << what;
    EXPECT_EQ(o.keep_case, e.keep_case) << what;
    EXPECT_EQ(o.list_mode, e.list_mode) << what;
    EXPECT_EQ(o.keep_versions, e.keep_versions) << what;
    EXPECT_EQ(o.show_comment, e.show_comment) << what;
    EXPECT_EQ(o.extracting_to_disk, e.extracting_to_disk) << what;
  }
}

// The prefix that stderr must start with whenever two output modes conflict, or -f meets -n.
constexpr char invalid_combination[] =
    "error:  -fn or any combination of -c, -l, -p, -t, -u and -v options invalid\n";

// These cases go through the full entry (enginetest::run) rather than parse_options, so they check
// the result code, the start of stderr, and which stream receives the usage text.
TEST(ExtractOptions, ErrorsAndCautions) {
  struct Case {
    std::vector<std::string> args;
    EngineResult result;
    std::string err_start;  // what stderr begins with ("" : nothing before the usage)
    bool usage_on_stderr;
  };
  const Case cases[] = {
      {{"-k", "x.zip"}, bad_options, "", true},
      {{"-c", "-t", "a"}, bad_options, invalid_combination, true},
      {{"-f", "-n", "a"}, bad_options, invalid_combination, true},
      {{"-lt", "a"}, bad_options, invalid_combination, true},
      {{"-pv", "a"}, bad_options, invalid_combination, true},
      {{"-ft", "a"}, bad_options, invalid_combination, true},  // -f implies -u
      {{"-u", "-c", "a"}, bad_options, invalid_combination, true},
      {{"-q"}, ok, "", false},  // no archive: usage on standard output
      {{}, ok, "", false},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<EngineState>();
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "unpak");
    RunOutput r = enginetest::run(*s, args);
    std::string what = args.size() > 1 ? args[1] : "(none)";
    EXPECT_EQ(r.result, c.result) << what;
    // Only a prefix is compared; an empty err_start matches any stderr.
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << what;
    if (c.usage_on_stderr) {
      EXPECT_NE(r.err.find("Usage: unpak"), std::string::npos) << what;
      EXPECT_EQ(r.out, "") << what;
    } else {
      EXPECT_NE(r.out.find("Usage: unpak"), std::string::npos) << what;
      EXPECT_EQ(r.err, "") << what;
    }
  }

  // -n with -o: -n wins with a caution, so overwrite_all is zeroed while assume_yes keeps the 1
  // that -o gave it.
  auto s = std::make_unique<EngineState>();
  Parsed p = parse(*s, {"-n", "-o", "a"});
  EXPECT_EQ(p.result, ok);
  EXPECT_EQ(p.err, "caution:  both -n and -o specified; ignoring -o\n");
  EXPECT_EQ(s->opt.overwrite_all, 0);
  EXPECT_EQ(s->opt.assume_yes, 1);
  EXPECT_EQ(s->opt.overwrite_none, 1);
}

// Compares at most n characters, ignoring case, and expects exactly 0, -1 or 1. "ARCINFO.EXE"
// equals "arcinfo" at n 7 because only 7 characters are compared. "arc" is -1 against "arcinfo"
// because it ends first. "abc" equals "abd" at n 2.
TEST(EngineEntry, NamesEqualNocase) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    int expect;
  } cases[] = {
      {"ARCINFO.EXE", "arcinfo", 7, 0},
      {"arcinfo", "arcinfo", 7, 0},
      {"arc", "arcinfo", 7, -1},
      {"arcz", "arca", 4, 1},
      {"ab", "ab", 10, 0},
      {"ab", "AB", 10, 0},
      {"", "", 3, 0},
      {"abc", "abd", 2, 0},
      {"Iinstall", "ii", 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(names_equal_nocase(c.a, c.b, c.n), c.expect) << c.a << " / " << c.b << " / " << c.n;
}

// Argument splitting, seen through the lists engine_main leaves behind. The
// archive does not exist: the lists are made before the archive loop runs.
TEST(EngineEntry, MemberArgumentScanning) {
  // The lists are read from s->args after the run: null-terminated arrays of patterns and
  // exclusions.
  struct Case {
    std::vector<std::string> args;  // after "unpak"
    std::vector<std::string> patterns;
    std::vector<std::string> exclusions;
    int all_members;
    int pattern_count;
    std::string err;  // before the archive loop's own messages
  };
  // The expectations here: no pattern means "*" with all_members 1, but any -x clears all_members
  // even when no pattern is given. -d takes the next word as the directory. In "p1 -d dir -d p2"
  // the second -d takes p2, so only p1 remains. In "-x e1 -d dir e2", e2 is in neither list.
  const Case cases[] = {
      {{"a"}, {"*"}, {}, 1, 0, ""},
      {{"a", "p1", "p2"}, {"p1", "p2"}, {}, 0, 2, ""},
      {{"a", "-x", "b"}, {"*"}, {"b"}, 0, 0, ""},
      {{"a", "p1", "-x", "e1", "e2"}, {"p1"}, {"e1", "e2"}, 0, 1, ""},
      {{"a", "p1", "-d", "dir", "p2"}, {"p1"}, {}, 0, 1, ""},
      {{"a", "-d", "dir"}, {"*"}, {}, 1, 0, ""},
      {{"a", "-d", "dir", "p1", "p2"}, {"p1", "p2"}, {}, 0, 2, ""},
      {{"a", "-d", "dir", "-x", "e1"}, {"*"}, {"e1"}, 0, 0, ""},
      {{"a", "-d", "dir", "p1", "-x", "e1"}, {"p1"}, {"e1"}, 0, 1, ""},
      {{"a", "p1", "-d", "dir", "-d", "p2"}, {"p1"}, {}, 0, 1, ""},
      {{"a", "-x", "e1", "-d", "dir", "e2"}, {"*"}, {"e1"}, 0, 0, ""},
      {{"a", "-d"}, {"*"}, {}, 1, 0, "error:  must specify directory to which to extract with -d option\n"},
      {{"a", "p1", "-d"},
       {"p1"},
       {},
       0,
       1,
       "error:  must specify directory to which to extract with -d option\n"},
      {{"-l", "a", "p1", "-d", "dir"}, {"p1"}, {}, 0, 1, "caution:  not extracting; -d ignored\n"},
      {{"a", "-x", "-d", "dir"}, {"*"}, {}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<EngineState>();
    std::vector<std::string> args = c.args;
    std::string what;
    for (const auto& a : args) what += a + " ";
    args.insert(args.begin(), "unpak");
    RunOutput r = enginetest::run(*s, args);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << what;
    std::vector<std::string> patterns, exclusions;
    // Each loop accepts a null list pointer and stops at the first null entry.
    for (char** p = s->args.patterns; p && *p; ++p) patterns.push_back(*p);
    for (char** x = s->args.exclusions; x && *x; ++x) exclusions.push_back(*x);
    EXPECT_EQ(patterns, c.patterns) << what;
    EXPECT_EQ(exclusions, c.exclusions) << what;
    EXPECT_EQ(s->args.exclusion_count, static_cast<int>(c.exclusions.size())) << what;
    EXPECT_EQ(s->opt.all_members, c.all_members) << what;
    EXPECT_EQ(s->args.pattern_count, c.pattern_count) << what;
  }
}

// The archive path, a member pattern and an exclusion are given with backslashes, and all three
// are expected back with forward slashes. -lq only lists, so the real archive gives result ok.
TEST(EngineEntry, BackslashesBecomeSlashes) {
  enginetest::ScratchDir dir("slashes");
  zipw::Archive a;
  zipw::Member m;
  m.name = "x.txt";
  m.data = "x";
  a.members.push_back(m);
  ASSERT_TRUE(zipw::write_file(dir.file("b.zip"), zipw::build(a)));
  std::string name = dir.file("b.zip");
  for (char& c : name)
    if (c == '/') c = '\\';
  auto s = std::make_unique<EngineState>();
  RunOutput r = enginetest::run(*s, {"unpak", "-lq", name, "sub\\*.txt", "-x", "c\\d"});
  EXPECT_EQ(r.result, ok) << r.err;
  EXPECT_EQ(std::string(s->args.archive_pattern), dir.file("b.zip"));
  EXPECT_EQ(std::string(s->args.patterns[0]), "sub/*.txt");
  EXPECT_EQ(std::string(s->args.exclusions[0]), "c/d");
}

// report_mode is expected to be 1 when the program's base name, in any letter case, begins with
// "arcinfo" or "ii", or when -Z is the first argument. "xarcinfo", a directory named arcinfo, and
// -Z in a later position all leave it at 0.
TEST(EngineEntry, ReportModeSelection) {
  struct Case {
    std::vector<std::string> args;
    int report_mode;
  } cases[] = {
      {{"arcinfo", "a.zip"}, 1},
      {{"/usr/local/bin/ARCINFO.EXE", "a.zip"}, 1},
      {{"C:/tools/ArcInfo32", "a.zip"}, 1},
      {{"ii", "a.zip"}, 1},
      {{"IInfo", "a.zip"}, 1},
      {{"unpak", "-Z", "a.zip"}, 1},
      {{"unpak", "-Zv", "a.zip"}, 1},
      {{"unpak", "-l", "-Z", "a.zip"}, 0},  // only as the first argument
      {{"arcinfo/unpak", "-l", "a.zip"}, 0},
      {{"unpak", "-l", "a.zip"}, 0},
      {{"xarcinfo", "-l", "a.zip"}, 0},
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<EngineState>();
    (void)enginetest::run(*s, c.args);
    EXPECT_EQ(s->opt.report_mode, c.report_mode) << c.args[0] << " " << c.args[1];
  }
}

// Two runs over the program's one state, as the installer makes them.
TEST(EngineEntry, TwoRunsInOneProgram) {
  enginetest::ScratchDir dir("tworuns");
  zipw::Archive a;
  for (const char* name : {"keep.txt", "drop.txt"}) {
    zipw::Member m;
    m.name = name;
    m.data = name;
    m.host_made = 3;
    a.members.push_back(m);
  }
  const std::string path = dir.file("t.zip");
  ASSERT_TRUE(zipw::write_file(path, zipw::build(a)));

  // A -v listing with -x drop.txt: the excluded member must not appear in the first run's output.
  RunOutput first =
      enginetest::run_main({"unpak", "-qq", "-j", "-s", "-$", "-V", "-U", "-v", path, "-x", "drop.txt"});
  EXPECT_EQ(first.result, ok) << first.err;
  EXPECT_EQ(engine.opt.quiet, 2);
  EXPECT_EQ(engine.opt.junk_paths, 1);
  EXPECT_EQ(first.out.find("drop.txt"), std::string::npos);

  RunOutput second = enginetest::run_main({"unpak", "-l", path});
  EXPECT_EQ(second.result, ok) << second.err;
  // Reset per run:
  EXPECT_EQ(engine.opt.quiet, 0);
  EXPECT_EQ(engine.opt.junk_paths, 0);
  EXPECT_EQ(engine.opt.keep_case, 0);
  EXPECT_EQ(engine.opt.list_mode, 1);
  EXPECT_EQ(engine.args.exclusion_count, 0);
  EXPECT_NE(second.out.find("drop.txt"), std::string::npos) << second.out;  // the exclusion is gone
  // The "Archive:  " header shows that the second run's quiet is really 0 again.
  EXPECT_NE(second.out.find("Archive:  "), std::string::npos);
  // Kept for the program run:
  EXPECT_EQ(engine.opt.spaces_to_underscores, 1);
  EXPECT_EQ(engine.opt.volume_labels, 1);
  EXPECT_EQ(engine.opt.keep_versions, 1);
  // The run's buffers were released at its end.
  EXPECT_EQ(engine.in.input_buffer, nullptr);
  EXPECT_EQ(engine.out.output_buffer, nullptr);

  // Leave the program's state as a fresh program would have it for other tests.
  engine.opt.spaces_to_underscores = engine.opt.volume_labels = engine.opt.keep_versions = 0;
}

TEST(EngineEntryDeathTest, FatalSignals) {
  // The "threadsafe" style runs each death statement in a newly started test process instead of
  // only forking the current one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGSEGV, on_fatal_signal);
        std::raise(SIGSEGV);
      },
      testing::ExitedWithCode(3), "error:  zipfile probably corrupt \\(segmentation violation\\)");
  // An interrupt ends the program by the signal itself, never with status 0.
#ifdef _WIN32
  EXPECT_EXIT(
      {
        std::signal(SIGINT, on_fatal_signal);
        std::raise(SIGINT);
      },
      [](int status) { return status != 0; }, "error:  interrupted");
#else
  // On POSIX the process is expected to end by SIGINT itself after printing the message, not by an
  // ordinary exit.
  EXPECT_EXIT(
      {
        std::signal(SIGINT, on_fatal_signal);
        std::raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "error:  interrupted");
#endif
}

}  // namespace
