#include "chat_row_text.h"

#include <QFont>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <algorithm>

namespace ChatRowText {

namespace {

    // The last position at or before `end` where the finder sees a boundary; -1 when there is none.
    int boundaryAtOrBefore(QTextBoundaryFinder& finder, int end)
    {
        finder.setPosition(end);
        return finder.isAtBoundary() ? end : int(finder.toPreviousBoundary());
    }

    // Word ends first, as a reader expects; anywhere straight away for a piece whose longest word is
    // too long to be worth the search.
    QTextOption::WrapMode wrapModeFor(QStringView piece)
    {
        if (piece.size() <= wordLimit)
            return QTextOption::WrapAtWordBoundaryOrAnywhere;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, piece.data(), int(piece.size()));
        qsizetype wordStart = 0;
        for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
            if (at - wordStart > wordLimit)
                return QTextOption::WrapAnywhere;
            wordStart = at;
        }
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    }

}

QList<Piece> pieces(const QString& text)
{
    const int length = int(text.size());
    if (length <= pieceLimit)
        return { Piece { 0, length } };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    QList<Piece> result;
    int start = 0;
    while (length - start > pieceLimit) {
        const int end = start + pieceLimit;
        int cut = boundaryAtOrBefore(breaks, end);
        if (cut <= start + pieceLimit / 2)
            cut = boundaryAtOrBefore(characters, end);
        // One "character" longer than a piece (a letter under thousands of accents) is cut anyway.
        if (cut <= start)
            cut = end;
        result.append(Piece { start, cut - start });
        start = cut;
    }
    result.append(Piece { start, length - start });
    return result;
}

QString shownText(const QString& text)
{
    if (!text.contains(u'\n'))
        return text;
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    return shown;
}

std::unique_ptr<QTextLayout> layOut(const QString& shown, Piece piece, const QFont& font, int width)
{
    const QStringView text = QStringView(shown).mid(piece.start, piece.length);
    auto layout = std::make_unique<QTextLayout>(text.toString(), font);
    QTextOption option;
    option.setWrapMode(wrapModeFor(text));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

int heightOf(const QTextLayout& layout)
{
    if (layout.lineCount() == 0)
        return 0;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return qCeil(last.y() + last.height());
}

}
