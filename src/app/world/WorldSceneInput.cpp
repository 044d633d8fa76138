// The world scene's input: who sees a window event, keyboard walking and the cursor.
#include "app/world/WorldScene.h"

#include <SDL.h>

#include <algorithm>

#include "app/App.h"
#include "app/hud/ChatPanel.h"
#include "app/hud/ConfirmPrompt.h"
#include "app/hud/DeathScreen.h"
#include "app/hud/EscMenu.h"
#include "app/hud/MainMenu.h"
#include "app/panels/LootPanel.h"
#include "app/session/GameSession.h"
#include "app/world/ReLoginPrompt.h"
#include "game/items/LootState.h"
#include "ui/Button.h"
#include "ui/DragDrop.h"
#include "ui/Panel.h"
#include "ui/ResizeHandle.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

using State = net::GameConnection::State;

// The index in heldKeys of a movement key, or -1.
int movementKeyIndex(SDL_Keycode key) {
    // Arrows take indices 0 to 3 and W, A, S, D take 4 to 7; recomputeDirections folds each pair
    // into one direction.
    switch (key) {
        case SDLK_UP: return 0;
        case SDLK_DOWN: return 1;
        case SDLK_LEFT: return 2;
        case SDLK_RIGHT: return 3;
        case SDLK_w: return 4;
        case SDLK_a: return 5;
        case SDLK_s: return 6;
        case SDLK_d: return 7;
        default: return -1;
    }
}

int abilitySlotOfKey(SDL_Keycode key) {
    // Both the top-row and the keypad digits 1 to 5 give slots 1 to 5, e.g. SDLK_3 gives 3 - 1 + 1
    // = 3; any other key gives 0, meaning no ability.
    if (key >= SDLK_1 && key <= SDLK_5) return static_cast<int>(key - SDLK_1) + 1;
    if (key >= SDLK_KP_1 && key <= SDLK_KP_5) return static_cast<int>(key - SDLK_KP_1) + 1;
    return 0;
}

bool inside(const ui::Widget& widget, float x, float y) {
    const ui::Rect& r = widget.rect;
    // Left and top edges are inside, right and bottom edges are not: with x = 10 and w = 20, x =
    // 10 hits and x = 30 misses.
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

bool WorldScene::handleEvent(App&, const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // A key released while unfocused never sends its key-up, so held keys are cleared here;
        // the event still reaches the widgets but reports as unused.
        clearMovementKeys();
        ui->handleEvent(event);
        return false;
    }
    const bool keyDown = event.type == SDL_KEYDOWN;
    const SDL_Keycode key = keyDown ? event.key.keysym.sym : 0;
    if (keyDown && key == SDLK_ESCAPE) {
        // Held-down Escape repeats are swallowed; with the main menu open, Escape only closes it.
        if (event.key.repeat != 0) return true;
        if (mainMenu->visible) {
            mainMenu->visible = false;
            return true;
        }
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const float x = static_cast<float>(event.button.x);
        const float y = static_cast<float>(event.button.y);
        // A left click outside an open confirm prompt dismisses it and the main menu and goes no
        // further.
        if (confirmPrompt->visible && !inside(*confirmPrompt, x, y)) {
            confirmPrompt->dismiss();
            mainMenu->visible = false;
            return true;
        }
        bool inMenu = false;
        if (mainMenu->visible) {
            inMenu = inside(*mainMenu, x, y);
            // A click outside the menu closes it, except on the menu button, which is left to
            // handle the click itself.
            if (!inMenu && !inside(*menuButton, x, y)) mainMenu->visible = false;
        }
        // A loot panel whose corpse has nothing left closes on any left click unless a confirm
        // prompt is up; isOpen is checked first, before corpse() is used.
        if (lootPanel->visible && loot->isOpen() && loot->corpse()->items.empty() && !confirmPrompt->visible) {
            closePanel(lootPanel);
            return true;
        }
        if (!inMenu) {
            // A click on a floating panel brings it forward through showPanel, and the click still
            // goes on to the widgets.
            if (ui::Panel* panel = panelAt(x, y)) showPanel(panel);
        }
    }
    // Enter opens the chat only when no widget holds the keyboard, and Alt+Enter is not taken
    // here.
    if (keyDown && (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) == 0 &&
        !ui->capturesKeyboard()) {
        if (event.key.repeat != 0) return true;
        wakeChat();
        ui->setFocus(chatPanel->input);
        // Focusing the chat input makes it a text field, which clears the held movement keys.
        trackTextFocus();
        return true;
    }
    if (keyDown && key == SDLK_ESCAPE && !mainMenu->visible) {
        // With the main menu closed, Escape first cancels a held drag, and on the death screen it
        // opens the escape menu.
        if (dragDrop->holding()) {
            dragDrop->cancel();
            return true;
        }
        if (deathScreen->visible && !escMenu->visible) {
            escMenu->open();
            return true;
        }
    }
    if (tabTarget(event)) {
        trackTextFocus();
        return true;
    }
    // Focus is tracked after the widgets run, since a click or key may have moved focus into or
    // out of a text field.
    const bool used = ui->handleEvent(event);
    trackTextFocus();
    if (used) return true;
    // Only events no widget used reach the world bindings.
    return worldBinding(event);
}

