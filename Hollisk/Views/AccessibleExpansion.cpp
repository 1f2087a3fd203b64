#include "Views/AccessibleExpansion.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QQuickWindow>
#include <QSet>

namespace hollisk {
namespace {

// The buttons that expand, and what says whether they are expanded.
QHash<QObject*, AccessibleExpansion*>& expanding() {
    static QHash<QObject*, AccessibleExpansion*> items;
    return items;
}

class ExpandingButton : public QAccessibleObject, public QAccessibleActionInterface {
  public:
    ExpandingButton(QQuickItem* item) : QAccessibleObject(item) {}

    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QWindow* window() const override { return item()->window(); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name ? item()->property("text").toString() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.expandable = true;
        const auto* expansion = expanding().value(item());
        state.expanded = expansion && expansion->expanded();
        state.collapsed = !state.expanded;
        state.focusable = item()->activeFocusOnTab();
        state.focused = item()->hasActiveFocus();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible();
        return state;
    }
    QRect rect() const override {
        if (!item()->window()) return {};
        const QRectF scene =
            item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return QRect(item()->window()->mapToGlobal(scene.topLeft().toPoint()),
                     scene.size().toSize());
    }
    // The nearest ancestor Qt Quick lists its accessible children under (one with accessible
    // properties of its own), else the window.
    QAccessibleInterface* parent() const override {
        for (QQuickItem* up = item()->parentItem(); up; up = up->parentItem())
            for (QObject* child : up->children())
                if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
                    return QAccessible::queryAccessibleInterface(up);
        return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && item()->isEnabled())
            QMetaObject::invokeMethod(item(), "clicked");
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The targets that have their interface: Qt 6.4 tells the observers on every activation, not
// only on a change (AppKit activates on each query), and a second interface would both leak and
// take the item's id from the first.
QSet<QObject*>& registered() {
    static QSet<QObject*> items;
    return items;
}

// Registered as the target's interface, so it is the one assistive technology gets instead of
// Qt Quick's (whose factory answers for every item and is asked first); the cache deletes it
// with the target. Only while accessibility is active: until then nobody asks.
void registerFor(QQuickItem* item) {
    if (registered().contains(item)) return;
    registered().insert(item);
    QAccessible::registerAccessibleInterface(new ExpandingButton(item));
}

struct Activation : QAccessible::ActivationObserver {
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        for (QObject* item : expanding().keys())
            registerFor(static_cast<QQuickItem*>(item));
    }
};

} // namespace

AccessibleExpansion::AccessibleExpansion(QObject* parent) : QObject(parent) {
    static Activation activation;
    static const bool observing = (QAccessible::installActivationObserver(&activation), true);
    Q_UNUSED(observing);
}

AccessibleExpansion::~AccessibleExpansion() {
    if (listed_) expanding().remove(listed_);
}

void AccessibleExpansion::setTarget(QQuickItem* target) {
    if (target == target_) return;
    if (listed_) expanding().remove(listed_);
    target_ = target;
    listed_ = target;
    if (target_) {
        expanding().insert(target_, this);
        // Gone from the list as soon as the target goes, before this object does.
        connect(target_, &QObject::destroyed, this, [this] {
            expanding().remove(listed_);
            registered().remove(listed_);
            listed_ = nullptr;
        });
        if (QAccessible::isActive()) registerFor(target_);
    }
    emit targetChanged();
}

void AccessibleExpansion::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    if (target_ && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(target_, changed);
        QAccessible::updateAccessibility(&event);
    }
    emit expandedChanged();
}

} // namespace hollisk
