/*
 * Runs the character creation screen. The constructor adds the fixed card widgets. onEnter applies
 * the login look, makes the preview and asks the account service for creation options, and update
 * polls that service for replies. Options that read cleanly become the form, and its widgets are
 * built once; each picker or point button changes the form, then refreshForm copies it back to the
 * labels and the preview. submit validates locally before sending the create request, and the
 * reply either returns to character select with the new id or fills the per-field error labels.
 */
#include "app/frontend/CharacterCreateScene.h"

#include <algorithm>
#include <utility>

#include "app/App.h"
#include "app/frontend/CharacterSelectScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/LoginWidgets.h"
#include "core/Log.h"
#include "render/Renderer.h"

namespace talmire::app {
namespace {

constexpr std::uint32_t kErrorColour = 0xff243496;
constexpr std::array<const char*, 4> kFacings{"down", "left", "up", "right"};
constexpr std::array<const char*, 5> kPickerTitles{"Body", "Race", "Skin", "Hair", "Hair colour"};

}  // namespace

// Labels start empty and are filled by submit or showFieldError; submit clears them before each
// attempt.
ui::Label* addErrorLabel(ui::Widget& parent, float x, float y, float w) {
    auto* label = placed(parent.add<ui::Label>("", 0), 0, {x, y, w, 22});
    label->setColor(kErrorColour);
    return label;
}

CharacterCreateScene::CharacterCreateScene(Services& s, std::string user, net::AccountSession session,
                                           std::string version)
    : services(s),
      userName(std::move(user)),
      assetVersion(std::move(version)),
      accounts(s.makeAccountService(s.config, session)),
      uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    // The account service has already been made from session in the initializer list, so the
    // cookie in this local copy is wiped here.
    wipeSecret(session.cookie);
    card = placed(uiRoot->rootWidget.add<LoginCard>(), 0, {0, 0, 860, 640});
    formPanel = placed(card->add<LoginCard>(), 0, {0, 0, 860, 640});
    // Stays hidden until buildForm fills it after the options arrive; Retry and Create also stay
    // hidden until their state needs them.
    formPanel->visible = false;
    statusLabel = placed(card->add<ui::Label>("Loading options...", 1), 7, {0, -70, 788, 28});
    backButton = placed(card->add<LoginLink>("Back"), 6, {34, -24, 140, 40});
    backButton->setOnClick([this] {
        // app stays null until onEnter or update sets it, and backToSelect needs it to replace the
        // scene.
        if (app != nullptr) backToSelect(*app, "");
    });
    retryButton = placed(card->add<LoginAction>("Retry"), 8, {-266, -24, 120, 40});
    retryButton->setOnClick([this] { loadOptions(); });
    retryButton->visible = false;
    createButton = placed(card->add<NoRepeat<LoginAction>>("Create"), 8, {-34, -24, 220, 40});
    createButton->setOnClick([this] { submit(); });
    createButton->visible = false;
}

CharacterCreateScene::~CharacterCreateScene() {
    // nameField is still null if the options never loaded, because only buildForm sets it.
    if (nameField != nullptr) wipeSecret(nameField->text);
}

void CharacterCreateScene::onEnter(App& owner) {
    app = &owner;
    presentation = applyLoginLook(owner, *uiRoot);
    preview = std::make_unique<CharacterPreview>(*owner.renderer,
                                                 services.assetStoreConfig(net::Session{"", "", assetVersion}));
    playLoginTheme(owner);
    layout();
    loadOptions();
}

void CharacterCreateScene::loadOptions() {
    // Only one account request runs at a time, so a Retry click while one is in flight does
    // nothing and leaves the state unchanged.
    if (accounts->busy()) return;
    currentState = State::LoadingOptions;
    retryButton->visible = false;
    statusLabel->setText("Loading options...");
    accounts->begin({AccountRequestKind::CreationOptions, {}, nullptr});
}

