#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "ui/Painter.h"
#include "ui/Theme.h"
#include "ui/Widget.h"

namespace talmire::render {
class Renderer;
}

namespace talmire::ui {

// The event and drawing root of one scene's widget tree. It lays the tree out,
// routes SDL events to widgets (focus, hover, pointer capture, modal widgets) and
// draws the tree into the "ui" layer of a draw list.
//
// Mouse coordinates of every event, the wheel's mouseX/mouseY included, must already
// be in logical units when they reach handleEvent.
//
// A widget removed while the root is calling into the tree (an event, a focus change) is taken
// out of the tree at once but destroyed only when that call returns, so a callback may remove
// its own widget or an ancestor of it.
class UiRoot {
public:
    Theme theme;
    // Parent of the scene's top-level widgets; its rect is the screen.
    Widget rootWidget;
    // Text input is started and stopped through SDL while a window is set.
    SDL_Window* window = nullptr;
    bool textInputActive = false;
    float pointerX = -1;
    float pointerY = -1;
    bool pointerSeen = false;

    explicit UiRoot(const Theme& theme);
    UiRoot(const UiRoot&) = delete;
    UiRoot& operator=(const UiRoot&) = delete;
    ~UiRoot();

    // Sets the screen rectangle to {0, 0, w, h} and lays the tree out.
    void setSize(float w, float h);
    void layout();
    // True when the UI consumed the event; the scene treats the world only otherwise.
    bool handleEvent(const SDL_Event& event);
    void render(render::Renderer& renderer);
    // Fills the list with the tree's quads in a "ui" layer, as render submits them.
    void drawInto(render::DrawList& list);

    // Keyboard focus.
    Widget* focus() const { return focusWidget; }
    // The widget under the pointer.
    Widget* hover() const { return hoverWidget; }
    // Took the left press; captures the pointer until the release.
    Widget* pressed() const { return pressedWidget; }

    void setFocus(Widget* w);
    // Takes the widget and its subtree out of the tree, clearing focus, hover and pressed in
    // it; destroyed at once, or when the root's current call into the tree returns. False (and
    // nothing done) for null, the root widget, or a widget not in this root's tree.
    bool remove(Widget* w);
    Widget* activeModal() const;
    Widget* widgetAt(float x, float y) const;
    std::vector<Widget*> focusables() const;
    bool capturesPointer(float x, float y) const;
    bool capturesKeyboard() const;
    // Follows widgets that move under a still pointer; the world scene calls it every update.
    void updateHover();
    // Moves a top-level widget to the index of another; the ones between shift towards
    // the child's old place. False when either is not a direct child of rootWidget.
    bool moveChildTo(Widget* child, Widget* target);

    // Called by a widget's destructor: clears focus, hover and pressed when they lie in
    // the subtree, so that the root never points at a destroyed widget.
    void forgetSubtree(const Widget* top);

private:
    // Marks a call into the tree; the outermost one destroys the widgets removed meanwhile.
    class Dispatch {
    public:
        explicit Dispatch(UiRoot& root);
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        UiRoot& root;
    };

    bool handleEventInTree(const SDL_Event& event);
    bool removedDuringDispatch(const Widget* w) const;
    void layoutChildren(Widget& parent);
    void dropFocusOutside(const Widget* keep);
    void setTextInput(bool on);
    // The modal widget on top, once focus and a press outside it are dropped; null for none.
    Widget* settleModal();
    // The pressed widget lets go without a click.
    void cancelPress();
    bool handleMouseMotion(const SDL_MouseMotionEvent& motion, const Widget* modal);
    bool handleMouseDown(const SDL_MouseButtonEvent& button, const Widget* modal);
    bool handleMouseUp(const SDL_MouseButtonEvent& button, const Widget* modal);
    bool handleKeyDown(const SDL_KeyboardEvent& key);
    bool handleWheel(const SDL_MouseWheelEvent& wheel, const Widget* modal);
    Widget* widgetAt(float x, float y, const Widget* modal) const;
    bool focusWantsShownTextInput() const;

    Widget* focusWidget = nullptr;
    Widget* hoverWidget = nullptr;
    Widget* pressedWidget = nullptr;
    int dispatchDepth = 0;
    std::vector<std::unique_ptr<Widget>> removedWidgets;  // kept alive until the dispatch returns

    // Reused every frame so that rendering does not allocate once warmed up.
    render::DrawList m_list;
    Painter m_painter;
};

}  // namespace talmire::ui
