/*
 * Runs the character screen after login: a grid of slot buttons with figure previews, from which
 * the player enters the world, opens character creation, deletes a character or logs out. Server
 * exchanges go through the account service one at a time: a method calls begin(), update() polls,
 * and onAccountDone routes the reply by its kind. currentState gates both input and actions.
 * Deleting takes two requests, a release and then the delete, with the re-entered password held
 * only in between. Scene changes go through App::replace with a login, creation or loading scene.
 */
#include "app/frontend/CharacterSelectScene.h"

#include <algorithm>
#include <utility>

#include "app/App.h"
#include "app/frontend/CharacterCreateScene.h"
#include "app/session/GameSession.h"
#include "app/frontend/LoadingScene.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/LoginWidgets.h"
#include "core/Log.h"
#include "render/Renderer.h"
#include "ui/Painter.h"

namespace talmire::app {
namespace {

constexpr float kCardGap = 16;
constexpr float kFullRow = 5;  // slots in one row of the grid

bool isKeyDown(const SDL_Event& event) { return event.type == SDL_KEYDOWN; }

}  // namespace

void SlotButton::onPointerDown(float, float, int clicks) {
    if (clicks == 2 && onDoubleClick) onDoubleClick();
}

// Text rows sit 84, 58 and 34 pixels above the slot's bottom; render() keeps the preview clear of
// them by ending its rect 88 pixels above the bottom.
void SlotButton::draw(ui::Painter& painter, const ui::Theme& theme) const {
    const ui::Rect r = rect;
    const bool hot = root != nullptr && (root->hover() == this || root->pressed() == this);
    painter.fillRect(r, hot ? theme.buttonHoverColor : 0xffd8ecf4u);
    if (selected) {
        painter.strokeRect(r, 0xff627034u, 3);
    } else {
        painter.strokeRect(r, theme.fieldBorderColor, 1);
    }
    if (hasFocus()) painter.strokeRect({r.x + 4, r.y + 4, r.w - 8, r.h - 8}, theme.accentColor, 1);
    if (character != nullptr) {
        const float x = r.x + 8, w = r.w - 16;
        painter.drawTextInRect(theme, {x, r.y + r.h - 84, w, 26}, character->name, 0xff2b332eu, 1);
        painter.drawTextInRect(theme, {x, r.y + r.h - 58, w, 24},
                               character->zone.empty() ? std::string("Unknown place") : character->zone, 0xff5c717au,
                               1);
        painter.drawTextInRect(theme, {x, r.y + r.h - 34, w, 24}, game::lastPlayedText(*character), 0xff5c717au, 1);
    } else {
        painter.drawTextInRect(theme, {r.x, r.y + r.h / 2 - 14, r.w, 28}, "Create new character", 0xff5c717au, 1);
    }
}

DeleteCharacterPrompt::DeleteCharacterPrompt() {
    visible = false;
    // Starts hidden until open() fills the labels; every row is placed at a fixed offset down from
    // the panel's top centre.
    title = placed(add<ui::Label>("", 1), kTopCentre, {0, 16, 520, 28});
    place = placed(add<ui::Label>("", 1), kTopCentre, {0, 44, 520, 26});
    warning = placed(add<ui::TextBlock>(), kTopCentre, {0, 76, 520, 48});
    warning->lineHeight = 22;
    warning->setParagraphs({{"This is permanent. Everything this character has is lost, including market listings and "
                             "uncollected gold.",
                             0xff2b332eu}});
    placed(add<ui::Label>("Enter your account password to confirm.", 1), kTopCentre, {0, 130, 520, 26});
    password = placed(add<ui::TextField>(), kTopCentre, {0, 160, 320, 34});
    password->masked = true;
    password->maxLength = 256;
    // Enter in the field and the Delete forever button both go through submit(); Cancel gets its
    // handler from the scene.
    password->onSubmit = [this](const std::string&) { submit(); };
    status = placed(add<ui::TextBlock>(), kTopCentre, {0, 200, 520, 70});
    status->lineHeight = 22;
    deleteForever = placed(add<NoRepeat<ui::Button>>("Delete forever"), kBottomLeft, {60, -14, 190, 36});
    deleteForever->setOnClick([this] { submit(); });
    cancel = placed(add<NoRepeat<ui::Button>>("Cancel"), kBottomRight, {-60, -14, 190, 36});
}

void DeleteCharacterPrompt::clearPassword() { wipeSecret(password->text); }

void DeleteCharacterPrompt::open(const std::string& name, const std::string& where) {
    title->setText("Delete " + name + "?");
    place->setText(where.empty() ? std::string("Unknown place") : where);
    clearPassword();
    setStatus("");
    visible = true;
    if (root != nullptr) root->setFocus(password);
}

// The field is emptied and refocused before the check, so an empty attempt and a real one both
// leave it clear for the next try. The copy given to onConfirm is wiped afterwards whatever the
// handler did with it.
void DeleteCharacterPrompt::submit() {
    std::string typed = password->text;  // a copy, so that the field's own bytes can be wiped
    clearPassword();
    if (root != nullptr) root->setFocus(password);
    if (typed.empty()) {
        setStatus("Enter your password.");
        return;
    }
    if (onConfirm) onConfirm(typed);
    wipeSecret(typed);
}

void DeleteCharacterPrompt::setStatus(const std::string& text) {
    if (text.empty()) {
        status->setParagraphs({});
    } else {
        status->setParagraphs({{text, 0xff283496u}});
    }
    // Each new message starts scrolled to the top.
    status->setScroll(0);
}

CharacterSelectScene::CharacterSelectScene(Services& s, std::string user, net::AccountSession account,
                                           SelectOptions selectOptions)
    : services(s),
      userName(std::move(user)),
      options(std::move(selectOptions)),
      accounts(s.makeAccountService(s.config, account)),
      uiRoot(std::make_unique<ui::UiRoot>(ui::Theme{})) {
    // Wiped only after the member initialisers have built the account service from it.
    wipeSecret(account.cookie);
    card = uiRoot->rootWidget.add<LoginCard>();
    serverLabel = card->add<ui::Label>("Server: " + services.config.webBaseUrl, 1);
    statusLabel = card->add<ui::Label>(options.notice, 1);
    logOutButton = card->add<LoginLink>("Log out");
    logOutButton->setOnClick([this] {
        if (app != nullptr) backToLogin(*app, "");
    });
    retryButton = card->add<LoginAction>("Retry");
    retryButton->setOnClick([this] { loadCharacters(); });
    // Retry and Delete start hidden; onCharacterList shows Retry after a failed list, and
    // updateDeleteButton shows Delete.
    retryButton->visible = false;
    enterButton = card->add<NoRepeat<LoginAction>>("Enter World");
    enterButton->setOnClick([this] { enterWorld(); });
    deleteButton = card->add<NoRepeat<LoginLink>>("Delete");
    deleteButton->setOnClick([this] { askDelete(); });
    deleteButton->visible = false;
    deletePrompt = uiRoot->rootWidget.add<DeleteCharacterPrompt>();
    deletePrompt->onConfirm = [this](std::string& password) { onDeleteConfirmed(password); };
    deletePrompt->cancel->setOnClick([this] { closeDeletePrompt(); });
}

// A password still held mid-delete is overwritten when the scene goes away.
CharacterSelectScene::~CharacterSelectScene() { wipeDeletePassword(); }

void CharacterSelectScene::onEnter(App& owner) {
    app = &owner;
    presentation = applyLoginLook(owner, *uiRoot);
    playLoginTheme(owner);
    showSlots();
    // With releaseFirst the list waits for the release reply; onAccountDone then calls
    // loadCharacters.
    if (!options.releaseFirst) {
        loadCharacters();
        return;
    }
    currentState = State::Releasing;
    setStatus("Leaving the world...");
    accounts->begin({AccountRequestKind::ReleaseCharacter, {}, nullptr});
}

void CharacterSelectScene::loadCharacters() {
    if (accounts->busy()) return;
    currentState = State::Loading;
    retryButton->visible = false;
    // An existing notice stays on screen: the loading text replaces the label only when it is
    // empty or there is no notice. After a delete, for example, the "was deleted" notice remains
    // while the list reloads.
    if (statusLabel->text.empty() || options.notice.empty()) setStatus("Loading characters...");
    accounts->begin({AccountRequestKind::ListCharacters, {}, nullptr});
}

void CharacterSelectScene::showSlots() {
    const auto listed = static_cast<std::int64_t>(characters.size());
    // The larger of the listed count and the service's maximum, clamped to 0..kSlotCap. Example: a
    // maximum of 8 with 2 characters gives 8 slots, 6 of them empty; a maximum of 3 with 5
    // characters gives 5.
    slotCount = static_cast<std::size_t>(std::max<std::int64_t>(listed, std::clamp(maxSlots, 0, kSlotCap)));
    // Buttons are only ever added. When slotCount shrinks, the loop below hides the extra ones and
    // the click handler checks i against slotCount.
    while (slots.size() < slotCount) {
        const std::size_t i = slots.size();
        auto* slotButton = card->add<NoRepeat<SlotButton>>();
        slotButton->setOnClick([this, i] {
            selectSlot(i);
            if (i < slotCount && slots[i]->character == nullptr && app != nullptr) openCreateScene(*app);
        });
        slotButton->onDoubleClick = [this, i] {
            selectSlot(i);
            enterWorld();
        };
        slots.push_back(slotButton);
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Pointers into characters are reset on each call, so this must follow any change to that
        // vector, such as the move in onCharacterList.
        slots[i]->character = i < characters.size() ? &characters[i] : nullptr;
        slots[i]->visible = i < slotCount;
        slots[i]->selected = static_cast<std::int64_t>(i) == selected;
    }
    layout();
}

void CharacterSelectScene::layout() {
    const float W = uiRoot->rootWidget.rect.w, H = uiRoot->rootWidget.rect.h;
    const auto n = static_cast<float>(slotCount);
    // c is the column count, at most kFullRow, and r the row count. Example: 7 slots give c = 5
    // and r = ceil(7 / 5) = 2; 0 slots still lay out as one column and one row.
    const float c = slotCount == 0 ? 1.0f : std::min(n, kFullRow);
    const float r = std::ceil(std::max(n, 1.0f) / kFullRow);
    // Window width less margins and gaps, shared over c columns and clamped to 1..190. For a
    // 1280-wide window and 5 columns that is (1280 - 104 - 64) / 5 = 222.4, clamped to 190.
    const float sw = std::clamp((W - 24 - 80 - (c - 1) * kCardGap) / c, 1.0f, 190.0f);
    const float sh = std::clamp((H - 24 - 104 - 36 - 112 - (r - 1) * kCardGap) / r, 1.0f, 290.0f);
    const float gw = c * sw + (c - 1) * kCardGap;
    // The card is at least as wide as a full row of slots, so that it keeps its width, and the
    // title its place, from the empty card shown while loading to the list, whatever its length.
    const float fullSlot = std::clamp((W - 24 - 80 - (kFullRow - 1) * kCardGap) / kFullRow, 1.0f, 190.0f);
    const float fullRow = kFullRow * fullSlot + (kFullRow - 1) * kCardGap;
    const float cw = std::max(std::max(gw, fullRow) + 80, 520.0f);
    const float ch = r * sh + (r - 1) * kCardGap + 140 + 112;
    placed(card, kTopLeft, cardRect(uiRoot->rootWidget.rect, cw, ch));
    placed(serverLabel, kTopCentre, {0, 108, cw - 80, 24});
    const auto columns = static_cast<std::size_t>(c);
    for (std::size_t i = 0; i < slotCount; ++i) {
        const float x = static_cast<float>(i % columns) * (sw + kCardGap) + (cw - gw) / 2;
        const float y = static_cast<float>(i / columns) * (sh + kCardGap) + 140;
        placed(slots[i], kTopLeft, {x, y, sw, sh});
    }
    placed(statusLabel, kBottomCentre, {0, -70, cw - 72, 28});
    const ui::Rect cardAt = card->offset;
    // The delete prompt is a fixed 560x330 box centred on the card, never pushed above or left of
    // the window's origin.
    placed(deletePrompt, kTopLeft,
           {std::max(cardAt.x + (cardAt.w - 560) / 2, 0.0f), std::max(cardAt.y + (cardAt.h - 330) / 2, 0.0f), 560,
            330});
    placed(logOutButton, kBottomLeft, {34, -24, 100, 40});
    // Retry and Delete share a place: Retry shows only after a failed list, which loadCharacters
    // hides again, and Delete only in Ready.
    placed(retryButton, kBottomRight, {-266, -24, 120, 40});
    placed(deleteButton, kBottomRight, {-266, -24, 120, 40});
    placed(enterButton, kBottomRight, {-34, -24, 220, 40});
    uiRoot->layout();
}

void CharacterSelectScene::render(App&, render::Renderer& renderer) {
    const render::PixelSize size = renderer.logicalSize();
    uiRoot->setSize(static_cast<float>(size.w), static_cast<float>(size.h));
    // Layout runs each frame against the renderer's current logical size, so a resized window
    // takes effect at once.
    layout();
    drawCardScreen(presentation.get(), renderer, card->rect, presentationTime, "CHOOSE YOUR PATH", "Your characters");
    uiRoot->render(renderer);
    // Previews go straight to the renderer after the UI and are left out while the delete prompt
    // is open.
    if (!preview || deletePrompt->visible) return;
    for (std::size_t i = 0; i < slotCount; ++i) {
        const SlotButton& s = *slots[i];
        if (s.character == nullptr) continue;
        const ui::Rect r = s.rect;
        const game::LayeredAppearance* look =
            s.character->layered_appearance ? &*s.character->layered_appearance : nullptr;
        preview->draw(look, "down", {r.x + 12, r.y + 12, r.w - 24, r.h - 100});
    }
}

void CharacterSelectScene::update(App& owner, double stepMs) {
    app = &owner;
    LoginPresentation::advance(owner, presentationTime, stepMs);
    if (preview) preview->update();
    // A creation scene asked for by onCharacterList opens here, at the start of the next update,
    // and nothing more of this scene runs this step.
    if (pendingCreate) {
        pendingCreate = false;
        openCreateScene(owner);
        return;
    }
    if (auto done = accounts->poll()) onAccountDone(owner, *done);
    // Checked because onAccountDone may just have replaced this scene.
    if (!owner.scenes.empty() && owner.scenes.back().get() == this) updateDeleteButton();
}

void CharacterSelectScene::onAccountDone(App& owner, AccountDone& done) {
    // Every reply's cookie is wiped first, and not_authenticated sends any request kind back to
    // login.
    wipeSecret(done.cookie);
    net::ApiReply& reply = done.reply;
    if (reply.error == "not_authenticated") {
        backToLogin(owner, game::accountErrorText("not_authenticated"));
        return;
    }
    switch (done.kind) {
        case AccountRequestKind::ListCharacters: onCharacterList(owner, reply); return;
        case AccountRequestKind::SelectCharacter: onSelectReply(owner, reply); return;
        case AccountRequestKind::DeleteCharacter: onDeleted(owner, reply); return;
        case AccountRequestKind::ReleaseCharacter:
            // A release in the delete flow moves on to the delete. One started by onEnter reports
            // a failure as the notice, then loads the list either way.
            if (currentState == State::ReleasingForDelete) {
                continueDelete(reply);
                return;
            }
            if (!reply.ok) options.notice = "Could not leave cleanly: " + game::accountErrorText(reply.error);
            setStatus(options.notice);
            loadCharacters();
            return;
        default: return;
    }
}

void CharacterSelectScene::onCharacterList(App& owner, net::ApiReply& reply) {
    game::ReadResult<game::AccountCharacterList> list =
        reply.ok ? game::readAccountCharacterList(reply.body)
                 : game::ReadResult<game::AccountCharacterList>(std::unexpected(reply.error));
    // A reply that arrived but would not parse is logged and shown as server_error; a failed reply
    // shows its own error. Either way Retry appears and takes focus.
    if (!list) {
        if (reply.ok) core::log(core::kWarn, "character list: " + list.error());
        currentState = State::Failed;
        setStatus(game::accountErrorText(reply.ok ? "server_error" : reply.error));
        retryButton->visible = true;
        uiRoot->setFocus(retryButton);
        return;
    }
    maxSlots = list->max;
    connect = list->connect;
    characters = std::move(list->characters);
    if (characters.size() > static_cast<std::size_t>(kSlotCap)) {
        core::log(core::kWarn, "character list: showing the first " + std::to_string(kSlotCap) + " of " +
                                   std::to_string(characters.size()) + " characters");
        characters.erase(characters.begin() + kSlotCap, characters.end());
    }
    // The preview, with its asset store and caches, is rebuilt only when the asset version
    // changes, so a reload after a delete keeps what it has loaded.
    if (!preview || previewAssetVersion != connect.asset_version) {
        previewAssetVersion = connect.asset_version;
        preview = std::make_unique<CharacterPreview>(
            *owner.renderer, services.assetStoreConfig(net::Session{"", "", connect.asset_version}));
    }
    // The slot of options.characterId is preselected; with no match slot 0 is chosen, even when it
    // is empty.
    selected = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].id == options.characterId) selected = static_cast<std::int32_t>(i);
    }
    showSlots();
    currentState = State::Ready;
    setStatus(options.notice);
    if (slotCount > 0) uiRoot->setFocus(slots[static_cast<std::size_t>(selected)]);
    // An empty list opens creation on the next update unless stayOnEmptyList is set; otherwise
    // auto-login enters the world with the selected character. Both switch auto-login off.
    if (characters.empty() && !options.stayOnEmptyList) {
        services.autoLoginActive = false;
        pendingCreate = true;
    } else if (services.autoLoginActive && !characters.empty()) {
        services.autoLoginActive = false;
        enterWorld();
    }
}

