#pragma once

#include <span>

#include "game/world/World.h"

namespace talmire::game {

// Shorthands of the World's result handlers (the World*Results sources).
inline constexpr ApplyCode kApplied = ApplyCode::Applied;
inline constexpr ApplyCode kNothing = ApplyCode::NothingToApply;

// A handler's code for a result that changed the model or left it as it was.
constexpr ApplyCode byChange(bool changed) { return changed ? kApplied : kNothing; }

// One result name and the World's handler of it. A handler that serves several names gets the name.
struct WorldResultRow {
    std::string_view name;
    ReadResult<ApplyCode> (World::*handler)(const json& payload) = nullptr;
    ReadResult<ApplyCode> (World::*named)(std::string_view name, const json& payload) = nullptr;
};

// What the row of `name` made of the payload; none when no row has the name.
inline ApplyResult applyByRow(World& world, std::span<const WorldResultRow> rows, std::string_view name,
                              const json& payload) {
    for (const WorldResultRow& row : rows) {
        if (row.name != name) continue;
        return row.handler ? (world.*row.handler)(payload) : (world.*row.named)(name, payload);
    }
    return std::nullopt;
}

}  // namespace talmire::game
