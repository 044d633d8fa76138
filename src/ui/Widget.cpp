#include "ui/Widget.h"

#include "ui/UiRoot.h"

namespace talmire::ui {

Widget::~Widget() {
    // The root's pointers must never outlive what they point at; children are still
    // alive here (members are destroyed after this body), so the whole subtree is found.
    if (root != nullptr) root->forgetSubtree(this);
}

Size Widget::preferredSize(const Theme&) const { return Size{0, 0}; }
bool Widget::onKeyDown(const SDL_KeyboardEvent&) { return false; }
void Widget::onTextInput(std::string_view) {}
void Widget::onPointerDown(float, float, int) {}
void Widget::onPointerMove(float, float) {}
void Widget::onPointerUp(float, float) {}
bool Widget::onWheel(float) { return false; }
void Widget::onFocusChanged(bool) {}
void Widget::draw(Painter&, const Theme&) const {}

Widget* Widget::addChild(std::unique_ptr<Widget> child) {
    if (!child) return nullptr;
    child->parentWidget = this;
    child->setRoot(root);
    children.push_back(std::move(child));
    return children.back().get();
}

void Widget::setRoot(UiRoot* newRoot) {
    root = newRoot;
    for (auto& child : children) child->setRoot(newRoot);
}

bool Widget::hasFocus() const { return root != nullptr && root->focus() == this; }

bool Widget::contains(const Widget* w) const {
    for (; w != nullptr; w = w->parentWidget)
        if (w == this) return true;
    return false;
}

bool Widget::isShown() const {
    for (const Widget* w = this; w != nullptr; w = w->parentWidget)
        if (!w->visible) return false;
    return true;
}

}  // namespace talmire::ui
