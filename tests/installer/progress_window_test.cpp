// The silent run's progress window in this process: its template in each
// language, the reporter's texts and positions arriving from a worker
// thread while the opening thread runs the loop, the three ways to cancel
// (which must leave the window up until finish()), a window without a Cancel
// button, and a stray 1026 that is not the worker's.
//
// Message boxes from the worker are answered in progress_e2e.sh, where
// uidriver can see and click them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "installer/control_ids.h"
#include "installer/private_messages.h"
#include "installer/progress_bar.h"
#include "installer/progress_window.h"
#include "installer/setup_names.h"
#include "installer/setup_state.h"
#include "installer/window_class.h"
#include "platform/os_controls.h"
#include "platform/os_layer.h"

namespace {

// Raw system messages the user's actions arrive as.
constexpr unsigned wm_keydown = 0x0100;
constexpr unsigned wm_command = 0x0111;
constexpr unsigned wm_syscommand = 0x0112;
constexpr std::uintptr_t vk_escape = 0x1B;
constexpr std::uintptr_t sc_close = 0xF060;  // the close box and Alt+F4

std::string window_text(OsWindow window) {
  std::string text(200, '\0');
  text.resize(static_cast<std::size_t>(os_QueryWindowText(window, 200, text.data())));
  return text;
}

bool shown(OsWindow window) {
  OsWinPos place{};
  os_QueryWinPos(window, &place);
  return (place.flags & OS_SWP_SHOW) != 0;
}

// Waits for the flag that the window's thread sets; gives up after a while
// so that a window which never sets it fails the test instead of hanging it.
bool wait_for_cancel_flag() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (cancel_requested == 0) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os_Initialize(0, ".", 0);
    // The bar's suite may have registered the class already in this process.
    (void)add_window_class(progress_bar_class, progress_bar_procedure, 0, 0);
    Language = 0;
    cancel_requested = 0;
    windows_before_ = os_TestThreadWindows();
  }
  void TearDown() override {
    Language = 0;
    cancel_requested = 0;
    // run_until_finished leaves no window of this thread behind.
    EXPECT_EQ(os_TestThreadWindows(), windows_before_);
  }

  int windows_before_ = 0;
};

TEST_F(ProgressWindowTest, EachLanguageTemplateAndTheWorkersReports) {
  // language => caption, button text
  const struct {
    int language;
    const char* caption;
    const char* cancel;
  } cases[] = {
      {0, "VOK Install V3.062", "Cancel"},
      {1, "VOK Installation V3.062", "Abbruch"},
      {2, "Installation de VOK V3.062", "Annuler"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Language = c.language;
    ProgressWindow progress;
    ASSERT_TRUE(progress.open(true));
    OsWindow window = progress.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window_text(window), c.caption);
    EXPECT_EQ(window_text(os_SubWin(window, ID_CANCEL)), c.cancel);
    EXPECT_EQ(os_IsWindowEnabled(os_SubWin(window, ID_CANCEL)), 1);
    EXPECT_EQ(window_text(os_SubWin(window, ID_STATUS_LINE)), "");
    EXPECT_EQ(os_QueryWindowULong(os_SubWin(window, ID_PROGRESS_BAR), 0), 0u);
    EXPECT_TRUE(shown(window));

    // Centred on the screen (layer coordinates: y counts upwards).
    OsWinPos place{};
    ASSERT_EQ(os_QueryWinPos(window, &place), 1);
    EXPECT_LE(std::abs(place.x - (os_QuerySysValue(OS_SV_SCREEN_WIDTH) - place.width) / 2), 1);
    EXPECT_LE(std::abs(place.y - (os_QuerySysValue(OS_SV_SCREEN_HEIGHT) - place.height) / 2), 1);

    // What the worker reads back after each call, before it finishes. A
    // status line is code page 850 and shows names with "&" as they are.
    const std::string status = "Extracting OPTIONS\\A&B caf\x82.VPA";
    std::string status_seen;
    std::uint32_t first_position = 0;
    std::uint32_t last_position = 0;
    std::string status_after_progress;
    std::thread worker([&] {
      progress.show_status(status.c_str());
      status_seen = window_text(os_SubWin(window, ID_STATUS_LINE));
      progress.show_progress(35);
      first_position = os_QueryWindowULong(os_SubWin(window, ID_PROGRESS_BAR), 0);
      progress.show_progress(100);
      last_position = os_QueryWindowULong(os_SubWin(window, ID_PROGRESS_BAR), 0);
      status_after_progress = window_text(os_SubWin(window, ID_STATUS_LINE));
      progress.finish();
    });
    progress.run_until_finished();
    worker.join();

    EXPECT_EQ(status_seen, status);
    EXPECT_EQ(first_position, 35u);
    EXPECT_EQ(last_position, 100u);
    EXPECT_EQ(status_after_progress, status);
    EXPECT_EQ(progress.window(), nullptr);
    EXPECT_EQ(cancel_requested, 0);
  }
}