void CharacterCreateScene::update(App& owner, double stepMs) {
    app = &owner;
    // presentationTime is passed here and again to drawCardScreen in render.
    LoginPresentation::advance(owner, presentationTime, stepMs);
    if (preview) preview->update();
    std::optional<AccountDone> done = accounts->poll();
    if (!done) return;
    // The reply's cookie is wiped as soon as the reply is taken, whatever its kind.
    wipeSecret(done->cookie);
    net::ApiReply& reply = done->reply;
    // An expired login on any request leaves for the login scene and keeps the user name.
    if (reply.error == "not_authenticated") {
        owner.replace(std::make_unique<LoginScene>(services, userName, game::accountErrorText("not_authenticated")));
        return;
    }
    if (done->kind == AccountRequestKind::CreationOptions) {
        // A failed reply becomes an error result carrying the server's code, so both kinds of
        // failure share the branch below.
        auto options = reply.ok ? game::readCreationOptions(reply.body)
                                : game::ReadResult<game::CreationOptions>(std::unexpected(reply.error));
        if (!options) {
            // Only a reply that arrived but would not read is logged, and it is shown as
            // server_error rather than its parse message.
            if (reply.ok) core::log(core::kWarn, "creation options: " + options.error());
            currentState = State::OptionsFailed;
            statusLabel->setText(game::accountErrorText(reply.ok ? "server_error" : reply.error));
            retryButton->visible = true;
            uiRoot->setFocus(retryButton);
            return;
        }
        form.reset();
        form.emplace(std::move(*options));
        currentState = State::Editing;
        statusLabel->setText("");
        // buildForm returns early once nameField exists, so options loaded a second time keep the
        // widgets made for the first form.
        buildForm();
    } else if (done->kind == AccountRequestKind::CreateCharacter) {
        // The state returns to Editing on either outcome, so the player can try again after an
        // error.
        currentState = State::Editing;
        if (reply.ok) {
            std::string id;
            // An ok reply without a string id still returns to select, with an empty id, which
            // sets stayOnEmptyList there.
            if (reply.body.is_object()) {
                const auto found = reply.body.find("id");
                if (found != reply.body.end() && found->is_string()) id = found->get<std::string>();
            }
            backToSelect(owner, std::move(id));
            return;
        }
        statusLabel->setText(game::accountErrorText(reply.error));
        // Only invalid_fields carries per-field codes; a missing or non-object fields value leaves
        // the labels as submit cleared them.
        if (reply.error == "invalid_fields") {
            core::json fields;
            if (reply.body.is_object() && reply.body.contains("fields")) fields = reply.body["fields"];
            showFieldError(fields, "name", nameErrorLabel);
            showFieldError(fields, "appearance", appearanceErrorLabel);
            showFieldError(fields, "stats", statsErrorLabel);
            showFieldError(fields, "skills", skillsErrorLabel);
        }
    }
}

void CharacterCreateScene::buildForm() {
    if (!form || nameField != nullptr) return;
    ui::Widget& panel = *formPanel;
    placed(panel.add<ui::Label>("Name", 0), 0, {40, 116, 260, 22});
    nameField = placed(panel.add<ui::TextField>(), 0, {40, 140, 260, 36});
    // Derived from the options' max_length: 16 gives 24 characters, and 0 or a negative value is
    // raised to 1 and gives 9.
    nameField->maxLength = static_cast<std::size_t>(std::max(form->options.max_length, 1)) + 8;
    nameField->onSubmit = [this](const std::string&) { submit(); };
    nameErrorLabel = addErrorLabel(panel, 40, 178, 270);
    // Five picker rows sit 44 px apart from y 212, the last at 388. k is captured by value, so
    // each arrow cycles its own picker kind, in kPickerTitles order.
    for (int k = 0; k < 5; ++k) {
        const float y = 212 + 44.0f * static_cast<float>(k);
        const auto i = static_cast<std::size_t>(k);
        placed(panel.add<ui::Label>(kPickerTitles[i], 0), 0, {40, y + 6, 96, 24});
        previous[i] = placed(panel.add<ui::Button>("<"), 0, {136, y, 34, 34});
        previous[i]->setOnClick([this, k] {
            form->cycle(k, -1);
            refreshForm();
        });
        values[i] = placed(panel.add<ui::Label>("", 1), 0, {172, y + 6, 94, 24});
        next[i] = placed(panel.add<ui::Button>(">"), 0, {268, y, 34, 34});
        next[i]->setOnClick([this, k] {
            form->cycle(k, 1);
            refreshForm();
        });
    }
    appearanceErrorLabel = addErrorLabel(panel, 40, 432, 270);
    turnLeftButton = placed(panel.add<ui::Button>("<"), 0, {390, 424, 34, 34});
    // The & 3 keeps facing in 0..3 for kFacings: 0 turned left becomes -1 & 3 = 3, the "right"
    // entry.
    turnLeftButton->setOnClick([this] { facing = (facing - 1) & 3; });
    turnRightButton = placed(panel.add<ui::Button>(">"), 0, {436, 424, 34, 34});
    turnRightButton->setOnClick([this] { facing = (facing + 1) & 3; });
    // Skills start below the stat rows. With stats at 116, the stat error label sits at 144 + 34
    // per key, and skills start 32 px lower at 176 + 34 per key, e.g. 346 for five stats.
    buildPointRows("Stats", form->options.stats, 116, true, statsLeftLabel, statsErrorLabel);
    buildPointRows("Skills", form->options.skills,
                   176 + 34.0f * static_cast<float>(form->options.stats.keys.size()), false, skillsLeftLabel,
                   skillsErrorLabel);
    formPanel->visible = true;
    createButton->visible = true;
    refreshForm();
    uiRoot->setFocus(nameField);
}

