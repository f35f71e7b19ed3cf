#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

#include <optional>
#include <vector>

// Tells the height of an ordinary chat line without laying it out, which costs several times
// more: most lines are short runs of Latin or Hangul words in the chat face. It adds up the
// advances of the characters and breaks the text into lines as a layout does, at the places
// where a line may break. Advances summed one by one can differ a little from shaped text, so
// the lines are counted twice, as if every width were that much larger and that much smaller;
// only when both counts agree is the answer certain. Anything else (a character the face lacks,
// a word longer than a line, a line break, a borderline fit) is left to a real layout.
class QuickLineMeasure {
public:
    explicit QuickLineMeasure(const QFont& font);

    // The height the text takes within the width, when it can be told for certain.
    std::optional<int> textHeight(const QString& text, int width);

private:
    // A stretch between two places where a line may break: its letters, then its spaces.
    struct Segment {
        float content = 0;
        float full = 0;
    };

    float advanceOf(char16_t character);
    bool splitIntoSegments(const QString& text);
    int linesWithin(double width) const;

    QFont m_font;
    QRawFont m_face;
    double m_lineHeight = 0;
    // Advances by character, found when first needed: Latin letters and symbols up to U+024F,
    // then the Hangul syllables. Negative: not known yet; infinite: not the face's own.
    std::vector<float> m_advances;
    std::vector<Segment> m_segments;
};
