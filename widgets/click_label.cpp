/*
 * Makes a QLabel act as a button for mouse, keyboard and assistive technology. A left press arms
 * the label, and a left release inside it calls onClick. With clickByKeys on, key presses and
 * releases go through KeyClick. The first label built installs an accessibility factory, whose
 * interfaces report accessibleRole, fall back to the label's text for the name, and route the
 * press action to Press. Press defers the click to the event loop.
 */
#include "widgets/click_label.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "widgets/keys.h"

namespace tollvane {

namespace {

class ClickLabelAccessible final : public QAccessibleWidget {
  public:
    explicit ClickLabelAccessible(ClickLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override {
        return static_cast<const ClickLabel*>(widget())->accessibleRole;
    }

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const ClickLabel*>(widget());
        // With no accessible name set, the visible text serves as the name.
        if (t == QAccessible::Name && label->accessibleName().isEmpty()) {
            return label->text();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        // The press action is listed first, ahead of the widget's own actions.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        static_cast<ClickLabel*>(widget())->Press();
    }
};

// ClickLabel has no meta-object of its own, so it is asked for under QLabel's name; classes
// derived from it with their own meta-object keep their own interfaces.
QAccessibleInterface* ClickLabelAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel")) {
        return nullptr;
    }
    // Objects reported as QLabel that are not ClickLabels get no interface here, so Qt falls back
    // to its own.
    auto* label = dynamic_cast<ClickLabel*>(object);
    return label != nullptr ? new ClickLabelAccessible(label) : nullptr;
}

void InstallAccessibleFactory() {
    // A function-local static initializes once, so the factory is installed once however many
    // labels are built.
    static const bool installed = [] {
        QAccessible::installFactory(ClickLabelAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

bool BlockedByModalWindow(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    // No modal window, or a modal that is the widget's own window, does not block.
    return modal != nullptr && modal != widget->window();
}

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    InstallAccessibleFactory();
}

// The text is set once the label is whole: setting it announces the change, and the interface
// made for that announcement is kept for the label's life.
ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    InstallAccessibleFactory();
    setText(text);
}

void ClickLabel::Press() {
    // The checks run when the deferred call fires, not when the request came, so a label hidden or
    // blocked in between does nothing.
    QTimer::singleShot(0, this, [this] {
        if (isEnabled() && isVisible() && !BlockedByModalWindow(this) && onClick) {
            onClick();
        }
    });
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    // Every press is accepted so it does not reach the parent; only the left button arms.
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    // A release outside the label clears pressed_ without clicking.
    if (rect().contains(event->position().toPoint()) && onClick) {
        onClick();
    }
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    // Every key press goes to KeyClick, so a non-click key disarms a pending click.
    if (clickByKeys) {
        keyClick_.Press(*event, this);
    }
    if (!clickByKeys || !IsClickKey(event->key())) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ClickLabel::keyReleaseEvent(QKeyEvent* event) {
    if (!clickByKeys || !IsClickKey(event->key())) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    if (keyClick_.Release(*event, this) && onClick) {
        onClick();
    }
    event->accept();
}

}  // namespace tollvane