void CharacterSelectScene::selectSlot(std::size_t i) {
    if (i >= slotCount) return;
    selected = static_cast<std::int32_t>(i);
    for (std::size_t k = 0; k < slots.size(); ++k) slots[k]->selected = k == i;
    updateDeleteButton();
}

void CharacterSelectScene::updateDeleteButton() {
    // Delete shows only in Ready, with no request running and a character in the selected slot.
    const bool filled = selected >= 0 && static_cast<std::size_t>(selected) < slotCount &&
                        slots[static_cast<std::size_t>(selected)]->character != nullptr;
    deleteButton->visible = currentState == State::Ready && !accounts->busy() && filled;
}

void CharacterSelectScene::enterWorld() {
    // Acts only in Ready, with no request running and an app attached; an empty slot opens
    // creation instead.
    if (currentState != State::Ready || accounts->busy() || app == nullptr) return;
    if (selected < 0 || static_cast<std::size_t>(selected) >= slotCount) return;
    const SlotButton& chosen = *slots[static_cast<std::size_t>(selected)];
    if (chosen.character == nullptr) {
        openCreateScene(*app);
        return;
    }
    currentState = State::Entering;
    setStatus("Entering the world...");
    accounts->begin({AccountRequestKind::SelectCharacter, chosen.character->id, nullptr});
}

