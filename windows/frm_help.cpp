/*
 * A modal help dialog with a read-only text pane beside a panel that shows one of two views, rules
 * or about, each a text file read from the program folder. Buttons numbered 0, 5 and 4 share one
 * click handler that picks the rules view, the about view or closes the dialog. The constructor
 * builds the widgets and tab order, then Form_Load places them at fixed coordinates. The first
 * view is chosen only when the dialog is first shown, from the topic given to ShowHelpWindow.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdint>
#include <string>
#include <utility>

#include "support/file_loading.h"
#include "support/window_fitting.h"
#include "widgets/click_label.h"
#include "widgets/hand_cursor.h"
#include "widgets/keys.h"
#include "widgets/message_box.h"
#include "windows/window_common.h"
#include "windows/windows.h"

namespace tollvane {

namespace {

class FrmHelp final : public ToolDialog {
  public:
    FrmHelp(WindowServices services, std::int16_t helpTopic, QWidget* board)
        : ToolDialog(board), services_(std::move(services)), HelpTopic_(helpTopic) {
        setObjectName(QStringLiteral("frm_help"));
        setWindowTitle(QStringLiteral("Quillmark - Help"));

        txt_help_ = new QPlainTextEdit(this);
        txt_help_->setObjectName(QStringLiteral("txt_help"));
        txt_help_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txt_help_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        txt_help_->setTabChangesFocus(true);

        img_help2_ =
            MakePicture(QStringLiteral("img_help2"), QStringLiteral(":/windows/help_title.png"));
        img_help2_->setAccessibleName(QStringLiteral("Tollvane"));
        img_logo_ = MakePicture(QStringLiteral("img_logo"), QStringLiteral(":/windows/logo.png"));
        img_logo_->setAccessibleName(QStringLiteral("Quillmark"));
        // The logo belongs to the about view only, so it starts hidden.
        img_logo_->hide();

        // The link shows only the host of kMakerSite, not the whole address.
        lbl_url_ = new ClickLabel(kMakerSite.host(), this);
        lbl_url_->setObjectName(QStringLiteral("lbl_url"));
        lbl_url_->accessibleRole = QAccessible::Link;
        lbl_url_->setAlignment(Qt::AlignCenter);
        QFont linkFont(QStringLiteral("Sans Serif"));
        linkFont.setStyleHint(QFont::SansSerif);
        linkFont.setPointSizeF(8.25);
        linkFont.setBold(true);
        linkFont.setUnderline(true);
        lbl_url_->setFont(linkFont);
        QPalette linkPalette = lbl_url_->palette();
        linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        lbl_url_->setPalette(linkPalette);
        lbl_url_->onClick = [this] { lbl_url_DragDrop(); };
        // Reached with Tab after the buttons, pressed with Space or Enter; it draws no focus
        // frame, so a mouse player sees it as before.
        lbl_url_->setFocusPolicy(Qt::TabFocus);
        lbl_url_->clickByKeys = true;

        btn_help0_ = MakeButton(0, QStringLiteral("Rules"));
        btn_help5_ = MakeButton(5, QStringLiteral("About"));
        btn_help4_ = MakeButton(4, QStringLiteral("OK"));
        // Tab runs from the text to OK, About, Rules and then the link; this differs from the
        // screen order, where Rules is at the top.
        setTabOrder(txt_help_, btn_help4_);
        setTabOrder(btn_help4_, btn_help5_);
        setTabOrder(btn_help5_, btn_help0_);
        setTabOrder(btn_help0_, lbl_url_);

        // Form_Load runs now, while the view choice in Form_Activate waits for the first show.
        OnFirstShow(this, [this] { Form_Activate(); });
        Form_Load();
    }

    void DisplayHelp(const char* name) {
        const std::string text = ReadWholeFile(services_.ProgramFile(name));
        // Latin-1 turns each byte into one character, so any file content decodes without error.
        txt_help_->setPlainText(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }

  private:
    QLabel* MakePicture(const QString& name, const QString& path) {
        auto* picture = new QLabel(this);
        picture->setObjectName(name);
        picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        picture->setLineWidth(2);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The @2x twin is chosen from this dialog's device pixel ratio.
        picture->setPixmap(WindowPicture(path, this));
        return picture;
    }

    QPushButton* MakeButton(std::int16_t index, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        // The object name carries the index, for example "btn_help4" for OK.
        button->setObjectName(QStringLiteral("btn_help%1").arg(index));
        // No button is the default, not even while it has the focus: Enter presses the focused
        // button only, and does nothing in the text.
        button->setAutoDefault(false);
        button->setDefault(false);
        ClickByKeys(button);
        // The index is captured by value, so each button reports its own number to the shared
        // handler.
        connect(button, &QPushButton::clicked, this, [this, index] { btn_help_Click(index); });
        return button;
    }

    void Form_Load() {
        FitWindow(this, 440, 280, true);
        // Read-only still lets the reader select and copy.
        txt_help_->setReadOnly(true);
        txt_help_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
        img_help2_->move(308, 25);
        btn_help0_->setGeometry(300, 214, 127, 23);
        btn_help4_->setGeometry(300, 270, 127, 23);
        btn_help5_->setGeometry(300, 243, 127, 23);
        txt_help_->setGeometry(5, 8, 281, 292);
        img_logo_->move(295, 58);
        lbl_url_->setGeometry(315, 162, 93, 18);
        // Runs after the link's geometry is set, because it widens the link around that
        // rectangle's centre.
        FitLinkToItsText();
        img_help2_->resize(102, 132);
        img_logo_->resize(140, 102);
        lbl_url_->setCursor(HandCursor());
        setWindowIcon(NoIcon());
        CentreWindow(this);
    }

    // The design's width suits a narrower font than ours; the host name must still show whole.
    void FitLinkToItsText() {
        // Four pixels of slack beyond the text's advance; for example, a 100-pixel text needs 104,
        // more than the 93 set above, so the label widens by 11 and stays centred.
        const int needed = lbl_url_->fontMetrics().horizontalAdvance(lbl_url_->text()) + 4;
        if (needed > lbl_url_->width()) {
            QRect wider = lbl_url_->geometry();
            wider.setWidth(needed);
            wider.moveCenter(lbl_url_->geometry().center());
            lbl_url_->setGeometry(wider);
        }
    }

    void Form_Activate() {
        btn_help4_->setFocus();
        // Any other topic keeps the state the constructor left: the title picture and link
        // visible, the logo hidden and the text empty.
        if (HelpTopic_ == 0) {
            EnterRulesView();
        } else if (HelpTopic_ == 1) {
            EnterAboutView();
        }
    }

    // Each view sets all three widgets' visibility, so switching in either direction leaves
    // nothing from the other view.
    void EnterRulesView() {
        DisplayHelp("rules.txt");
        img_help2_->show();
        img_logo_->hide();
        lbl_url_->hide();
    }

    void EnterAboutView() {
        DisplayHelp("orvik.txt");
        img_help2_->hide();
        img_logo_->show();
        lbl_url_->show();
    }

    void btn_help_Click(std::int16_t Index) {
        // 0 is Rules, 5 is About and 4 is OK; other indexes do nothing.
        switch (Index) {
            case 0:
                EnterRulesView();
                break;
            case 5:
                EnterAboutView();
                break;
            case 4:
                // Ends exec() in ShowHelpWindow.
                accept();
                break;
            default:
                break;
        }
    }

    // The click; named after the drop onto itself that once made the click.
    void lbl_url_DragDrop() {
        // When the opener reports failure, a message box appears and the dialog stays open.
        if (!services_.openUrl(kMakerSite)) {
            ShowMessage(this, QStringLiteral("oops, unable to link you there"));
        }
    }

    const WindowServices services_;
    const std::int16_t HelpTopic_;
    QPlainTextEdit* txt_help_ = nullptr;
    QLabel* img_help2_ = nullptr;
    QLabel* img_logo_ = nullptr;
    ClickLabel* lbl_url_ = nullptr;
    QPushButton* btn_help0_ = nullptr;
    QPushButton* btn_help5_ = nullptr;
    QPushButton* btn_help4_ = nullptr;
};

}  // namespace

void ShowHelpWindow(const WindowServices& services, std::int16_t HelpTopic, QWidget* board) {
    // The dialog lives on the stack with the board as its parent and is destroyed once exec()
    // returns.
    FrmHelp window(services, HelpTopic, board);
    window.exec();
}

}  // namespace tollvane
