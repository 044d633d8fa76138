#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AccountService.h"
#include "app/frontend/CharacterPreview.h"
#include "app/frontend/LoginPresentation.h"
#include "app/frontend/LoginWidgets.h"
#include "app/NoRepeat.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "game/account/AccountCharacters.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/TextBlock.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {

class GameSession;

struct SelectOptions {
    std::string characterId;  // selected when the list arrives
    std::string notice;       // status text until the player's first click or key press
    bool releaseFirst = false;
    bool stayOnEmptyList = false;
};

// One slot of the character grid: a character with its preview, or an empty place to create one.
class SlotButton : public ui::Button {
public:
    SlotButton() : ui::Button("") {}
    void onPointerDown(float x, float y, int clicks) override;
    void draw(ui::Painter& painter, const ui::Theme& theme) const override;

    const game::CharacterSummary* character = nullptr;
    bool selected = false;
    std::function<void()> onDoubleClick;
};

// Asks for the account password again before a character is deleted.
class DeleteCharacterPrompt : public ui::Panel {
public:
    DeleteCharacterPrompt();
    bool isModal() const override { return visible; }

    void open(const std::string& name, const std::string& place);
    void submit();
    void setStatus(const std::string& text);
    // Empties the password field, overwriting its bytes first.
    void clearPassword();

    ui::Label* title = nullptr;
    ui::Label* place = nullptr;
    ui::TextBlock* warning = nullptr;
    ui::TextField* password = nullptr;
    ui::TextBlock* status = nullptr;
    NoRepeat<ui::Button>* deleteForever = nullptr;
    NoRepeat<ui::Button>* cancel = nullptr;
    std::function<void(std::string&)> onConfirm;
};

// The account's characters after login: enter the world, create or delete a character, log out.
class CharacterSelectScene final : public Scene {
public:
    enum class State : std::int32_t {
        Releasing = 0,
        Loading = 1,
        Failed = 2,
        Ready = 3,
        Entering = 4,
        ReleasingForDelete = 5,
        Deleting = 6,
    };

    // The most slots shown, whatever maximum or list the service reports.
    static constexpr std::int32_t kSlotCap = 100;

    CharacterSelectScene(Services& services, std::string userName, net::AccountSession account,
                         SelectOptions options);
    ~CharacterSelectScene() override;

    void onEnter(App& app) override;
    void onExit(App&) override {}
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests: the state and widgets as the player sees them.
    State state() const { return currentState; }
    ui::UiRoot& ui() { return *uiRoot; }
    const std::vector<game::CharacterSummary>& characterList() const { return characters; }
    std::size_t slotsInUse() const { return slotCount; }
    NoRepeat<SlotButton>& slot(std::size_t i) const { return *slots.at(i); }
    std::int32_t selectedSlot() const { return selected; }
    ui::Label& status() const { return *statusLabel; }
    NoRepeat<LoginAction>& enterButtonWidget() const { return *enterButton; }
    NoRepeat<LoginLink>& deleteButtonWidget() const { return *deleteButton; }
    LoginAction& retryButtonWidget() const { return *retryButton; }
    DeleteCharacterPrompt& deletePromptWidget() const { return *deletePrompt; }
    const SelectOptions& selectOptions() const { return options; }

private:
    void showSlots();
    void layout();
    void loadCharacters();
    void enterWorld();
    void selectSlot(std::size_t i);
    void updateDeleteButton();
    void askDelete();
    void onDeleteConfirmed(std::string& password);
    void closeDeletePrompt();
    void setStatus(std::string text);
    void openCreateScene(App& app);
    void backToLogin(App& app, std::string notice);
    void onAccountDone(App& app, AccountDone& done);
    void onCharacterList(App& app, net::ApiReply& reply);
    void onSelectReply(App& app, net::ApiReply& reply);
    void continueDelete(net::ApiReply& reply);
    void onDeleted(App& app, net::ApiReply& reply);
    void wipeDeletePassword();

    Services& services;
    std::string userName;
    SelectOptions options;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<LoginPresentation> presentation;
    std::unique_ptr<CharacterPreview> preview;
    std::string previewAssetVersion;
    App* app = nullptr;
    double presentationTime = 0;
    State currentState = State::Loading;
    std::int32_t maxSlots = 0;
    game::ConnectInfo connect;
    std::vector<game::CharacterSummary> characters;
    std::int32_t selected = -1;
    bool pendingCreate = false;
    std::string deleteId;
    std::string deleteName;
    std::string deletePassword;
    std::unique_ptr<ui::UiRoot> uiRoot;
    LoginCard* card = nullptr;
    ui::Label* serverLabel = nullptr;
    std::vector<NoRepeat<SlotButton>*> slots;
    std::size_t slotCount = 0;
    ui::Label* statusLabel = nullptr;
    LoginLink* logOutButton = nullptr;
    LoginAction* retryButton = nullptr;
    NoRepeat<LoginAction>* enterButton = nullptr;
    NoRepeat<LoginLink>* deleteButton = nullptr;
    DeleteCharacterPrompt* deletePrompt = nullptr;
};

// Back to the character screen from a running session. An empty notice means the player chose
// to leave: the character is released first. A notice is shown and keeps an empty list on screen.
void returnToCharacterSelect(App& app, Services& services, GameSession& session, std::string notice);
// After the server replaced the session with another one.
void returnToCharacterSelectAfterSignOut(App& app, Services& services, GameSession& session);

}  // namespace talmire::app
