/*
 * Lays out, routes events through and draws one widget tree. Tree order (a widget before its
 * children) is the draw order, and searched from the end it is the hit-test order, so the last
 * match is the topmost widget. handleEvent opens a Dispatch, lays the tree out, drops focus from
 * hidden widgets and settles any modal widget, then hands the event to a per-type handler. Any
 * call into widgets may remove widgets, which are parked in removedWidgets until the outermost
 * Dispatch ends. Focus, hover and pressed are raw pointers kept valid through forgetSubtree.
 * render reuses one draw list and painter every frame.
 */
#include "ui/UiRoot.h"

#include <algorithm>
#include <cstring>

#include "render/Renderer.h"
#include "ui/Font.h"

namespace talmire::ui {
namespace {

// Either shift key held makes Tab step backwards.
constexpr Uint16 kShiftBits = 0x0001 | 0x0002;

// Depth-first, a widget before its children, hidden subtrees skipped; returns the
// last widget of that order that matches, searching backwards so it can stop early.
template <class Match>
Widget* lastInTreeOrder(const Widget& w, const Match& match) {
    if (!w.visible) return nullptr;
    // Children are tried last-first and the widget itself after them, which is tree order
    // reversed, so the first hit found is the last in tree order, the one drawn on top; a hidden
    // widget hides its whole subtree.
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it)
        if (Widget* found = lastInTreeOrder(**it, match)) return found;
    return match(w) ? const_cast<Widget*>(&w) : nullptr;
}

void collectFocusables(const Widget& w, std::vector<Widget*>& out) {
    // Tree order with hidden subtrees skipped is the Tab order.
    if (!w.visible) return;
    if (w.focusable()) out.push_back(const_cast<Widget*>(&w));
    for (const auto& child : w.children) collectFocusables(*child, out);
}

void drawTree(const Widget& w, Painter& painter, const Theme& theme, float parentOpacity) {
    if (!w.visible) return;
    // Opacity multiplies down the tree: a 0.5 widget under a 0.5 parent draws at 0.25; the
    // painter's opacity is set again before each widget draws because children overwrite it.
    const float opacity = parentOpacity * w.opacity;
    painter.opacity = opacity;
    w.draw(painter, theme);
    for (const auto& child : w.children) drawTree(*child, painter, theme, opacity);
}

}  // namespace

// m_list is declared before m_painter, so the list exists when the painter is built on it.
UiRoot::UiRoot(const Theme& t) : theme(t), m_painter(m_list) {
    rootWidget.root = this;
    // Widgets alternate between the font atlas, their art and their icons in tree order.
    m_list.setMergeBatches(true);
}

UiRoot::~UiRoot() {
    // Pointers are cleared first so that forgetSubtree, run as the widgets below are destroyed,
    // has nothing left to clear.
    if (textInputActive && window != nullptr) SDL_StopTextInput();
    textInputActive = false;
    focusWidget = hoverWidget = pressedWidget = nullptr;
    // Destroy the tree while every member it may touch is still alive.
    removedWidgets.clear();
    rootWidget.children.clear();
    rootWidget.root = nullptr;
}

void UiRoot::setSize(float w, float h) {
    rootWidget.rect = Rect{0, 0, w, h};
    layout();
}

void UiRoot::layout() { layoutChildren(rootWidget); }

// Parents are placed before their children, so each child is placed inside its parent's fresh
// rect; hidden widgets are laid out too.
void UiRoot::layoutChildren(Widget& parent) {
    const Rect& p = parent.rect;
    for (auto& childPtr : parent.children) {
        Widget& child = *childPtr;
        float w = child.offset.w;
        float h = child.offset.h;
        // A zero width or height asks the widget's preferred size for that side only.
        if (w == 0 || h == 0) {
            const Size preferred = child.preferredSize(theme);
            if (w == 0) w = preferred.w;
            if (h == 0) h = preferred.h;
        }
        // Anchors 0 to 8 form a 3x3 grid: the column is anchor % 3 (left, centre, right) and the
        // row anchor / 3 (top, middle, bottom); any other value counts as 0. A 200-wide child with
        // anchor 4 in an 800-wide parent lands 300 right of its offset.
        const int anchor = (child.anchor >= 0 && child.anchor <= 8) ? child.anchor : 0;
        float x = p.x + child.offset.x;
        if (anchor % 3 == 1) x += (p.w - w) / 2;
        if (anchor % 3 == 2) x += p.w - w;
        float y = p.y + child.offset.y;
        if (anchor / 3 == 1) y += (p.h - h) / 2;
        if (anchor / 3 == 2) y += p.h - h;
        child.rect = Rect{x, y, w, h};
        layoutChildren(child);
    }
}

