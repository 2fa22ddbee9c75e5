#include "board/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tollvane {

namespace {

QAccessibleInterface* AnnouncerAccessibleFactory(const QString&, QObject* object) {
    if (auto* announcer = qobject_cast<Announcer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("announcer"));
    // No size, no paint, no input: a mouse player never meets it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();  // until the first phrase: an empty notification would be said
}

void Announcer::Say(const QString& phrase) {
    if (phrase.isEmpty()) {
        return;
    }
    last_ = phrase;
    ++said_;
    setAccessibleName(phrase);
    if (isHidden()) {
        show();
        return;
    }
    // Screen readers speak a notification as it appears. The widget itself stays shown: hiding
    // and showing it again for every phrase costs memory that is never given back.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace tollvane