void CharacterSelectScene::onSelectReply(App& owner, net::ApiReply& reply) {
    game::ReadResult<game::SelectReply> read =
        reply.ok ? game::readSelectReply(reply.body) : game::ReadResult<game::SelectReply>(std::unexpected(reply.error));
    if (!read) {
        // banned goes back to login and not_owner reloads the list; other errors stay here as the
        // notice. A reply that would not parse shows server_error.
        if (!reply.ok && reply.error == "banned") {
            backToLogin(owner, game::accountErrorText("banned"));
            return;
        }
        currentState = State::Ready;
        options.notice = game::accountErrorText(reply.ok ? "server_error" : reply.error);
        setStatus(options.notice);
        if (!reply.ok && reply.error == "not_owner") loadCharacters();
        return;
    }
    // The world session carries the account cookie plus the socket address and asset version from
    // the reply, and starts connecting before the loading scene takes over.
    net::AccountSession cookie = accounts->session();
    net::Session session =
        net::makeSession(cookie.cookie, read->connect.socket_url, read->connect.asset_version, services.config);
    auto game = std::make_unique<GameSession>(services.makeTransport(), *services.clock, userName, read->id,
                                              std::move(cookie), std::move(session));
    game->setPlaylistsPath(services.soundPlaylistsPath);
    game->connect();
    owner.replace(std::make_unique<LoadingScene>(services, std::move(game)));
}

