#pragma once

#include <cstdint>
#include <optional>

#include "game/social/WarZoneState.h"
#include "ui/Panel.h"

namespace talmire::ui {
class Label;
}

namespace talmire::app {

class VitalBar;

// Who holds the war zone, whether it is contested and the capture meter, or the time left
// while the zone is locked. Shown exactly while the world holds a war-zone state.
class WarZoneHud : public ui::Panel {
public:
    WarZoneHud();
    ~WarZoneHud() override;

    void refresh(const std::optional<game::WarZoneState>& state, std::int64_t nowMs);

    ui::Label* titleLabel = nullptr;
    ui::Label* contestedLabel = nullptr;
    VitalBar* meterBar = nullptr;
    std::uint32_t titleColour = 0;
};

}  // namespace talmire::app
