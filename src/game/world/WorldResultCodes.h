#pragma once

#include "game/world/World.h"

namespace talmire::game {

// Shorthands of the World's result handlers (the World*Results sources).
inline constexpr ApplyCode kApplied = ApplyCode::Applied;
inline constexpr ApplyCode kNothing = ApplyCode::NothingToApply;

// A handler's code for a result that changed the model or left it as it was.
constexpr ApplyCode byChange(bool changed) { return changed ? kApplied : kNothing; }

}  // namespace talmire::game
