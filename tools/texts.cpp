/*
 * Produces the game's text files as Latin-1 bytes: the rules, the about text and a credits
 * listing. Rules and about go through Wrap, which word-wraps them to kColumns. The credits text is
 * returned as written, with its column layout untouched. Wrap splits text into blocks at blank
 * lines and each block into lines, and it fills every line greedily. It joins blocks with one
 * blank line and ends the result with a single newline.
 */
#include "texts.h"

#include <QStringList>

namespace tollvane::assetgen {

namespace {

// The help box is 281 pixels wide, scroll bar included: about 38 characters of its font.
constexpr int kColumns = 35;  // what the help box shows without wrapping again

// Paragraphs separated by blank lines; a line starting with "- " keeps its own line and
// indents what wraps.
QByteArray Wrap(const char* text, int columns) {
    // Input is read as Latin-1 and written back as Latin-1, so only characters in that set
    // survive.
    const QStringList blocks = QString::fromLatin1(text).split(QStringLiteral("\n\n"));
    QStringList out;
    for (const QString& block : blocks) {
        // Each single line of the source is wrapped on its own, so headings and bullets keep their
        // own lines.
        for (const QString& item : block.split(QLatin1Char('\n'))) {
            const bool bullet = item.startsWith(QStringLiteral("- "));
            const QString indent = bullet ? QStringLiteral("  ") : QString();
            QString line;
            // simplified() trims and collapses whitespace, so splitting on one space yields the
            // words; an empty item yields one empty word and so one empty line.
            for (const QString& word : item.simplified().split(QLatin1Char(' '))) {
                // Greedy fill: at 35 columns, a 30-character line plus a 5-character word needs 36
                // and wraps. A word longer than the width is never split and stands alone past the
                // width.
                if (!line.isEmpty() && line.size() + 1 + word.size() > columns) {
                    out << line;
                    // Continuation lines of a bullet start with two spaces, lining up under the
                    // text after "- ".
                    line = indent + word;
                } else {
                    line = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                }
            }
            // Flushes the item's last, partly filled line.
            out << line;
        }
        // A blank line closes every block, including the last.
        out << QString();
    }
    // Drops the trailing blank lines, so the result ends in exactly one newline.
    while (!out.isEmpty() && out.last().isEmpty()) {
        out.removeLast();
    }
    return (out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1();
}

}  // namespace

QByteArray RulesText() {
    // Single newlines in this text keep lines apart; blank lines separate paragraphs.
    return Wrap(R"(HOW TO PLAY TOLLVANE

THE AIM
Clear all 35 cards from the board onto the discard pile.

THE DEAL
Choose Deal from the File menu. The 52 cards are shuffled and 35 of them are laid face up in seven columns of five. One card from the other 17 is turned face up onto the discard pile; the remaining 16 stay face down in the stock. The number beside the stock shows how many cards are left in it.

PLAYING A CARD
Only the lowest card of each column is free. Click a free card to move it onto the discard pile. It may go there only if its rank is exactly one higher or one lower than the card on top of the pile. Suits and colours do not matter.
- On a 7 you may play a 6 or an 8.
- Ranks run Ace, 2, 3 ... 10, Jack, Queen, King. They do not go round the corner: an Ace goes only on a 2, and only a 2 goes on an Ace.
- A King may go on a Queen, but nothing can be played on a King.
Playing a card frees the card above it in the same column.

THE STOCK
When no free card fits, or whenever you choose, click the stock. Its next card is turned onto the discard pile and becomes the card to play on, whatever its rank. With a King on top, turning a card is the only way on.

UNDO
After playing a card you can take it back with the undo button beside the discard pile. Only your latest play can be taken back, and only until you turn the next stock card.

PLAYING WITH THE KEYBOARD
Every move can be made without a mouse.
- Enter on the opening picture starts the game; Alt+F, then D deals.
- Tab and Shift+Tab go through the free cards from left to right, then the stock and the undo button.
- The arrow keys move left and right between the columns, down to the stock and back up to the cards.
- Space or Enter does what a click does.
After a play the focus moves to the card that came free.

WINNING
You win as soon as all 35 board cards are on the discard pile, however many cards are still in the stock.

There is no score. When the stock is empty and no free card fits, no more play is possible. Choose Deal at any time to give up the game and deal a new one.)",
                kColumns);
}

QByteArray AboutText() {
    return Wrap(R"(TOLLVANE
Version 1.0.0

A patience game of the Golf family, made by Quillmark.

CREDITS
Game design and program: Quillmark.

The card designs, the pictures, the three sounds and these texts were all made by Quillmark with the Tollvane asset generator, which draws and synthesizes each of them from its own code. Nothing was taken from anywhere else. They are distributed under the same terms as Tollvane itself, the MIT licence.

The lettering in the pictures was drawn from the outlines of these fonts (no font files are included):
- DejaVu Sans: Bitstream Vera Fonts licence, DejaVu changes in the public domain.
- C059 from the URW base35 fonts, (URW)++ Design & Development: AGPL-3 with font exception.

Thank you for playing.)",
                kColumns);
}

// This text is not wrapped: its indented two-column layout is kept as written.
QByteArray CreditsText() {
    return QByteArrayLiteral(R"(Sources and licences of everything in this folder

Every file here was made by the Tollvane asset generator (tools/, see
tools/README.md), part of this project, and is distributed under the same
terms as Tollvane. No picture, sound or text comes from anywhere else.

  cards/*.gif        card faces and back: drawn with QPainter (vector suit
                     shapes, court figures) and written as GIF by the
                     generator's own encoder
  board/*            background (seeded noise texture, JPEG), blank card,
                     undo arrow (GIF) and hand pointer (.cur): drawn by the
                     generator; the pointer is pixel art in its source
  windows/*.png      splash, win, help title, maker's logo and the worked
                     example (drawn from the game engine's own deal)
  SOUND/*.WAV        synthesized: bell partials (26.WAV), filtered noise
                     (DEALSOFT.WAV), seeded noise bursts of many clappers
                     (APPLAUS.WAV)
  SOUND/tollvane.ico the window icon, drawn by the generator
  rules.txt          the rules, written for this game
  orvik.txt          the about text

Fonts read by the generator (only their glyph outlines end up in the
pictures; no font file is included in the program or its assets):

  DejaVu Sans, DejaVu Sans Bold, DejaVu Sans Condensed Bold
  -- Debian packages fonts-dejavu-core, fonts-dejavu-extra.
  Bitstream Vera Fonts licence; DejaVu changes public domain.

  C059 Bold, C059 Italic -- Debian package fonts-urw-base35,
  (URW)++ Design & Development. AGPL-3 with font exception.
)");
}

}  // namespace tollvane::assetgen
