// The documentation viewer in this process: which files open, the text and
// font each window shows, the cascade, the edit control after a resize, the
// open-window count as windows close in any order, and that a session leaves
// no window, drawing object, font or file descriptor behind.
//
// No main dialog exists here (main_dialog is 0, so the last close dismisses
// nothing); shell_e2e.sh checks the dismissal and the program's end.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/text_viewer.h"
#include "platform/os_controls.h"
#include "platform/sys_file.h"
#include "support/scratch_dir.h"

namespace {

constexpr unsigned em_getlinecount = 0x00BA;  // the edit control's line count

// In the order the viewer opens them.
const std::array<const char*, 7> documents = {"TOOLKIT.DOC",  "HISTORY.DOC",  "TROUBLE.DOC", "CARDS.DOC",
                                              "ORDERING.DOC", "OVERVIEW.DOC", "FIRST.DOC"};

std::string numbered_lines(const char* name, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(name) + " line " + std::to_string(i) + "\r\n";
  return text;
}

// Keeps the current directory of the test program around a test.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) {
    os_QueryCWD(saved_.data(), static_cast<int>(saved_.size()));
    EXPECT_EQ(os_SetCWD(path.c_str()), 1) << path;
  }
  ~CurrentDirectory() { os_SetCWD(saved_.data()); }

 private:
  std::array<char, path_size> saved_{};
};

// The descriptor the C runtime hands out next: a leaked one moves it on.
int next_descriptor(const std::string& path) {
  const int fd = sys::open_read(path.c_str());
  sys::close(fd);
  return fd;
}

std::string window_text(OsWindow window, int maximum) {
  std::string text(static_cast<std::size_t>(maximum), '\0');
  text.resize(static_cast<std::size_t>(os_QueryWindowText(window, maximum, text.data())));
  return text;
}

class TextViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    os_Initialize(0, ".", 0);
    main_dialog = nullptr;
    // FIRST.DOC fills more than the buffer; HISTORY.DOC holds a zero byte;
    // TROUBLE.DOC has a line far wider than any window.
    std::string first;
    while (first.size() < 20000)
      first += numbered_lines("FIRST.DOC", 1) + std::string(40, 'a' + first.size() % 26);
    first.resize(20000);
    contents_["FIRST.DOC"] = first;
    contents_["HISTORY.DOC"] = numbered_lines("HISTORY.DOC", 3) + std::string(1, '\0') + "after the zero\r\n";
    contents_["TROUBLE.DOC"] = numbered_lines("TROUBLE.DOC", 2) + std::string(600, 'w') + "\r\nlast\r\n";
    for (const char* name : documents) {
      if (contents_.count(name) == 0)
        contents_[name] = numbered_lines(name, 5) +
                          "caf\xE9 \xFC"
                          "ber\r\n";
    }
  }

  void write_documents(const std::vector<const char*>& names) {
    for (const char* name : names) testutil::write_file(dir_ / name, contents_[name]);
  }

  // What a window shows of a file: its first 16384 bytes, up to a zero byte.
  std::string shown(const char* name) {
    std::string text = contents_[name].substr(0, text_limit);
    return text.substr(0, text.find('\0'));
  }

  testutil::ScratchDir dir_;
  std::map<std::string, std::string> contents_;
};

TEST_F(TextViewer, SevenDocumentsSevenWindows) {
  write_documents({documents.begin(), documents.end()});
  const CurrentDirectory in_documents(dir_.str());
  const int created_before = text_windows_created;
  show_documents();
  ASSERT_EQ(text_windows_open, 7);
  ASSERT_EQ(text_windows_created, created_before + 7);

  const int screen_width = os_QuerySysValue(OS_SV_SCREEN_WIDTH);
  const int screen_height = os_QuerySysValue(OS_SV_SCREEN_HEIGHT);
  const int step = os_QuerySysValue(OS_SV_CAPTION_HEIGHT) + os_QuerySysValue(OS_SV_SIZING_BORDER);
  ASSERT_GT(step, 0);
  OsObject first_font = nullptr;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const char* name = documents[i];
    OsWindow window = os_TestFindWindow(text_window_class, name);
    ASSERT_NE(window, nullptr) << name;
    const int n = created_before + static_cast<int>(i) + 1;

    // Layer coordinates: y is the lower edge, upwards from the screen's bottom.
    OsWinPos place{};
    ASSERT_EQ(os_QueryWinPos(window, &place), 1);
    EXPECT_EQ(place.x, step * n) << name;
    EXPECT_EQ(place.y, screen_height / 4 - step * n) << name;
    EXPECT_EQ(place.width, 3 * screen_width / 4) << name;
    EXPECT_EQ(place.height, 3 * screen_height / 4) << name;
    EXPECT_EQ(place.flags & OS_SWP_SHOW, OS_SWP_SHOW) << name;
    EXPECT_EQ(window_text(window, 64), name);

    OsWindow text = os_SubWin(window, text_control_id);
    ASSERT_NE(text, nullptr) << name;
    EXPECT_EQ(window_text(text, 30000), shown(name)) << name;

    char face[64];
    int points = 0;
    const OsObject font = os_TestQueryFont(text, face, sizeof face, &points);
    EXPECT_STREQ(face, "Courier") << name;
    EXPECT_EQ(points, 8) << name;
    if (first_font == nullptr) first_font = font;
    EXPECT_EQ(font, first_font) << name << ": one font for every window";
  }
  EXPECT_EQ(window_text(os_SubWin(os_TestFindWindow(text_window_class, "FIRST.DOC"), text_control_id), 30000)
                .size(),
            16384u);
  // No word wrap: the 600-character line stays one line.
  OsWindow trouble = os_SubWin(os_TestFindWindow(text_window_class, "TROUBLE.DOC"), text_control_id);
  EXPECT_EQ(os_SendMsg(trouble, em_getlinecount, 0, 0), 5);

  for (const char* name : documents)
    os_SendMsg(os_TestFindWindow(text_window_class, name), OS_WM_CLOSE, 0, 0);
  EXPECT_EQ(text_windows_open, 0);
}

