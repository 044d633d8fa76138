#pragma once

#include <string>
#include <string_view>

#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::game::testing {

// The result codes by number, as the handler tests' tables write them.
inline constexpr ApplyCode k0 = ApplyCode::Applied;
inline constexpr ApplyCode k1 = ApplyCode::NothingToApply;
inline constexpr ApplyCode k2 = ApplyCode::Malformed;

// A world after a typical bootstrap: the own character "me" (a player on the "hero" sheet) in
// zone "z1", an orc, a merchant, two abilities, a zone item, the market board, an anvil, one
// quest, a faction and a guild.
class BootstrappedWorld {
public:
    BootstrappedWorld();

    core::json parse(std::string_view text) const { return core::json::parse(text); }
    // Applies the payload given as JSON text, as a value (asText false) or as a JSON string.
    ApplyCode apply(std::string_view name, std::string_view text, bool asText = false);
    Character& me() { return *world.myCharacter(); }
    Character& character(std::string_view id) { return *world.findCharacter(id); }

    testsupport::FakeClock clock{1000};
    World world{&clock};
};

// The sheet "hero": a 10 x 10 collider at (0, 0), a 32 x 48 idle_down, a 6-frame death, a 10-frame
// bowshot_right, frame_ms 50.
inline constexpr std::string_view kSheets = R"([
  {"id":"hero","frame_ms":50,"colliders":[{"type":"rect","x":0,"y":0,"width":10,"height":10}],
   "animations":[{"title":"idle_down","steps":[{"width":32,"height":48}]},
                 {"title":"death","steps":[{},{},{},{},{},{}]},
                 {"title":"bowshot_right","steps":[{},{},{},{},{},{},{},{},{},{}]},
                 {"title":"wave","steps":[{}]}]},
  {"id":"plain","animations":[{"title":"idle_down","steps":[{"width":20,"height":40}]}]},
  {"id":"wall","colliders":[{"type":"rect","x":0,"y":0,"width":20,"height":200}]}
])";

}  // namespace talmire::game::testing