// What the widgets left: the keys and clicks that act on the world.
bool WorldScene::worldBinding(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            // Escape is taken in order: it clears movement, drops an armed ability, closes the top
            // panel, and only when none applies closes the quest dialog and opens the escape menu.
            if (key == SDLK_ESCAPE) {
                clearMovementKeys();
                if (abilityArmed()) {
                    dropArmedAbility();
                    updateCursor();
                    return true;
                }
                if (closeTopPanel()) return true;
                closeQuestDialog();
                escMenu->open();
                return true;
            }
            // Repeats of other keys are left unused, so a held key acts once.
            if (event.key.repeat != 0) return false;
            if (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN) {
                // PageUp steps the zoom by +1 and PageDown by -1.
                zoomLevel = render::stepZoomLevel(zoomLevel, key == SDLK_PAGEUP ? 1 : -1);
                return true;
            }
            if (const int slot = abilitySlotOfKey(key); slot != 0) {
                useAbilitySlot(slot);
                return true;
            }
            if (const PanelHotkey* row = findPanelHotkey(key)) {
                togglePanel(row->panel);
                return true;
            }
            if (key == SDLK_r) {
                const game::Character* own = session->world.myCharacter();
                // R dismounts only a controllable, mounted character, but the key is consumed in
                // every case.
                if (controllableCharacter() && own && own->mounted) session->requestDismount();
                return true;
            }
            // Every remaining key is consumed, and movement is recomputed whenever the character
            // is controllable, movement key or not.
            if (movementKeyIndex(key) >= 0) setMovementKey(key, true);
            if (controllableCharacter()) updateKeyboardMovement();
            return true;
        }
        case SDL_KEYUP:
            if (movementKeyIndex(event.key.keysym.sym) >= 0) setMovementKey(event.key.keysym.sym, false);
            // A key-up updates movement without checking controllableCharacter, so releasing a key
            // still stops the walk.
            updateKeyboardMovement();
            return true;
        case SDL_MOUSEMOTION: return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && controllableCharacter()) {
                worldClick(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            }
            return true;
        case SDL_MOUSEWHEEL:
            // A positive wheel y steps the zoom by +1, a negative one by -1; zero leaves it.
            if (event.wheel.y != 0) zoomLevel = render::stepZoomLevel(zoomLevel, event.wheel.y > 0 ? 1 : -1);
            return true;
        default: return false;
    }
}

bool WorldScene::controllableCharacter() const {
    // The character takes input only in the world with no blocking prompt, menu, death screen or
    // curtain shown and with its own character present.
    return session->connection.state() == State::InWorld && !reloginPrompt->visible && !escMenu->visible &&
           !confirmPrompt->visible && !deathScreen->visible && !curtainShown &&
           session->world.findCharacter(session->world.myCharacterId) != nullptr;
}

void WorldScene::setMovementKey(SDL_Keycode key, bool down) {
    // Callers first check movementKeyIndex, since -1 is not an index into heldKeys.
    heldKeys[static_cast<std::size_t>(movementKeyIndex(key))] = down;
    recomputeDirections();
}