void CharacterCreateScene::buildPointRows(const char* title, const game::PointRule& rule, float top, bool stats,
                                          ui::Label*& leftLabel, ui::Label*& errorLabel) {
    ui::Widget& panel = *formPanel;
    // Rows are pushed in key order, so index i of these lists matches index i of the form's value
    // vector.
    auto& valueList = stats ? statValues : skillValues;
    auto& minusList = stats ? statMinus : skillMinus;
    auto& plusList = stats ? statPlus : skillPlus;
    placed(panel.add<ui::Label>(title, 0), 0, {560, top, 120, 24});
    leftLabel = placed(panel.add<ui::Label>("", 0), 0, {690, top, 130, 24});
    for (std::size_t i = 0; i < rule.keys.size(); ++i) {
        const float y = top + 28 + 34.0f * static_cast<float>(i);
        placed(panel.add<ui::Label>(game::statDisplayName(rule.keys[i]), 0), 0, {560, y + 4, 124, 24});
        auto* minus = placed(panel.add<ui::Button>("-"), 0, {690, y, 30, 30});
        // Captures stats and i by value and picks the value vector and rule only when clicked, so
        // one lambda shape serves both sections.
        minus->setOnClick([this, stats, i] {
            game::adjustPoints(stats ? form->stat_values : form->skill_values,
                               stats ? form->options.stats : form->options.skills, i, -1);
            refreshForm();
        });
        valueList.push_back(placed(panel.add<ui::Label>("", 1), 0, {722, y + 4, 40, 24}));
        auto* plus = placed(panel.add<ui::Button>("+"), 0, {764, y, 30, 30});
        plus->setOnClick([this, stats, i] {
            game::adjustPoints(stats ? form->stat_values : form->skill_values,
                               stats ? form->options.stats : form->options.skills, i, 1);
            refreshForm();
        });
        minusList.push_back(minus);
        plusList.push_back(plus);
    }
    // Sits just below the last row, where a further row would start.
    errorLabel = addErrorLabel(panel, 560, top + 28 + 34.0f * static_cast<float>(rule.keys.size()), 270);
}

void CharacterCreateScene::refreshForm() {
    if (!form) return;
    for (int k = 0; k < 5; ++k) {
        const auto i = static_cast<std::size_t>(k);
        values[i]->setText(form->selectionLabel(k));
        // The arrows show only when there is more than one option to cycle through.
        const bool choice = form->optionCount(k) > 1;
        previous[i]->visible = choice;
        next[i]->visible = choice;
    }
    // Bounded by both sizes, so if the form has fewer values than rows, the extra labels keep
    // their text.
    for (std::size_t i = 0; i < statValues.size() && i < form->stat_values.size(); ++i)
        statValues[i]->setText(std::to_string(form->stat_values[i]));
    for (std::size_t i = 0; i < skillValues.size() && i < form->skill_values.size(); ++i)
        skillValues[i]->setText(std::to_string(form->skill_values[i]));
    // render draws this appearance, and it is rebuilt here after every change.
    appearance = form->previewAppearance();
    statsLeftLabel->setText(std::to_string(game::pointsLeft(form->stat_values, form->options.stats)) + " left");
    skillsLeftLabel->setText(std::to_string(game::pointsLeft(form->skill_values, form->options.skills)) + " left");
}

