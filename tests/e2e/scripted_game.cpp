// tollvane_scripted_game: the game as the program starts it (splash, board, the real windows and
// sound), from the folder E2E_RUNTIME_DIR names (the built program's), except that every deal is
// the same known one, so that an end-to-end test knows what a key will play. The deal: columns
// bottom to top 1: 2 3 4 5 6, 2: 7 8 9 10 J, 3: Q K 2 3 4, 4: 5 6 7 8 9, 5: 10 J Q K 2, 6: 3 4 5 6
// 7, 7: 8 9 10 J Q, Spades first; the pile starts on the Ace of Spades and the stock's next cards
// are the Aces of Diamonds and Clubs. It writes each key press its windows receive to the
// standard error ("key press 1000023" for Alt), so that a test can wait until a key the screen
// reader held has come back to the game.

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>

#include "board/frm_board.h"
#include "support/sound.h"
#include "tests/common/deals.h"
#include "windows/windows.h"

namespace {

class KeyLog final : public QObject {
  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && object->isWindowType()) {
            std::fprintf(stderr, "key press %x\n",
                         static_cast<unsigned>(static_cast<const QKeyEvent*>(event)->key()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* runtime = std::getenv("E2E_RUNTIME_DIR");
    if (runtime == nullptr) {
        std::fputs("tollvane_scripted_game: E2E_RUNTIME_DIR is not set\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollvane"));
    KeyLog keyLog;
    QApplication::instance()->installEventFilter(&keyLog);

    tollvane::ServerSoundPlayer player;
    const tollvane::WindowServices services{player, runtime};
    tollvane::ScriptedRandom random(tollvane::DrawsFor(tollvane::ChainDeal(nullptr).deck));
    return tollvane::PlayFromSplash(services, random);
}
