// Placeholder until the worker is built: starts nothing.
#include "installer/install_worker.h"

int start_install_worker(const WorkerSettings&) { return 0; }
