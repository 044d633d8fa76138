#pragma once

#include <SDL.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Geometry.h"

namespace talmire::ui {

class Painter;
class UiRoot;
struct Theme;

// A node of the UI tree. A widget owns its children; destroying it destroys the
// subtree and clears the subtree from its root's focus, hover and pressed pointers.
// Screens build and position widgets by setting the public members directly; the parent link
// is the tree's own. A widget is taken out of a tree with UiRoot::remove, never by destroying
// it (or an ancestor) inside one of its own callbacks.
class Widget {
public:
    // Cell of the parent's 3 by 3 grid: 0 top-left .. 8 bottom-right; other values act as 0.
    int anchor = 0;
    // x, y are added to the anchored position; w, h are the size, 0 taking the preferred size.
    Rect offset{0, 0, 0, 0};
    // Absolute rectangle, written by the root's layout.
    Rect rect{0, 0, 0, 0};
    // A hidden widget hides its subtree from drawing, hit tests, focus and modality.
    bool visible = true;
    // Multiplied down the tree when drawing.
    float opacity = 1.0f;
    UiRoot* root = nullptr;
    // Drawing order: later children draw on top.
    std::vector<std::unique_ptr<Widget>> children;

    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();

    virtual bool focusable() const { return false; }
    virtual bool wantsTextInput() const { return false; }
    virtual bool hitTestable() const { return false; }
    virtual bool isModal() const { return false; }
    virtual Size preferredSize(const Theme& theme) const;
    virtual bool onKeyDown(const SDL_KeyboardEvent& key);
    virtual void onTextInput(std::string_view utf8);
    virtual void onClick() {}
    virtual void onPointerDown(float x, float y, int clicks);
    virtual void onPointerMove(float x, float y);
    virtual void onPointerUp(float x, float y);
    // A press ended without a release (window focus lost, a modal opened); by default a release.
    virtual void onPointerCancel(float x, float y) { onPointerUp(x, y); }
    virtual bool onWheel(float dy);
    virtual void onFocusChanged(bool focused);
    virtual void draw(Painter& painter, const Theme& theme) const;

    // Constructs a T with the arguments, adopts it as the last child and returns it.
    template <class T, class... Args>
    T* add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = child.get();
        addChild(std::move(child));
        return raw;
    }

    Widget* addChild(std::unique_ptr<Widget> child);
    // Set when adopted; null for a root widget or one not adopted yet.
    Widget* parent() const { return parentWidget; }
    // Sets root on this widget and its whole subtree.
    void setRoot(UiRoot* newRoot);
    bool hasFocus() const;
    // True when w is this widget or lies below it.
    bool contains(const Widget* w) const;
    // True when this widget and every ancestor are visible.
    bool isShown() const;

private:
    Widget* parentWidget = nullptr;
};

// Sets a widget's anchor and offset rectangle and hands it back, so a widget can be placed as it
// is adopted.
template <class T>
T* place(T* widget, int anchor, float x, float y, float w, float h) {
    widget->anchor = anchor;
    widget->offset = Rect{x, y, w, h};
    return widget;
}

}  // namespace talmire::ui
