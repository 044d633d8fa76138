/*
 * Declares the character creation scene and its error-label helper. The scene moves from
 * LoadingOptions to Editing when the options read cleanly, or to OptionsFailed, where Retry loads
 * them again. submit moves Editing to Creating, and a reply moves it back unless the scene leaves
 * for select or login. The widget pointers come from add on uiRoot's tree: the card, status, Back,
 * Retry and Create exist from construction, while the form widgets stay null or empty until
 * buildForm.
 */
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AccountService.h"
#include "app/frontend/CharacterPreview.h"
#include "app/frontend/LoginPresentation.h"
#include "app/frontend/LoginWidgets.h"
#include "app/NoRepeat.h"
#include "app/Scene.h"
#include "app/Services.h"
#include "game/account/CreateForm.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/UiRoot.h"

namespace talmire::app {

// Adds an empty error label (in the error colour) at anchor 0, (x, y), w x 22.
ui::Label* addErrorLabel(ui::Widget& parent, float x, float y, float w);

// Where the player makes a new character: a name, five appearance pickers, stat and skill
// points and a turnable preview, checked before the create request is sent.
class CharacterCreateScene final : public Scene {
public:
    enum class State : int { LoadingOptions = 0, OptionsFailed = 1, Editing = 2, Creating = 3 };

    CharacterCreateScene(Services& services, std::string userName, net::AccountSession session,
                         std::string assetVersion);
    // Wipes the name field's text; the body runs before any member, uiRoot included, is destroyed.
    ~CharacterCreateScene() override;

    void onEnter(App& app) override;
    bool handleEvent(App& app, const SDL_Event& event) override;
    void update(App& app, double stepMs) override;
    void render(App& app, render::Renderer& renderer) override;

    // Read by tests.
    State state() const { return currentState; }
    ui::UiRoot& ui() { return *uiRoot; }
    const std::optional<game::CreateForm>& createForm() const { return form; }
    ui::TextField* name() const { return nameField; }
    ui::Label* nameError() const { return nameErrorLabel; }
    ui::Label* appearanceError() const { return appearanceErrorLabel; }
    ui::Label* statsError() const { return statsErrorLabel; }
    ui::Label* skillsError() const { return skillsErrorLabel; }
    ui::Label* statsLeft() const { return statsLeftLabel; }
    ui::Label& status() const { return *statusLabel; }
    // kind must be 0..4, in picker title order, because the arrays are indexed without a check.
    ui::Button* previousButton(int kind) const { return previous[static_cast<std::size_t>(kind)]; }
    ui::Button* nextButton(int kind) const { return next[static_cast<std::size_t>(kind)]; }
    ui::Label* valueLabel(int kind) const { return values[static_cast<std::size_t>(kind)]; }
    const std::vector<ui::Button*>& statPlusButtons() const { return statPlus; }
    const std::vector<ui::Button*>& statMinusButtons() const { return statMinus; }
    const std::vector<ui::Button*>& skillPlusButtons() const { return skillPlus; }
    // createButton is set in the constructor, so this dereference holds from construction on.
    NoRepeat<LoginAction>& createButtonWidget() const { return *createButton; }
    int facingIndex() const { return facing; }
    ui::Button* turnLeft() const { return turnLeftButton; }
    // Where the preview figure is drawn, on the card.
    ui::Rect previewRect() const;

private:
    void loadOptions();
    void buildForm();
    void buildPointRows(const char* title, const game::PointRule& rule, float top, bool stats, ui::Label*& leftLabel,
                        ui::Label*& errorLabel);
    void refreshForm();
    void submit();
    void backToSelect(App& app, std::string characterId);
    void layout();
    static void showFieldError(const core::json& fields, const char* key, ui::Label* label);

    Services& services;
    std::string userName;
    std::string assetVersion;
    // Made from the session; busy() is true while a request is in flight, and update polls it each
    // step for the finished reply.
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<LoginPresentation> presentation;
    std::unique_ptr<CharacterPreview> preview;
    // Empty until the options read cleanly; submit and refreshForm do nothing without it.
    std::optional<game::CreateForm> form;
    std::optional<game::LayeredAppearance> appearance;
    // Set by onEnter and by each update; the Back button's handler needs it.
    App* app = nullptr;
    double presentationTime = 0;
    State currentState = State::LoadingOptions;
    // An index into the facings list, kept in 0..3 by the turn buttons.
    int facing = 0;
    std::unique_ptr<ui::UiRoot> uiRoot;

    LoginCard* card = nullptr;
    LoginCard* formPanel = nullptr;
    ui::TextField* nameField = nullptr;
    ui::Label* nameErrorLabel = nullptr;
    // Indexed by picker kind, the same index the form's cycle and optionCount take.
    std::array<ui::Button*, 5> previous{};
    std::array<ui::Button*, 5> next{};
    std::array<ui::Label*, 5> values{};
    ui::Label* appearanceErrorLabel = nullptr;
    ui::Button* turnLeftButton = nullptr;
    ui::Button* turnRightButton = nullptr;
    // Parallel to the stat keys: entry i shows stat_values[i], and its buttons change that value.
    std::vector<ui::Label*> statValues;
    std::vector<ui::Button*> statMinus;
    std::vector<ui::Button*> statPlus;
    ui::Label* statsLeftLabel = nullptr;
    ui::Label* statsErrorLabel = nullptr;
    std::vector<ui::Label*> skillValues;
    std::vector<ui::Button*> skillMinus;
    std::vector<ui::Button*> skillPlus;
    ui::Label* skillsLeftLabel = nullptr;
    ui::Label* skillsErrorLabel = nullptr;
    ui::Label* statusLabel = nullptr;
    LoginLink* backButton = nullptr;
    LoginAction* retryButton = nullptr;
    NoRepeat<LoginAction>* createButton = nullptr;
};

}  // namespace talmire::app