// With several modal widgets open, the one drawn on top wins.
Widget* UiRoot::activeModal() const {
    return lastInTreeOrder(rootWidget, [](const Widget& w) { return w.isModal(); });
}

Widget* UiRoot::widgetAt(float x, float y) const { return widgetAt(x, y, activeModal()); }

Widget* UiRoot::widgetAt(float x, float y, const Widget* modal) const {
    // With a modal open only its subtree can be hit.
    const Widget& start = modal != nullptr ? *modal : rootWidget;
    return lastInTreeOrder(start, [x, y](const Widget& w) {
        // Edges are half-open: x equal to rect.x + rect.w lies outside.
        return w.hitTestable() && w.rect.x <= x && x < w.rect.x + w.rect.w && w.rect.y <= y && y < w.rect.y + w.rect.h;
    });
}

std::vector<Widget*> UiRoot::focusables() const {
    std::vector<Widget*> out;
    const Widget* modal = activeModal();
    collectFocusables(modal != nullptr ? *modal : rootWidget, out);
    return out;
}

// An open modal takes every pointer event, hit or not.
bool UiRoot::capturesPointer(float x, float y) const { return activeModal() != nullptr || widgetAt(x, y) != nullptr; }

bool UiRoot::focusWantsShownTextInput() const {
    return focusWidget != nullptr && focusWidget->wantsTextInput() && focusWidget->isShown();
}

bool UiRoot::capturesKeyboard() const { return focusWantsShownTextInput() || activeModal() != nullptr; }

void UiRoot::updateHover() {
    if (!pointerSeen) return;
    // Lays out first so widgets moved since the last event are hit where they now are.
    layout();
    hoverWidget = widgetAt(pointerX, pointerY);
}

void UiRoot::setTextInput(bool on) {
    // Repeated requests return at once, so SDL is called only on a change.
    if (on == textInputActive) return;
    textInputActive = on;
    if (window == nullptr) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void UiRoot::setFocus(Widget* w) {
    if (w == focusWidget) return;
    // A widget removed during this dispatch must not take focus; it counts as null.
    if (w != nullptr && removedDuringDispatch(w)) w = nullptr;
    if (w == focusWidget) return;
    // Callbacks below may remove widgets; the Dispatch keeps them alive until it ends.
    Dispatch dispatch(*this);
    Widget* old = focusWidget;
    // Focus moves before the callbacks so both of them see the new focus.
    focusWidget = w;
    if (old != nullptr) old->onFocusChanged(false);
    // The old focus's callback may have removed the new one or moved the focus itself.
    if (focusWidget != w) return;
    if (w != nullptr) w->onFocusChanged(true);
    if (focusWidget != w) return;
    // Text input follows the widget that kept the focus through both callbacks.
    setTextInput(w != nullptr && w->wantsTextInput());
}

UiRoot::Dispatch::Dispatch(UiRoot& root) : root(root) { ++root.dispatchDepth; }

UiRoot::Dispatch::~Dispatch() {
    if (--root.dispatchDepth > 0) return;
    // The parked widgets are moved out first so that their destructors, which call forgetSubtree,
    // never run while the member vector itself is being destroyed; clear leaves the moved-from
    // vector empty.
    std::vector<std::unique_ptr<Widget>> removed = std::move(root.removedWidgets);
    root.removedWidgets.clear();
}

bool UiRoot::remove(Widget* w) {
    // The root widget and parentless widgets cannot be removed; checking w->root refuses widgets
    // of another root's tree.
    if (w == nullptr || w == &rootWidget || w->root != this || w->parent() == nullptr) return false;
    auto& siblings = w->parent()->children;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [w](const auto& p) { return p.get() == w; });
    if (at == siblings.end()) return false;
    // Focus, hover and pressed are cleared before the widget leaves the tree.
    forgetSubtree(w);
    std::unique_ptr<Widget> taken = std::move(*at);
    siblings.erase(at);
    // Outside a dispatch, taken goes out of scope here and the subtree is destroyed at once.
    if (dispatchDepth > 0) removedWidgets.push_back(std::move(taken));
    return true;
}

bool UiRoot::removedDuringDispatch(const Widget* w) const {
    // Walks up through the ancestors, since a widget whose ancestor was removed went with it.
    for (; w != nullptr; w = w->parent())
        for (const auto& removed : removedWidgets)
            if (removed.get() == w) return true;
    return false;
}

