#pragma once

#include <QString>

class QWidget;

namespace tollvane {

inline const QString kProgramTitle = QStringLiteral("Tollvane");

// A message box with an OK button only and no icon, titled with the program's title.
void ShowMessage(QWidget* parent, const QString& text);

}  // namespace tollvane
