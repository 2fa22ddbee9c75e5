#include "board/announcer.h"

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
    hide();
}

void Announcer::Say(const QString& phrase) {
    if (phrase.isEmpty()) {
        return;
    }
    last_ = phrase;
    // The same phrase twice must be said twice: each showing is a new notification.
    hide();
    setAccessibleName(phrase);
    show();
}

}  // namespace tollvane