TEST_F(TextViewer, ResizingKeepsTheTextOverTheClientArea) {
  write_documents({"CARDS.DOC"});
  const CurrentDirectory in_documents(dir_.str());
  show_documents();
  ASSERT_EQ(text_windows_open, 1);
  OsWindow window = os_TestFindWindow(text_window_class, "CARDS.DOC");
  ASSERT_NE(window, nullptr);
  OsWindow text = os_SubWin(window, text_control_id);

  // width x height of the window => the edit control one pixel beyond the
  // client area's left, bottom and top edges, flush with its right edge
  const struct {
    int width;
    int height;
  } sizes[] = {{500, 300}, {900, 700}, {120, 80}, {640, 480}};
  for (const auto& s : sizes) {
    ASSERT_EQ(os_SetWinPos(window, OS_BEHIND_KEEP, 50, 50, s.width, s.height, OS_SWP_SIZE | OS_SWP_MOVE), 1);
    OsRect client{};
    ASSERT_EQ(os_QueryWinClRect(window, &client), 1);
    OsWinPos place{};
    ASSERT_EQ(os_QueryWinPos(text, &place), 1);
    EXPECT_EQ(place.x, -1) << s.width << "x" << s.height;
    EXPECT_EQ(place.y, -1) << s.width << "x" << s.height;
    EXPECT_EQ(place.width, client.right + 1) << s.width << "x" << s.height;
    EXPECT_EQ(place.height, client.top + 2) << s.width << "x" << s.height;
  }
  os_SendMsg(window, OS_WM_CLOSE, 0, 0);
  EXPECT_EQ(text_windows_open, 0);
}

TEST_F(TextViewer, ClosingInAnyOrderCountsDown) {
  write_documents({documents.begin(), documents.end()});
  const CurrentDirectory in_documents(dir_.str());
  show_documents();
  ASSERT_EQ(text_windows_open, 7);
  const int order[] = {2, 6, 0, 4, 1, 5, 3};
  int open = 7;
  for (int index : order) {
    OsWindow window = os_TestFindWindow(text_window_class, documents[static_cast<std::size_t>(index)]);
    ASSERT_NE(window, nullptr) << documents[static_cast<std::size_t>(index)];
    os_SendMsg(window, OS_WM_CLOSE, 0, 0);
    EXPECT_EQ(text_windows_open, --open) << "after " << documents[static_cast<std::size_t>(index)];
    EXPECT_EQ(os_TestFindWindow(text_window_class, documents[static_cast<std::size_t>(index)]), nullptr);
  }
}

TEST_F(TextViewer, MissingFilesAreSkipped) {
  const CurrentDirectory in_documents(dir_.str());
  const int created_before = text_windows_created;
  show_documents();
  EXPECT_EQ(text_windows_open, 0) << "no documents, no windows";
  EXPECT_EQ(text_windows_created, created_before);

  write_documents({"HISTORY.DOC", "OVERVIEW.DOC"});
  // A directory by a document's name cannot be read as one.
  std::filesystem::create_directory(dir_.path() / "FIRST.DOC");
  show_documents();
  EXPECT_EQ(text_windows_open, 2);
  EXPECT_EQ(text_windows_created, created_before + 2);
  for (const char* name : {"HISTORY.DOC", "OVERVIEW.DOC"}) {
    OsWindow window = os_TestFindWindow(text_window_class, name);
    ASSERT_NE(window, nullptr) << name;
    os_SendMsg(window, OS_WM_CLOSE, 0, 0);
  }
  EXPECT_EQ(text_windows_open, 0);
}

TEST_F(TextViewer, ASessionLeavesNothingBehind) {
  write_documents({documents.begin(), documents.end()});
  const CurrentDirectory in_documents(dir_.str());
  const std::string probe = dir_ / "CARDS.DOC";
  OsObject font = nullptr;
  // The first session may make the one Courier font, which the layer keeps
  // for the program's life; every session must leave the counts as it found
  // them.
  for (int session = 0; session < 3; ++session) {
    const int windows = os_TestThreadWindows();
    const int drawing_objects = os_TestLiveDrawingObjects();
    const int descriptor = next_descriptor(probe);
    show_documents();
    ASSERT_EQ(text_windows_open, 7);
    // Seven windows with an edit control each; the system may add a window
    // of its own to a thread that has windows (Wine's input method window).
    EXPECT_GE(os_TestThreadWindows(), windows + 14);
    const OsObject used = os_TestQueryFont(
        os_SubWin(os_TestFindWindow(text_window_class, "FIRST.DOC"), text_control_id), nullptr, 0, nullptr);
    if (session == 0) font = used;
    EXPECT_EQ(used, font) << "session " << session;
    for (const char* name : documents)
      os_SendMsg(os_TestFindWindow(text_window_class, name), OS_WM_CLOSE, 0, 0);
    EXPECT_EQ(text_windows_open, 0);
    EXPECT_EQ(os_TestThreadWindows(), windows) << "session " << session;
    EXPECT_EQ(os_TestLiveDrawingObjects(), drawing_objects) << "session " << session;
    EXPECT_EQ(next_descriptor(probe), descriptor) << "session " << session;
  }
}

}  // namespace
