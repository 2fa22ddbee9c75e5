#pragma once

#include <QWidget>

namespace tollvane {

// Says a short phrase to a screen reader without showing anything: an empty widget whose
// accessible role is a notification, announced as appearing afresh with each phrase. Screen
// readers speak a notification when it appears; they drop name changes of what is already there.
class Announcer final : public QWidget {
    Q_OBJECT
  public:
    explicit Announcer(QWidget* parent);

    // Nothing for an empty phrase.
    void Say(const QString& phrase);
    const QString& LastPhrase() const { return last_; }
    int PhrasesSaid() const { return said_; }

  private:
    QString last_;
    int said_ = 0;
};

}  // namespace tollvane
