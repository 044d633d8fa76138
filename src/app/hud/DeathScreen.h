#pragma once

#include <functional>
#include <string>

#include "ui/Widget.h"

namespace talmire::render {
struct TextureRegion;
}
namespace talmire::ui {
class Button;
class Label;
}  // namespace talmire::ui

namespace talmire::app {

// The full-screen overlay shown while the own character is dead: the world dimmed, "YOU DIED!"
// under an illustration, and "Respawn". It takes all pointer input while shown.
class DeathScreen : public ui::Widget {
public:
    // The illustration: its texture (0 = none), UVs and size in pixels.
    struct Art {
        int texture = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        float artWidth = 0;
        float artHeight = 0;
    };

    DeathScreen();
    ~DeathScreen() override;

    // "Respawning..." while set, "Respawn" otherwise.
    void setRespawning(bool on);
    // Null (the picture is not loaded) draws no picture; the size stays as it was.
    void setArt(const render::TextureRegion* region);
    // Covers `screen`.
    void fitToScreen(const ui::Rect& screen);

    bool hitTestable() const override { return true; }
    bool isModal() const override { return visible; }
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    ui::Label* title = nullptr;
    ui::Button* respawnButton = nullptr;
    // Sends the respawn request; true when it was handed to the connection.
    std::function<bool()> onRespawn;
    // From a successful respawn click until the scene clears it.
    bool respawning = false;
    Art art;

private:
    // A click that could not be sent may be repeated; one that was sent waits for the scene.
    void respawnClicked();
};

}  // namespace talmire::app
