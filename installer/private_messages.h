// The setup program's private window messages, in one place.
//
// UM_INSTALL_FINISHED and PB_SET_POSITION are both 1026 (the first private
// message + 2); they go to different windows, so they never meet.
#pragma once

#include "platform/os_layer.h"

// To the main dialog: the installation phase has ended (the worker finished,
// failed or was cancelled, or "Cancel" came before any worker started).
// POSTED with os_PostMsg, from the worker thread as its last act or from the
// dialog itself: the sender must not wait for the dialog, which may be about
// to ask a question or to close.
inline constexpr unsigned UM_INSTALL_FINISHED = OS_WM_USER + 2;

// To the main dialog: show a message box for another thread. SENT with
// os_SendMsg; the second parameter points at the sender's MessageBoxRequest,
// which the dialog's thread completes with the answer before the send
// returns. The box is thus made and owned on the dialog's own thread: a box
// that the worker thread made with the dialog as its owner now and then hung
// both threads under Wine while it was being created.
inline constexpr unsigned UM_MESSAGE_BOX = OS_WM_USER + 3;

// To the main dialog: status texts or progress positions are queued for it
// (dialog_reporter.h). POSTED by the worker when it queues the first event
// after the dialog last applied them; a worker never waits for the repaint.
inline constexpr unsigned UM_REPORTS_PENDING = OS_WM_USER + 4;

struct MessageBoxRequest {
  const char* title;
  const char* text;
  unsigned style;
  int answer;  // os_MessageBox's result, filled in by the dialog's thread
};

// To the progress bar (control 308): first parameter = new position in
// percent, second parameter 0. SENT with os_SendMsg: by the main dialog's
// thread as it applies the worker's queued positions, and from the silent
// run's worker thread, which continues only once the position is stored.
inline constexpr unsigned PB_SET_POSITION = OS_WM_USER + 2;

static_assert(UM_INSTALL_FINISHED == 1026 && PB_SET_POSITION == 1026);
