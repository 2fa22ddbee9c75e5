/*
 * Draws board pictures and gives each ImageElement a custom accessibility interface. A factory
 * installed on the first construction hands Qt an ElementAccessible for each ImageElement, and it
 * reads Pressable and Reacts on every query, so role, disabled state and press action follow the
 * element live. SetReacts changes the focus policy and tells assistive technology that the
 * disabled state has changed.
 */
#include "board/image_element.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace tollvane {

namespace {

class ElementAccessible final : public QAccessibleWidget {
  public:
    explicit ElementAccessible(ImageElement* element) : QAccessibleWidget(element) {}

    QAccessible::Role role() const override {
        // An element with no click handler reads as text, whatever its reaction.
        return Element()->Pressable() ? QAccessible::Button : QAccessible::StaticText;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Only the accessible state is disabled; the widget stays enabled.
        if (Element()->Pressable() && !Element()->Reacts()) {
            state.disabled = true;
        }
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Element()->Pressable()) {
            names.prepend(pressAction());
        }
        return names;
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction() && Element()->Pressable()) {
            // Space is reported as the press key only for elements that have a click handler.
            return {QStringLiteral("Space")};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            Element()->Press();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

  private:
    ImageElement* Element() const { return static_cast<ImageElement*>(widget()); }
};

QAccessibleInterface* ElementAccessibleFactory(const QString&, QObject* object) {
    // Any object that is not an ImageElement gets nullptr, so Qt uses its other factories.
    if (auto* element = qobject_cast<ImageElement*>(object)) {
        return new ElementAccessible(element);
    }
    return nullptr;
}

}  // namespace

ImageElement::ImageElement(const QString& name, QWidget* parent) : ClickLabel(parent) {
    // A static local runs its initializer once per process, so the factory is installed exactly
    // once however many elements are built.
    static const bool installed = [] {
        QAccessible::installFactory(ElementAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(name);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ImageElement::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    if (!picture_.isNull()) {
        // A null picture keeps the current size, so the size Form_Load set stays until a real
        // picture arrives.
        resize(picture_.deviceIndependentSize().toSize());
    }
    update();
}

void ImageElement::ClearPicture() {
    picture_ = QPixmap();
    update();
}

void ImageElement::SetReacts(bool reacts) {
    // An unchanged value returns early, so no state-change event is sent for it.
    if (reacts == reacts_) {
        return;
    }
    reacts_ = reacts;
    setFocusPolicy(reacts ? Qt::TabFocus : Qt::NoFocus);
    if (Pressable()) {
        // Only the disabled flag is marked as changed; assistive technology then asks state() for
        // the new value.
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ImageElement::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        // With WA_NoSystemBackground set, an element without a picture lets the surface show
        // through.
        return;
    }
    // Drawn the same whether it reacts or not: a covered card looks like any other.
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace tollvane
