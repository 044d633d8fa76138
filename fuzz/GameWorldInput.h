#pragma once
// Every model result goes through World::apply: the input is a result name, a newline, and the
// payload bytes (JSON text). It is applied as a value when it parses and always as a string, and
// the world then ticks. check(holds, what) is called for each rule an apply must keep; shared by
// the fuzz target and the test that replays its kept inputs, each with its own bootstrapped world.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/JsonFields.h"
#include "game/world/World.h"

namespace talmire::game {

// The result name and the payload text of an input, or nothing when it holds no newline.
struct WorldInput {
    std::string_view name;
    std::string text;
};

inline std::optional<WorldInput> splitWorldInput(std::string_view bytes) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    return WorldInput{bytes.substr(0, newline), std::string(bytes.substr(newline + 1))};
}

template <class Check>
void feedWorldInput(World& world, const WorldInput& input, Check&& check) {
    const auto apply = [&](const json& payload) {
        const std::int32_t malformed = world.malformedCount;
        const ApplyCode code = world.apply(input.name, payload);
        check((code == ApplyCode::Malformed) == (world.malformedCount == malformed + 1),
              "counted as malformed exactly when reported so");
    };
    if (auto parsed = core::parseJson(input.text)) apply(*parsed);
    apply(json(input.text));
    world.tick();
}

}  // namespace talmire::game
