/*
 * Checks a quick text height measure against a full layout of the same text, font and width. One
 * test feeds it random lines and compares the two heights wherever the quick measure gives one,
 * the other pins down which sorts of line it answers and which it declines. An empty optional is a
 * valid answer here, meaning that the caller has to lay the text out; a wrong height is the
 * failure.
 */
#include "chat/chat_row_text.h"
#include "chat/quick_line_measure.h"
#include "platform/chat_font.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <iterator>

namespace {

int laidOutHeight(const QString& text, const QFont& font, int width)
{
    return ChatRowText::heightOf(*ChatRowText::layOut(text, { 0, int(text.size()) }, font, width));
}

// Lines of random words from letters, digits, punctuation and Hangul, with single and double
// spaces, leading and trailing ones: wherever the quick measure answers, a real layout must
// give the same height; the seed is fixed, so a failure comes back.
TEST(QuickLineMeasureTest, WhereverItAnswersALayoutAgrees)
{
    const QFont font = ChatFont::panelFont(15);
    QuickLineMeasure quick(font);
    QRandomGenerator random(2024);
    const QStringList pieces = QStringLiteral("a b W i l m 1 0 . , ! ? - / ( ) ' \" : ; é ß 가 힣 한 글 x f T V @ # & % + = _ ~ [ ] { } < > | *")
                                   .split(u' ');
    int answered = 0;
    for (int round = 0; round < 3000; ++round) {
        // One round in three starts with 1 to 3 spaces, as the upper bound of bounded is
        // exclusive.
        QString text = QString(random.bounded(3) == 0 ? random.bounded(1, 4) : 0, u' ');
        for (int word = random.bounded(1, 40); word > 0; --word) {
            for (int letter = random.bounded(1, 12); letter > 0; --letter)
                text += pieces[random.bounded(int(pieces.size()))];
            text += QString(random.bounded(10) == 0 ? 2 : 1, u' ');
        }
        const int width = 120 + random.bounded(400);
        if (const std::optional<int> height = quick.textHeight(text, width)) {
            ++answered;
            ASSERT_EQ(*height, laidOutHeight(text, font, width)) << "width " << width << ": " << text.toStdString();
        }
    }
    // The comparison above is skipped when the measure declines, so one that declined everything
    // would pass without this floor.
    EXPECT_GT(answered, 1000) << "the quick measure should answer for most ordinary lines";
}

TEST(QuickLineMeasureTest, OrdinaryLinesAreAnsweredAndTheRestLeftToALayout)
{
    const QFont font = ChatFont::panelFont(15);
    QuickLineMeasure quick(font);
    const int width = 344;
    for (const QString& ordinary : { QStringLiteral("burst3 : line 12345 of the burst, about as long as an ordinary chat line"),
             QStringLiteral("Empty : 안녕하세요, 오늘 게임 한 판 어때요?"), QStringLiteral("ok") }) {
        const std::optional<int> height = quick.textHeight(ordinary, width);
        ASSERT_TRUE(height.has_value()) << ordinary.toStdString();
        EXPECT_EQ(*height, laidOutHeight(ordinary, font, width)) << ordinary.toStdString();
    }
    // Among these, the repeated alphabet is a single word of 100 characters with no space to break
    // at, and the last is an ordinary text of 1000 characters.
    for (const QString& other : { QString(), QStringLiteral("two\u2028lines"), QStringLiteral("tab\there"),
             QStringLiteral("emoji 😀"), QStringLiteral("no\u00A0break"), QStringLiteral("abcdefghij").repeated(10),
             QStringLiteral("word ").repeated(200) })
        EXPECT_FALSE(quick.textHeight(other, width).has_value()) << other.toStdString();
}

}
