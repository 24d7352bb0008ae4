// Placeholder until the viewer is built: opens no window.
#include "installer/text_viewer.h"

int text_windows_open = 0;

void show_documents() {}
