#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace hollisk {

// Tells assistive technology that a button shows or hides something: its target is read as a
// button that can expand, expanded or collapsed, with its text as its name, and pressing it is
// its action. Qt Quick's own accessibility (6.4) has no way to say "expanded".
//     AccessibleExpansion { target: header; expanded: disclosure.expanded }
class AccessibleExpansion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

  public:
    explicit AccessibleExpansion(QObject* parent = nullptr);
    ~AccessibleExpansion() override;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);

  signals:
    void targetChanged();
    void expandedChanged();

  private:
    QPointer<QQuickItem> target_;
    QObject* listed_ = nullptr; // the key it is listed under, kept past the target's end
    bool expanded_ = false;
};

} // namespace hollisk
