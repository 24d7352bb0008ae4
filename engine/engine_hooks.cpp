// The embedding program's call-backs for the program's one engine state
// (see engine_hooks.h): a program that embeds the engine sets them without
// reaching into EngineState.
#include "engine/engine_hooks.h"

#include "engine/engine_state.h"

void set_engine_hooks(EngineHooks* hooks) {
  engine.hooks = hooks;
}