void CharacterCreateScene::submit() {
    // Ignored while options load, while a create runs, and before a form exists. The Enter key in
    // the name field and the Create button both land here.
    if (currentState != State::Editing || accounts->busy() || !form) return;
    // A set form means buildForm has run, so nameField and the error labels exist.
    form->name = nameField->text;
    nameErrorLabel->setText("");
    // The appearance label is cleared too, although local validation gives no appearance error;
    // only the server's field codes fill it.
    appearanceErrorLabel->setText("");
    statsErrorLabel->setText("");
    skillsErrorLabel->setText("");
    const game::CreateFormErrors errors = game::validateCreateForm(*form);
    // Any local error stops the send, and the state stays Editing.
    if (!errors.name.empty() || !errors.stats.empty() || !errors.skills.empty()) {
        nameErrorLabel->setText(errors.name);
        statsErrorLabel->setText(errors.stats);
        skillsErrorLabel->setText(errors.skills);
        statusLabel->setText("");
        return;
    }
    currentState = State::Creating;
    statusLabel->setText("Creating character...");
    accounts->begin({AccountRequestKind::CreateCharacter, {}, game::createCharacterPayload(*form)});
}

void CharacterCreateScene::backToSelect(App& owner, std::string characterId) {
    SelectOptions options;
    // No id (from Escape, Back or a reply without one) tells select to stay even on an empty list.
    options.stayOnEmptyList = characterId.empty();
    options.characterId = std::move(characterId);
    owner.replace(std::make_unique<CharacterSelectScene>(services, userName, accounts->session(), std::move(options)));
}

void CharacterCreateScene::layout() {
    // Re-places the card from the root size each time, because render calls this every frame after
    // resizing the root.
    placed(card, 0, cardRect(uiRoot->rootWidget.rect, 860, 640));
    uiRoot->layout();
}

void CharacterCreateScene::showFieldError(const core::json& fields, const char* key, ui::Label* label) {
    if (label == nullptr || !fields.is_object()) return;
    const auto found = fields.find(key);
    if (found != fields.end() && found->is_string()) label->setText(game::createErrorText(found->get<std::string>()));
}

bool CharacterCreateScene::handleEvent(App& owner, const SDL_Event& event) {
    // Every event is swallowed while a request is in flight, so the form can be neither edited nor
    // left mid-request.
    if (accounts->busy()) return true;
    if (event.type == SDL_KEYDOWN) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE && event.key.repeat == 0) {
            backToSelect(owner, "");
            return true;
        }
        // Repeats from a held Enter are swallowed, so the name field's submit does not send again.
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && event.key.repeat != 0) return true;
    }
    return uiRoot->handleEvent(event);
}

void CharacterCreateScene::render(App&, render::Renderer& renderer) {
    const render::PixelSize size = renderer.logicalSize();
    // The root follows the renderer's logical size each frame, so a window resize is picked up
    // without any event.
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    layout();
    drawCardScreen(presentation.get(), renderer, card->rect, presentationTime, "A NEW STORY", "Create a character");
    uiRoot->render(renderer);
    // Drawn after the UI so the figure sits on top of the card; nothing is drawn until refreshForm
    // has set an appearance.
    if (preview && appearance) preview->draw(&*appearance, kFacings[static_cast<std::size_t>(facing)], previewRect());
}

// Card-relative, between the picker column, which ends at x 302, and the stat column, which starts
// at x 560.
ui::Rect CharacterCreateScene::previewRect() const { return {card->rect.x + 330, card->rect.y + 116, 200, 300}; }

}  // namespace talmire::app
