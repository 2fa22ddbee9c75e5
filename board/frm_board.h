#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/element_table.h"
#include "board/picture_set.h"
#include "engine/game.h"
#include "windows/windows.h"

class QLabel;

namespace tollvane {
class FocusMark;
class Narrator;
}  // namespace tollvane

namespace tollvane {

class ImageElement;

// The main window: draws the game's board model and forwards the player's input to the game.
class frm_board final : public QMainWindow, private GameServices {
    Q_OBJECT
  public:
    // `services` must outlive the window.
    frm_board(const WindowServices& services, RandomSource& random, QWidget* parent = nullptr);
    ~frm_board() override;

    // The load step: fits, centres and lays out the window, reads the icon and the dealing
    // sound, and prepares the first game. Runs once, before the window is first shown.
    void Form_Load();

    const Game& game() const { return game_; }

    void mnu_deal_Click();
    void mnu_exit_Click();
    void mnu_rules_Click();
    void mnu_example_Click();
    void mnu_about_Click();

    // Brings every element in line with the game's board model; the keyboard focus leaves an
    // element that no longer takes a click for the nearest one that does.
    void SyncFromModel();

  protected:
    // The board's own keyboard play (board_focus.h): Tab and Shift+Tab in board order, arrows
    // by place. The keys that click (widgets/keys.h) are the elements' own.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaySoundData(std::shared_ptr<const std::string> data) override;
    void Pause(float seconds) override;
    void ShowWinWindow(const Outcome& won) override;

    void BuildElements();
    void BuildMenus();
    void SyncImage(ImageElement* element, const ImageModel& model);
    // The one way a press reaches the game, from the mouse, the keys and assistive technology.
    void Press(BoardElement element);
    // A command from the menus, unless a modal window has the program (a screen reader can
    // trigger a menu item past it).
    void MenuCommand(void (frm_board::*command)());
    std::optional<BoardElement> FocusedElement() const;
    // Before anything is hidden or disabled, so that the focus goes where play leads and not
    // where Qt would send it.
    void MoveFocusOffLostElement();
    void FocusByKey(BoardElement element, Qt::FocusReason reason);
    void UpdateFocusMark();

    const WindowServices& services_;
    Game game_;
    PictureSet pictures_;
    QWidget* surface_ = nullptr;
    // The undo store (the board model's img_undobuffer) has no widget: nothing ever shows it.
    ElementTable elements_;
    ImageElement* img_dealt_ = nullptr;
    QLabel* lbl_counter_ = nullptr;
    FocusMark* focusMark_ = nullptr;
    std::unique_ptr<Narrator> narrator_;
    bool keyboardFocus_ = false;  // a key moved the focus since the last mouse press
    bool syncing_ = false;
    std::optional<BoardModel> shown_;  // what the elements show, to repaint only what changed
};

// The game from its splash to the board's close, in the running QApplication; the exit status.
int PlayFromSplash(const WindowServices& services, RandomSource& random);

}  // namespace tollvane
