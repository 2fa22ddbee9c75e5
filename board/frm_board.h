#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "board/picture_set.h"
#include "engine/game.h"

class QLabel;
class QAction;

namespace tollvane {

class ImageElement;

// The main window: draws the game's board model and forwards the player's input to the game.
class frm_board final : public QMainWindow, private GameServices {
    Q_OBJECT
  public:
    // `pause` replaces the real pause of a deal when given: a long test run lets events through
    // without waiting.
    frm_board(Module1& vars, RandomSource& random, QWidget* parent = nullptr,
              std::function<void(float seconds)> pause = {});
    ~frm_board() override;

    // The load step: fits, centres and lays out the window, reads the icon and the dealing
    // sound, and prepares the first game. Runs once, before the window is first shown.
    void Form_Load();

    Game& game() { return game_; }

    void mnu_deal_Click();
    void mnu_exit_Click();
    void mnu_rules_Click();
    void mnu_example_Click();
    void mnu_about_Click();

    // Brings every element in line with the game's board model.
    void SyncFromModel();

  private:
    void PlaySoundData(const std::string& data) override;
    void Pause(float seconds) override;
    void ShowWinWindow() override;

    void BuildElements();
    void BuildMenus();
    void SyncImage(ImageElement* element, const ImageModel& model);
    void UpdateAccessibleNames();

    Module1& vars_;
    Game game_;
    PictureSet pictures_;
    QWidget* surface_ = nullptr;
    std::array<ImageElement*, kSlotCount + 1> img_row1_{};
    std::array<ImageElement*, 53> img_Card_{};
    ImageElement* img_deck_ = nullptr;
    ImageElement* img_dealt_ = nullptr;
    ImageElement* img_undobuffer_ = nullptr;
    ImageElement* img_undo_ = nullptr;
    ImageElement* img_blank_ = nullptr;
    QLabel* lbl_counter_ = nullptr;
    QLabel* lbl_splash_ = nullptr;
    std::optional<BoardModel> shown_;
    std::function<void(float seconds)>
        pause_;  // what the elements show, to repaint only what changed
};

}  // namespace tollvane
