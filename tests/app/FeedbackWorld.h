#pragma once

#include <string>
#include <string_view>

#include "game/world/World.h"
#include "support/FakeClock.h"

namespace talmire::app::testing {

// A world model filled by hand for the feedback tests: characters without sheets, so that a
// character's anchor is its position.
struct FeedbackWorld {
    testsupport::FakeClock clock{0};
    game::World world{&clock};

    game::Character& add(const std::string& id, double x, double y, std::string type = "player") {
        game::Character character;
        character.id = id;
        character.name = id;
        character.type = std::move(type);
        character.x = x;
        character.y = y;
        character.vital_hp = 100;
        character.vital_hp_max = 100;
        character.spritesheet_selected = "idle_down";
        return world.characters[id] = std::move(character);
    }
    void playlist(const std::string& id, std::initializer_list<const char*> sounds) {
        game::SoundPlaylist list;
        list.id = id;
        for (const char* sound : sounds) list.sounds.push_back({sound, std::string("audio/") + sound + ".ogg"});
        world.soundPlaylists.playlists[id] = std::move(list);
    }
};

// A sheet with one animation of `frames` frames of w x h.
inline game::Spritesheet sheet(const std::string& id, int frames, double w = 20, double h = 10) {
    game::Spritesheet sheet;
    sheet.id = id;
    game::SpriteAnimation animation;
    animation.title = "play";
    for (int i = 0; i < frames; ++i) animation.steps.push_back({i + 1, 0, 0, w, h});
    sheet.animations.push_back(std::move(animation));
    return sheet;
}

}  // namespace talmire::app::testing
