// The program's window classes (see window_class.h).
#include "installer/window_class.h"

namespace {

// Extra bytes reserved in each window of every class registered here, passed on to
// os_RegisterClass.
constexpr int window_extra_bytes = 4;

}  // namespace

std::uint16_t add_window_class(const char* class_name, OsWindowProc procedure, unsigned class_style,
                               int icon_id) {
  return os_RegisterClass(class_name, procedure, class_style, icon_id, window_extra_bytes);
}