void CharacterSelectScene::askDelete() {
    if (currentState != State::Ready || accounts->busy()) return;
    if (selected < 0 || static_cast<std::size_t>(selected) >= slotCount) return;
    const game::CharacterSummary* character = slots[static_cast<std::size_t>(selected)]->character;
    if (character == nullptr) return;
    // Id and name are kept for the delete request and the result notice, which come only after
    // further replies.
    deleteId = character->id;
    deleteName = character->name;
    deletePrompt->open(character->name, character->zone);
}

void CharacterSelectScene::onDeleteConfirmed(std::string& password) {
    if (currentState != State::Ready || accounts->busy()) return;
    // An earlier held password is overwritten first, and the caller's copy is wiped at once.
    wipeDeletePassword();
    deletePassword = password;
    wipeSecret(password);
    currentState = State::ReleasingForDelete;
    deletePrompt->setStatus("Deleting...");
    // The character is released before the delete; continueDelete sends the password only if the
    // release succeeds.
    accounts->begin({AccountRequestKind::ReleaseCharacter, {}, nullptr});
}

void CharacterSelectScene::wipeDeletePassword() { wipeSecret(deletePassword); }

void CharacterSelectScene::continueDelete(net::ApiReply& reply) {
    if (reply.ok) {
        currentState = State::Deleting;
        // The payload is built before the held password is wiped below, which happens on both
        // paths.
        core::json payload{{"password", deletePassword}};
        accounts->begin({AccountRequestKind::DeleteCharacter, deleteId, std::move(payload)});
    } else {
        currentState = State::Ready;
        deletePrompt->setStatus(game::accountErrorText(reply.error));
    }
    wipeDeletePassword();
}

