// The installer's questions before a product file is replaced.
//
// Some of the product's files are the user's own work once installed: the
// phone book, the scripts and the option files. Before the engine replaces
// one of them it asks the embedding program (EngineState::hooks), and keeps
// a backup of the old file on yes; without a backup nothing is replaced,
// because the user was promised one. The option-file answer holds for the
// rest of the program run. A program without hooks answers no.
#pragma once

#include "engine/engine_state.h"

// True when the member (member_name, its output path) is to be written over
// the existing file; member.answer says 'y' or 'n'.
[[nodiscard]] bool confirm_overwrite(EngineState& s);