void WorldScene::recomputeDirections() {
    // The order is up, down, left, right, each on when either its WASD key or its arrow is held.
    moveDirections = {heldKeys[4] || heldKeys[0], heldKeys[6] || heldKeys[1], heldKeys[5] || heldKeys[2],
                      heldKeys[7] || heldKeys[3]};
}

void WorldScene::updateKeyboardMovement() {
    const game::Character* own = session->world.myCharacter();
    // With no own character or while feared the keys change nothing.
    if (!own || session->world.isFeared()) return;
    const bool anyDirection = std::ranges::any_of(moveDirections, [](bool on) { return on; });
    // Any held direction cancels the interaction that a click set up.
    if (anyDirection) dropPendingInteraction();
    const game::KeyboardMovement::Keys keys{moveDirections[0], moveDirections[1], moveDirections[2],
                                            moveDirections[3]};
    // setKeys gets the position and whether the current walk is keyboard-driven, and its decision
    // goes to applyKeyboardOrder.
    applyKeyboardOrder(keyboardMovement.setKeys(keys, {own->x, own->y}, isKeyboardWalking()));
}

void WorldScene::clearMovementKeys() {
    heldKeys.fill(false);
    // Directions are reset and movement recomputed only when one was active, which lets a keyboard
    // walk be stopped.
    if (std::ranges::any_of(moveDirections, [](bool on) { return on; })) {
        moveDirections.fill(false);
        updateKeyboardMovement();
    }
}

void WorldScene::applyKeyboardOrder(const game::MovementDecision& order) {
    // A stop is requested before any new walk order.
    if (order.stop) session->requestStopMovement();
    if (order.order) walkTo(*order.order);
}

bool WorldScene::isKeyboardWalking() const {
    const game::Character* own = session->world.myCharacter();
    // A walk counts as keyboard-driven only by its notes tag.
    return own && own->walk && own->walk->notes == "keyboard_movement";
}

void WorldScene::trackTextFocus() {
    const ui::Widget* focused = ui->focus();
    if (focused && focused->wantsTextInput()) {
        // Keys are cleared once, when focus first enters a text field, not on every call while it
        // stays there.
        if (!textFocusActive) clearMovementKeys();
        textFocusActive = true;
    } else {
        textFocusActive = false;
    }
}

ui::Panel* WorldScene::panelAt(float x, float y) const {
    // Only floating panels count; the root's children are scanned from the back, so the last
    // matching visible child in the list wins.
    const std::array<ui::Panel*, 13> panels = floatingPanels();
    const auto& children = ui->rootWidget.children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ui::Widget* child = it->get();
        if (std::ranges::find(panels, child) == panels.end()) continue;
        if (child->visible && inside(*child, x, y)) return static_cast<ui::Panel*>(child);
    }
    return nullptr;
}

bool WorldScene::closeTopPanel() {
    // The most recently added visible panel in openPanels is closed; hidden ones are skipped.
    for (auto it = openPanels.rbegin(); it != openPanels.rend(); ++it) {
        if ((*it)->visible) {
            closePanel(static_cast<ui::Panel*>(*it));
            return true;
        }
    }
    return false;
}

void WorldScene::updateCursor() {
    // A pressed widget takes precedence over the hovered one.
    const ui::Widget* widget = ui->pressed() ? ui->pressed() : ui->hover();
    int kind = 0;
    // Kind 1 is the crosshair for an armed ability, kind 2 the resize cursor over a resize handle,
    // and 0 the default.
    if (abilityArmed() && controllableCharacter()) {
        kind = 1;
    } else if (dynamic_cast<const ui::ResizeHandle*>(widget) != nullptr) {
        kind = 2;
    }
    // The cursor is set only when the kind changes.
    if (kind == cursorKind) return;
    cursorKind = kind;
    // With neither custom cursor present nothing is set, though cursorKind is still updated.
    if (!crosshairCursor && !resizeCursor) return;
    SDL_Cursor* cursor = kind == 1 ? crosshairCursor : kind == 2 ? resizeCursor : nullptr;
    // A missing cursor falls back to SDL's default cursor.
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
}

}  // namespace talmire::app
