#pragma once

#include <functional>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace talmire::app {

// Asks for the password again after the game session ended, without leaving the world.
class ReLoginPrompt : public ui::Panel {
public:
    ReLoginPrompt();
    bool isModal() const override { return visible; }

    void show(std::string userName);
    void hide();
    void submit();
    void setStatus(std::string text);

    ui::Label* userLabel = nullptr;
    ui::TextField* password = nullptr;
    ui::Label* statusLabel = nullptr;
    ui::Button* logInButton = nullptr;
    ui::Button* cancelButton = nullptr;
    // Receives the typed password; the prompt wipes it after the call.
    std::function<void(std::string&)> onSubmit;

private:
    void clearPassword();
};

}  // namespace talmire::app