void CharacterSelectScene::onDeleted(App& owner, net::ApiReply& reply) {
    if (!reply.ok && reply.error == "banned") {
        backToLogin(owner, game::accountErrorText("banned"));
        return;
    }
    currentState = State::Ready;
    // not_owner is handled like success: the prompt closes and the list reloads with a notice
    // saying so. Other errors stay in the prompt, rate_limited with its own text.
    if (!reply.ok && reply.error != "not_owner") {
        deletePrompt->setStatus(reply.error == "rate_limited"
                                    ? std::string("Too many delete attempts. Try again in a few minutes.")
                                    : game::accountErrorText(reply.error));
        return;
    }
    closeDeletePrompt();
    // Keeps the screen on an emptied list instead of jumping to creation, and drops the old
    // selection so slot 0 is chosen.
    options.stayOnEmptyList = true;
    options.characterId.clear();
    options.notice = reply.ok ? deleteName + " was deleted." : game::accountErrorText("not_owner");
    setStatus(options.notice);
    loadCharacters();
}

void CharacterSelectScene::closeDeletePrompt() {
    if (deletePrompt->visible) {
        deletePrompt->clearPassword();
        deletePrompt->visible = false;
        // Focus inside the hidden prompt is dropped before focus moves to the selected slot.
        if (uiRoot->focus() != nullptr && deletePrompt->contains(uiRoot->focus())) uiRoot->setFocus(nullptr);
    }
    if (selected >= 0 && static_cast<std::size_t>(selected) < slotCount)
        uiRoot->setFocus(slots[static_cast<std::size_t>(selected)]);
}

