#pragma once

#include <functional>

#include "app/NoRepeat.h"
#include "audio/AudioSettings.h"
#include "ui/Button.h"
#include "ui/Panel.h"
#include "ui/Slider.h"

namespace talmire::app {

// The modal menu Escape opens in the world: volumes and sound switches, full screen, guild
// tags and the ways out. A plain view: its owner sets every button's and slider's callback
// and tells it the state its labels show.
class EscMenu : public ui::Panel {
public:
    ui::Slider* masterSlider = nullptr;
    NoRepeat<ui::Button>* muteButton = nullptr;
    ui::Slider* musicSlider = nullptr;
    NoRepeat<ui::Button>* muteMusicButton = nullptr;
    NoRepeat<ui::Button>* quietButton = nullptr;
    ui::Button* characterSelectButton = nullptr;
    ui::Button* logOutButton = nullptr;
    ui::Button* quitButton = nullptr;
    NoRepeat<ui::Button>* fullscreenButton = nullptr;
    NoRepeat<ui::Button>* guildTagsButton = nullptr;
    // Told when the menu goes from hidden to shown (true) and back (false).
    std::function<void(bool open)> onOpenChanged;

    EscMenu();

    // Shows the menu and focuses "Fullscreen"; reports the opening only when it was hidden.
    void open();
    // Hides the menu, drops a focus inside it and reports the closing; nothing when hidden.
    void close();
    void setAudioSettings(const audio::AudioSettings& settings);
    void setGuildTagsShown(bool shown);

    bool isModal() const override { return visible; }
    // Escape closes the menu and is always handled; other keys are not.
    bool onKeyDown(const SDL_KeyboardEvent& key) override;
};

}  // namespace talmire::app
