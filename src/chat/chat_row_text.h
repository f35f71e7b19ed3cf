#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>

class QFont;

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

}
