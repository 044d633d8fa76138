/*
 * Maps each attitude to the fixed colour its name and standing bar are drawn in.
 */
#include "app/panels/FactionRow.h"

#include "game/social/Faction.h"

namespace talmire::app {

std::uint32_t attitudeColour(game::Attitude attitude) {
    switch (attitude) {
        case game::Attitude::Hated: return 0xff1e1e96u;
        case game::Attitude::Hostile: return 0xff3842e2u;
        case game::Attitude::Neutral: return 0xffaaaaaau;
        case game::Attitude::Friendly: return 0xff8ce29cu;
        case game::Attitude::Allied: return 0xff54be3cu;
    }
    // Reached only for a value outside the five named attitudes, which gets the neutral colour.
    return 0xffaaaaaau;
}

}  // namespace talmire::app
