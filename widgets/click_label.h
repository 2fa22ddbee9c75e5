#pragma once

#include <QAccessible>
#include <QLabel>
#include <functional>

#include "widgets/keys.h"

namespace tollvane {

// Whether a modal window other than `widget`'s own (or one it opened) has the program: input
// meant for `widget` must then not reach it, whichever way it came.
bool BlockedByModalWindow(const QWidget* widget);

// A label that acts as a button: a left press and release both over it is a click; a press
// that is released elsewhere is not. Assistive technology sees it as a button (or a link) whose
// press action is a click.
class ClickLabel : public QLabel {
  public:
    explicit ClickLabel(QWidget* parent = nullptr);
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

    std::function<void()> onClick;

    // A click asked for by assistive technology: it runs once the request has returned, since
    // it may open a modal window and the caller must get its answer first; a hidden or disabled
    // label, or one that a modal window blocks, does nothing.
    void Press();
    QAccessible::Role accessibleRole = QAccessible::Button;
    // Whether Space and Enter click it as KeyClick says while it has the focus; off where the
    // window handles the keys itself.
    bool clickByKeys = false;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    bool pressed_ = false;
    KeyClick keyClick_;
};

}  // namespace tollvane
