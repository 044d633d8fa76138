/*
 * Lays out the Escape menu's sliders and buttons at fixed offsets inside a 260 by 550 panel, and
 * moves the menu between hidden and shown. open and close keep the focus in step with visibility
 * and tell onOpenChanged only about real transitions, so each change is reported once. The setters
 * only rewrite button labels and slider values from the state they are given.
 */
#include "app/hud/EscMenu.h"

#include <string>

#include "ui/Label.h"
#include "ui/UiRoot.h"

namespace talmire::app {

using ui::place;

EscMenu::EscMenu() {
    anchor = 4;
    offset = ui::Rect{0, 0, 260, 550};
    visible = false;

    place(add<ui::Label>("Master", 0), 0, 30, 20, 56, 24);
    masterSlider = place(add<ui::Slider>(), 0, 86, 20, 144, 24);
    muteButton = place(add<NoRepeat<ui::Button>>("Mute"), 1, 0, 56, 200, 40);
    place(add<ui::Label>("Music", 0), 0, 30, 128, 56, 24);
    musicSlider = place(add<ui::Slider>(), 0, 86, 128, 144, 24);
    muteMusicButton = place(add<NoRepeat<ui::Button>>("Mute music"), 1, 0, 164, 200, 40);
    quietButton = place(add<NoRepeat<ui::Button>>("Quiet in background: Off"), 1, 0, 218, 200, 40);
    fullscreenButton = place(add<NoRepeat<ui::Button>>("Fullscreen"), 1, 0, 272, 200, 40);
    guildTagsButton = place(add<NoRepeat<ui::Button>>("Guild tags: On"), 1, 0, 326, 200, 40);
    characterSelectButton = place(add<ui::Button>("Character select"), 1, 0, 380, 200, 40);
    logOutButton = place(add<ui::Button>("Log out"), 1, 0, 434, 200, 40);
    quitButton = place(add<ui::Button>("Quit"), 1, 0, 488, 200, 40);
}

void EscMenu::open() {
    const bool wasHidden = !visible;
    visible = true;
    // Focus is set even when the menu was already shown; only the report depends on it having been
    // hidden.
    if (root != nullptr) root->setFocus(fullscreenButton);
    if (wasHidden && onOpenChanged) onOpenChanged(true);
}

void EscMenu::close() {
    if (!visible) return;
    visible = false;
    // Clears the focus only when it lies inside the menu, so a focus elsewhere is kept.
    if (root != nullptr && root->focus() != nullptr && contains(root->focus())) root->setFocus(nullptr);
    if (onOpenChanged) onOpenChanged(false);
}

void EscMenu::setAudioSettings(const audio::AudioSettings& settings) {
    masterSlider->setValue(settings.volume);
    musicSlider->setValue(settings.musicVolume);
    muteButton->setLabel(settings.muted ? "Unmute" : "Mute");
    muteMusicButton->setLabel(settings.musicMuted ? "Unmute music" : "Mute music");
    quietButton->setLabel(settings.quietInBackground ? "Quiet in background: On" : "Quiet in background: Off");
}

void EscMenu::setGuildTagsShown(bool shown) { guildTagsButton->setLabel(shown ? "Guild tags: On" : "Guild tags: Off"); }

bool EscMenu::onKeyDown(const SDL_KeyboardEvent& key) {
    // Returns true even when close found the menu already hidden, so Escape is always consumed
    // here.
    if (key.keysym.sym != SDLK_ESCAPE) return false;
    close();
    return true;
}

}  // namespace talmire::app