void UiRoot::forgetSubtree(const Widget* top) {
    if (top->contains(hoverWidget)) hoverWidget = nullptr;
    if (top->contains(pressedWidget)) pressedWidget = nullptr;
    if (top->contains(focusWidget)) {
        // No focus-change call: the widget is being destroyed.
        focusWidget = nullptr;
        // Text input stops at once, since the widget that wanted it is going away.
        setTextInput(false);
    }
}

bool UiRoot::moveChildTo(Widget* child, Widget* target) {
    if (child == nullptr || target == nullptr || child == target) return false;
    if (child->parent() != &rootWidget || target->parent() != &rootWidget) return false;
    auto& list = rootWidget.children;
    auto find = [&list](const Widget* w) {
        return std::find_if(list.begin(), list.end(), [w](const auto& p) { return p.get() == w; });
    };
    const auto from = find(child);
    const auto to = find(target);
    if (from == list.end() || to == list.end()) return false;
    // In [A, B, C, D], moving A to C gives [B, C, A, D] and moving D to B gives [A, D, B, C];
    // later children draw above and are hit first.
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    return true;
}

void UiRoot::dropFocusOutside(const Widget* keep) {
    // keep must not be null.
    if (focusWidget != nullptr && !keep->contains(focusWidget)) setFocus(nullptr);
}

bool UiRoot::handleEvent(const SDL_Event& event) {
    Dispatch dispatch(*this);
    return handleEventInTree(event);
}

bool UiRoot::handleEventInTree(const SDL_Event& event) {
    // Layout first so hit tests use rects matching the current state.
    layout();
    // A focused widget that was hidden loses focus before any key reaches it.
    if (focusWidget != nullptr && !focusWidget->isShown()) setFocus(nullptr);
    Widget* modal = settleModal();
    const bool modalOpen = modal != nullptr;

    switch (event.type) {
        case SDL_MOUSEMOTION:
            return handleMouseMotion(event.motion, modal);
        case SDL_MOUSEBUTTONDOWN:
            return handleMouseDown(event.button, modal);
        case SDL_MOUSEBUTTONUP:
            return handleMouseUp(event.button, modal);
        case SDL_MOUSEWHEEL:
            // With a modal open, wheel, key and text events count as consumed even when no widget
            // takes them.
            return handleWheel(event.wheel, modal) || modalOpen;
        case SDL_KEYDOWN:
            return handleKeyDown(event.key) || modalOpen;
        case SDL_KEYUP:
            // Key releases are swallowed while a shown text field has focus, matching the key
            // presses it took.
            return focusWantsShownTextInput() || modalOpen;
        case SDL_TEXTINPUT:
            if (focusWidget != nullptr && focusWidget->wantsTextInput()) {
                // The event's buffer is fixed-size; never read past it.
                const char* text = event.text.text;
                focusWidget->onTextInput(std::string_view(text, ::strnlen(text, sizeof event.text.text)));
                return true;
            }
            return modalOpen;
        case SDL_WINDOWEVENT:
            // Losing window focus may mean the release never arrives, so the press is cancelled
            // instead.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pressedWidget != nullptr) cancelPress();
            return false;
        default:
            return false;
    }
}

Widget* UiRoot::settleModal() {
    Widget* modal = activeModal();
    if (modal != nullptr) {
        dropFocusOutside(modal);
        // A press that began outside a newly opened modal is cancelled so no click lands behind
        // it.
        if (pressedWidget != nullptr && !modal->contains(pressedWidget)) cancelPress();
        // A callback may have closed the modal widget.
        modal = activeModal();
    }
    return modal;
}

void UiRoot::cancelPress() {
    // Cleared before the call so the callback sees no press; callers make sure pressedWidget is
    // set.
    Widget* released = pressedWidget;
    pressedWidget = nullptr;
    released->onPointerCancel(pointerX, pointerY);
}

bool UiRoot::handleMouseMotion(const SDL_MouseMotionEvent& motion, const Widget* modal) {
    const float x = static_cast<float>(motion.x);
    const float y = static_cast<float>(motion.y);
    pointerX = x;
    pointerY = y;
    pointerSeen = true;
    hoverWidget = widgetAt(x, y, modal);
    // A pressed widget gets every move, even outside its rect, until the release.
    if (pressedWidget != nullptr) {
        pressedWidget->onPointerMove(x, y);
        return true;
    }
    return hoverWidget != nullptr || modal != nullptr;
}

