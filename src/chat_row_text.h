#pragma once

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

// How one chat line is broken into text lines: at word boundaries where it has any, and
// anywhere where it has none, so that every character is shown and nothing is elided.
//
// Qt's layout of a text line that may break at words "or anywhere" scans to the end of the
// current word for every text line it makes, which is quadratic in the length of a word; a
// peer may send a megabyte without a space. So a line longer than a piece is cut into pieces,
// each laid out on its own and starting on a text line of its own, and a piece with a word far
// longer than the row breaks anywhere straight away.
namespace ChatRowText {

// The longest stretch of a line laid out in one go.
inline constexpr int pieceLimit = 4096;
// A piece with a word longer than this breaks anywhere instead of looking for word ends first.
inline constexpr int wordLimit = 1024;

// A stretch of a line's characters: [start, start + length).
struct Piece {
    int start = 0;
    int length = 0;
};

// The pieces of a line, in order; a single piece for any line up to pieceLimit characters.
// Pieces end where a text line may break, or else between two characters as the user sees them.
QList<Piece> pieces(const QString& text);

// The text as it is drawn: a line break in the received text starts a new text line.
QString shownText(const QString& text);

// One piece laid out within the width, its text lines stacked from y = 0; the layout keeps its
// glyphs, so it can be drawn again without shaping the text again.
std::unique_ptr<QTextLayout> layOut(const QString& shown, Piece piece, const QFont& font, int width);

// The height of a laid-out piece in whole pixels.
int heightOf(const QTextLayout& layout);

// Tells at a glance that a short line of plain Latin or Hangul letters fits on one text line,
// without laying it out: most chat lines do, and laying out costs ten times more. It adds up the
// advances of the characters, which the chat face itself must have, and keeps a tenth of the
// width in hand for kerning; anything else is left to a real layout.
class OneLineCheck {
public:
    explicit OneLineCheck(const QFont& font);

    // True when the text certainly fits on one text line of the width.
    bool fits(const QString& text, int width);
    // The height of that one text line, as a layout in the chat face makes it.
    int lineHeight() const { return m_lineHeight; }

private:
    float advanceOf(char16_t character);

    QFont m_font;
    QRawFont m_face;
    int m_lineHeight = 0;
    // Advances by character, found when first needed: Latin letters and symbols up to U+024F,
    // then the Hangul syllables. Negative: not known yet; infinite: not the face's own.
    std::vector<float> m_advances;
};

}