// How the user asks to stop: where the message goes and what it is.
struct CancelInput {
  const char* name;
  bool to_button;  // to the Cancel button (a key), else to the window
  unsigned message;
  std::uintptr_t first;
};

const CancelInput cancel_inputs[] = {
    {"Cancel clicked", false, wm_command, ID_CANCEL},  // BN_CLICKED is 0 in the high word
    {"Escape", true, wm_keydown, vk_escape},
    {"close box", false, wm_syscommand, sc_close},
};

TEST_F(ProgressWindowTest, CancelSetsTheFlagDisablesTheButtonAndKeepsTheWindow) {
  for (const CancelInput& input : cancel_inputs) {
    SCOPED_TRACE(input.name);
    cancel_requested = 0;
    ProgressWindow progress;
    ASSERT_TRUE(progress.open(true));
    OsWindow window = progress.window();
    OsWindow button = os_SubWin(window, ID_CANCEL);

    bool flag_set = false;
    int button_enabled = -1;
    bool still_shown = false;
    std::string status_after_cancel;
    std::thread worker([&] {
      const std::intptr_t second = input.message == wm_command ? reinterpret_cast<std::intptr_t>(button) : 0;
      os_PostMsg(input.to_button ? button : window, input.message, input.first, second);
      flag_set = wait_for_cancel_flag();
      button_enabled = os_IsWindowEnabled(button);
      still_shown = shown(window);
      // The worker goes on to its end and still reports.
      progress.show_status("Cancelled");
      status_after_cancel = window_text(os_SubWin(window, ID_STATUS_LINE));
      progress.finish();
    });
    progress.run_until_finished();
    worker.join();

    EXPECT_TRUE(flag_set);
    EXPECT_EQ(cancel_requested, 1);
    EXPECT_EQ(button_enabled, 0);
    EXPECT_TRUE(still_shown);
    EXPECT_EQ(status_after_cancel, "Cancelled");
  }
}

TEST_F(ProgressWindowTest, WithoutCancelButtonNothingCancels) {
  ProgressWindow progress;
  ASSERT_TRUE(progress.open(false));
  OsWindow window = progress.window();
  OsWindow button = os_SubWin(window, ID_CANCEL);
  EXPECT_FALSE(shown(button));
  EXPECT_EQ(os_IsWindowEnabled(button), 0);
  // Posted messages arrive in order: every input is handled before finish()'s.
  for (const CancelInput& input : cancel_inputs) {
    const std::intptr_t second = input.message == wm_command ? reinterpret_cast<std::intptr_t>(button) : 0;
    os_PostMsg(input.to_button ? button : window, input.message, input.first, second);
  }
  progress.finish();
  progress.run_until_finished();
  EXPECT_EQ(cancel_requested, 0);
  EXPECT_EQ(progress.window(), nullptr);
}

TEST_F(ProgressWindowTest, OnlyFinishEndsTheLoop) {
  ProgressWindow progress;
  ASSERT_TRUE(progress.open(true));
  OsWindow window = progress.window();
  bool loop_alive_after_stray = false;
  std::thread worker([&] {
    // 1026 from elsewhere (the system's DM_REPOSITION has the number), then
    // a Cancel click behind it: the click is handled only if the window
    // outlived the stray message.
    os_PostMsg(window, UM_INSTALL_FINISHED, 0, 0);
    os_PostMsg(window, wm_command, ID_CANCEL, reinterpret_cast<std::intptr_t>(os_SubWin(window, ID_CANCEL)));
    loop_alive_after_stray = wait_for_cancel_flag();
    progress.finish();
  });
  progress.run_until_finished();
  worker.join();
  EXPECT_TRUE(loop_alive_after_stray);
}

TEST_F(ProgressWindowTest, OpenedButNeverRunIsTakenDownWithItsOwner) {
  {
    ProgressWindow progress;
    ASSERT_TRUE(progress.open(true));
    EXPECT_GT(os_TestThreadWindows(), windows_before_);
  }
  // TearDown counts the windows; a second window opens as the first did.
  ProgressWindow again;
  ASSERT_TRUE(again.open(true));
  again.finish();
  again.run_until_finished();
}

}  // namespace
