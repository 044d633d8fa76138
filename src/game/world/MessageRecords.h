#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world/Character.h"
#include "game/records/ObjectReader.h"
#include "game/sprites/Spritesheet.h"
#include "game/world/Zone.h"

namespace talmire::game {

// The small records of single result messages. Each reader takes the payload as a JSON value
// (already through readPayloadJson) and gives the record or its first error.

struct CharacterWalkTo {
    std::string uuid;
    std::string character_id;
    double x = 0;
    double y = 0;
    double speed = 7.0;
    std::string notes;
};

struct SkillGain {
    std::string skill_name;
    std::int64_t skill_value = 0;  // hundredths of a level; a gain of a tenth is a multiple of 10
};

struct SprintMeter {
    bool sprinting = false;
    std::int64_t level_ms = 0;
    std::int64_t max_ms = 0;
    std::int64_t start_ms = 0;
    double rate = 0;
    std::int64_t receivedAt = 0;  // the local clock time the meter arrived; set by the world model

    // The level at `now`, moving at `rate` per millisecond since it arrived, within 0 .. max_ms.
    std::int64_t levelAt(std::int64_t now) const;
};

struct SprintChanged {
    std::string character_id;
    bool sprinting = false;
    std::string cause;
};

struct MountChanged {
    std::string character_id;
    bool mounted = false;
    std::string mount_spritesheet_id;
    MountRideLayers mount_ride_layers;
    std::string cause;
    std::string sound_playlist_id;
    std::string trot_sound_playlist_id;
    std::string gallop_sound_playlist_id;
    bool sprinting = false;
};

struct MountFailed {
    std::string action;
    std::string reason;
    std::string message;
};

struct NpcEnrage {
    std::string character_id;
    bool enraged = false;
};

struct NpcAggroSound {
    std::string character_id;
    std::string sound_playlist_id;
};

struct CharacterHideHelm {
    std::string character_id;
    bool hide_helm = false;
    std::optional<LayeredAppearance> layered_appearance;
};

struct UpdateCharacterAnimation {
    std::string character_id;
    std::string animation;
    std::int64_t duration_ms = 0;
};

// The removed character's id.
ReadResult<std::string> readRemoveCharacter(const json& payload);
// The first position of a non-empty array; later ones are not read.
ReadResult<CharacterPosition> readMoveCharacter(const json& payload);
ReadResult<CharacterWalkTo> readCharacterWalkTo(const json& payload);
ReadResult<SkillGain> readSkillGain(const json& payload);
ReadResult<SprintMeter> readSprintMeter(const json& payload);
ReadResult<SprintChanged> readSprintChanged(const json& payload);
// The destroyed object's id, from the first element of a non-empty array.
ReadResult<std::string> readDestroyObject(const json& payload);
ReadResult<MountChanged> readMountChanged(const json& payload);
ReadResult<MountFailed> readMountFailed(const json& payload);
ReadResult<NpcEnrage> readNpcEnrage(const json& payload);
ReadResult<NpcAggroSound> readNpcAggroSound(const json& payload);
ReadResult<CharacterHideHelm> readCharacterHideHelm(const json& payload);
// The zone item in "object_data".
ReadResult<ZoneItem> readCharacterInventoryItemDrop(const json& payload);
ReadResult<UpdateCharacterAnimation> readUpdateCharacterAnimation(const json& payload);

}  // namespace talmire::game
