/*
 * Shows a modal message titled kProgramTitle whose buttons click by Space or Enter only through
 * KeyClick.
 */
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "widgets/keys.h"

namespace tollvane {

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent);
    for (QAbstractButton* button : box.buttons()) {
        ClickByKeys(button);
    }
    box.exec();
}

}  // namespace tollvane