bool UiRoot::handleMouseDown(const SDL_MouseButtonEvent& button, const Widget* modal) {
    const bool modalOpen = modal != nullptr;
    const float x = static_cast<float>(button.x);
    const float y = static_cast<float>(button.y);
    Widget* target = widgetAt(x, y, modal);
    // Other buttons reach no widget; they only report whether the UI is under the pointer.
    if (button.button != SDL_BUTTON_LEFT) return target != nullptr || modalOpen;
    // Clicking a focusable widget focuses it; clicking anything else clears focus, except with a
    // modal open, where focus stays.
    if (target != nullptr && target->focusable())
        setFocus(target);
    else if (!modalOpen)
        setFocus(nullptr);
    // A focus change may have removed the target.
    if (target != nullptr && removedDuringDispatch(target)) return true;
    // Set before onPointerDown so the widget already holds the capture when it reacts; a miss
    // clears any earlier press.
    pressedWidget = target;
    if (target == nullptr) return modalOpen;
    target->onPointerDown(x, y, button.clicks);
    return true;
}

bool UiRoot::handleMouseUp(const SDL_MouseButtonEvent& button, const Widget* modal) {
    const float x = static_cast<float>(button.x);
    const float y = static_cast<float>(button.y);
    Widget* target = widgetAt(x, y, modal);
    if (button.button == SDL_BUTTON_LEFT && pressedWidget != nullptr) {
        Widget* released = pressedWidget;
        // Cleared before onPointerUp, so the widget no longer holds the capture during its
        // callback.
        pressedWidget = nullptr;
        released->onPointerUp(x, y);
        // A click needs the release over the widget that took the press, and that widget still in
        // the tree after onPointerUp.
        if (released == target && !removedDuringDispatch(released)) released->onClick();
        return true;
    }
    return target != nullptr || modal != nullptr;
}

bool UiRoot::handleWheel(const SDL_MouseWheelEvent& wheel, const Widget* modal) {
    Widget* start = widgetAt(static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY), modal);
    // The wheel bubbles from the hit widget up through its ancestors until one takes it; the
    // result only says whether a widget was under the pointer.
    for (Widget* w = start; w != nullptr; w = w->parent())
        if (w->onWheel(wheel.preciseY)) break;
    return start != nullptr;
}

bool UiRoot::handleKeyDown(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_TAB) {
        const std::vector<Widget*> order = focusables();
        if (!order.empty()) {
            // Tab cycles with wrap-around: with 3 focusables and focus on the first, Shift+Tab
            // picks (0 + 3 - 1) % 3 = 2, the last. Focus outside the list (none, or outside a
            // modal) starts at the first, or at the last going backwards.
            const bool backwards = (key.keysym.mod & kShiftBits) != 0;
            const auto at = std::find(order.begin(), order.end(), focusWidget);
            const std::size_t n = order.size();
            Widget* next;
            if (at == order.end()) {
                next = backwards ? order.back() : order.front();
            } else {
                const std::size_t i = static_cast<std::size_t>(at - order.begin());
                next = order[backwards ? (i + n - 1) % n : (i + 1) % n];
            }
            setFocus(next);
            return true;
        }
    }
    // Other keys, and Tab with nothing focusable, go to the focus and then its ancestors until one
    // takes the key.
    for (Widget* w = focusWidget; w != nullptr; w = w->parent())
        if (w->onKeyDown(key)) return true;
    // An untaken key still counts as consumed while a shown text field has focus.
    return focusWantsShownTextInput();
}

void UiRoot::drawInto(render::DrawList& list) {
    layout();
    // The layer is begun even when the tree is hidden, so the list always holds a ui layer.
    list.beginLayer(0, "ui");
    if (!rootWidget.visible) return;
    // The root's own list reuses the kept painter; any other list gets a painter of its own for
    // this call.
    if (&list == &m_list) {
        m_painter.fillThrough(theme.font);
        drawTree(rootWidget, m_painter, theme, 1.0f);
    } else {
        Painter painter(list);
        painter.fillThrough(theme.font);
        drawTree(rootWidget, painter, theme, 1.0f);
    }
}

void UiRoot::render(render::Renderer& renderer) {
    // The kept list is cleared, refilled and built at the root's size each frame before it is
    // submitted.
    m_list.clear();
    drawInto(m_list);
    m_list.build(rootWidget.rect.w, rootWidget.rect.h);
    renderer.submit(m_list);
}

}  // namespace talmire::ui