void CharacterSelectScene::setStatus(std::string text) { statusLabel->setText(std::move(text)); }

void CharacterSelectScene::openCreateScene(App& owner) {
    owner.replace(
        std::make_unique<CharacterCreateScene>(services, userName, accounts->session(), connect.asset_version));
}

void CharacterSelectScene::backToLogin(App& owner, std::string notice) {
    owner.replace(std::make_unique<LoginScene>(services, userName, std::move(notice)));
}

bool CharacterSelectScene::handleEvent(App& owner, const SDL_Event& event) {
    // Input is swallowed while a request runs and in any state other than Ready and Failed.
    if (accounts->busy()) return true;
    if (currentState != State::Ready && currentState != State::Failed) return true;
    // While the prompt is open every event is consumed: a non-repeated Escape closes it, and the
    // rest go to the UI.
    if (deletePrompt->visible) {
        if (isKeyDown(event) && event.key.keysym.sym == SDLK_ESCAPE) {
            if (event.key.repeat == 0) closeDeletePrompt();
            return true;
        }
        uiRoot->handleEvent(event);
        return true;
    }
    if (isKeyDown(event) && event.key.repeat == 0) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
            const ui::Widget* focus = uiRoot->focus();
            // Enter on Log out, Retry or Delete presses that button; anywhere else it enters the
            // world with the selected slot.
            if (focus == logOutButton || focus == retryButton || focus == deleteButton) return uiRoot->handleEvent(event);
            enterWorld();
            return true;
        }
        if (key == SDLK_ESCAPE) {
            backToLogin(owner, "");
            return true;
        }
        if (key == SDLK_LEFT || key == SDLK_RIGHT) {
            if (slotCount == 0) return true;
            const auto n = static_cast<std::int64_t>(slotCount);
            const std::int64_t i = std::max<std::int64_t>(selected, 0);
            // Arrow keys wrap around, counting from slot 0 when nothing is selected. Example with
            // 4 slots: Left from 0 gives (4 + (-1 % 4)) % 4 = 3, and Right from 3 gives (4 + 0) %
            // 4 = 0.
            const std::int64_t next = key == SDLK_LEFT ? (n + (i - 1) % n) % n : (n + (i + 1) % n) % n;
            selectSlot(static_cast<std::size_t>(next));
            uiRoot->setFocus(slots[static_cast<std::size_t>(next)]);
            return true;
        }
    }
    const bool taken = uiRoot->handleEvent(event);
    // A click or key press the UI takes while idle in Ready clears the stored notice, so the next
    // loadCharacters shows its loading text.
    if (taken && (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN) && currentState == State::Ready &&
        !accounts->busy()) {
        options.notice.clear();
    }
    return taken;
}

// The account and user name are copied out before the session disconnects. An empty notice
// releases the character first and lets an empty list lead on to creation.
void returnToCharacterSelect(App& app, Services& services, GameSession& session, std::string notice) {
    SelectOptions options;
    options.characterId = session.characterId;
    options.releaseFirst = notice.empty();
    options.stayOnEmptyList = !notice.empty();
    options.notice = std::move(notice);
    net::AccountSession account = session.account;
    std::string userName = session.userName;
    session.disconnect();
    app.replace(std::make_unique<CharacterSelectScene>(services, std::move(userName), std::move(account),
                                                       std::move(options)));
}

void returnToCharacterSelectAfterSignOut(App& app, Services& services, GameSession& session) {
    std::string notice = session.connection.replacedMessage();
    if (notice.empty()) notice = "You were signed out of the world. Choose a character to play.";
    returnToCharacterSelect(app, services, session, std::move(notice));
}

}  // namespace talmire::app
