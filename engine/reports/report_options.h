// Report mode's options (the `arcinfo` name, or -Z).
#pragma once

#include "engine/engine_state.h"

// Report-mode options; same contract as parse_options (engine_main.h).
[[nodiscard]] EngineResult parse_report_options(EngineState& s, int* argc, char*** argv);

// The report-mode usage summary: on standard error with the error flag set
// (result bad_options), else on standard output (result ok).
[[nodiscard]] EngineResult print_report_usage(int error);
