#include "chat/quick_line_measure.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <cmath>
#include <limits>

namespace {

constexpr char16_t latinEnd = 0x250;
constexpr char16_t hangulFirst = 0xAC00;
constexpr char16_t hangulLast = 0xD7A3;
// Longer lines are rare enough to be laid out.
constexpr qsizetype longestQuickLine = 512;
// How far a sum of advances may stray from shaped text: kerning and rounding, with room to spare.
constexpr double allowance = 0.05;
constexpr float unknown = -1.0f;
constexpr float notOwn = std::numeric_limits<float>::infinity();

int slotOf(char16_t character)
{
    // Not the no-break space or the soft hyphen: they change where a line may break.
    if (character == 0xA0 || character == 0xAD)
        return -1;
    if (character >= 0x20 && character < latinEnd && (character < 0x7F || character > 0xA0))
        return character;
    if (character >= hangulFirst && character <= hangulLast)
        return latinEnd + (character - hangulFirst);
    return -1;
}

}

QuickLineMeasure::QuickLineMeasure(const QFont& font)
    : m_font(font)
    , m_face(QRawFont::fromFont(font))
    , m_advances(size_t(latinEnd + (hangulLast - hangulFirst) + 1), unknown)
{
    QTextLayout probe(QStringLiteral("Ag"), font);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    m_lineHeight = line.height();
}

std::optional<int> QuickLineMeasure::textHeight(const QString& text, int width)
{
    if (text.isEmpty() || text.size() > longestQuickLine || !splitIntoSegments(text))
        return std::nullopt;
    const int lines = linesWithin(width / (1 + allowance));
    if (lines < 1 || lines != linesWithin(width / (1 - allowance)))
        return std::nullopt;
    // A layout stacks its lines one under the other and rounds only the total up.
    return int(std::ceil(lines * m_lineHeight));
}

float QuickLineMeasure::advanceOf(char16_t character)
{
    const int slot = slotOf(character);
    if (slot < 0)
        return notOwn;
    float& advance = m_advances[size_t(slot)];
    if (advance == unknown) {
        // A character the face lacks comes from another face, with other heights.
        advance = m_face.supportsCharacter(QChar(character))
            ? float(QFontMetricsF(m_font).horizontalAdvance(QChar(character)))
            : notOwn;
    }
    return advance;
}

bool QuickLineMeasure::splitIntoSegments(const QString& text)
{
    m_segments.clear();
    // A layout breaks Korean only where there are spaces, as Korean is written: it reads Hangul
    // syllables as letters. The finder gets the text with that reading.
    QString letters = text;
    for (QChar& character : letters) {
        if (character.unicode() >= hangulFirst && character.unicode() <= hangulLast)
            character = u'a';
    }
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, letters);
    qsizetype next = breaks.toNextBoundary();
    Segment segment;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const float advance = advanceOf(text[at].unicode());
        if (std::isinf(advance))
            return false;
        segment.full += advance;
        const bool space = text[at].isSpace();
        if (!space)
            segment.content = segment.full;
        while (next != -1 && next <= at)
            next = breaks.toNextBoundary();
        // A layout may also end a line after any run of spaces.
        const bool last = at + 1 == text.size();
        if (last || at + 1 == next || (space && !text[at + 1].isSpace())) {
            m_segments.push_back(segment);
            segment = {};
        }
    }
    return true;
}

int QuickLineMeasure::linesWithin(double width) const
{
    int lines = 1;
    double used = 0;
    bool lineEmpty = true;
    for (const Segment& segment : m_segments) {
        // A word longer than a whole line is broken inside: that is for a real layout.
        if (segment.content > width)
            return -1;
        if (!lineEmpty && used + segment.content > width) {
            ++lines;
            used = 0;
        }
        used += segment.full;
        lineEmpty = false;
    }
    return lines;
}
