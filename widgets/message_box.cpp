#include "widgets/message_box.h"

#include <QMessageBox>

namespace tollvane {

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kProgramTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace tollvane
