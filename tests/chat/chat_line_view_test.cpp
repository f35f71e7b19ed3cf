#include "chat/chat_line_view.h"
#include "engine/game_view.h"
#include "functions/game_function.h"
#include "support/chat_page_fixture.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>

namespace {

using ChatLineViewTest = ChatPageFixture;

QAbstractItemView& listOf(ChatPageState& page)
{
    return *page.chatList();
}

QModelIndex newestIndex(const QAbstractItemView& list)
{
    return list.model()->index(list.model()->rowCount() - 1, 0);
}

// True when the newest line's row lies wholly inside the list's visible area.
bool newestRowShown(const QAbstractItemView& list)
{
    if (list.model()->rowCount() == 0)
        return true;
    const QRect row = list.visualRect(newestIndex(list));
    return !row.isEmpty() && list.viewport()->rect().contains(row);
}

// Text is drawn dark on the panel's light paper; anything this dark is ink.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The bounding box of the ink inside one rectangle of an image; empty when there is none.
QRect inkBox(const QImage& image, const QRect& area)
{
    QRect box;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage shownList(QAbstractItemView& list)
{
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many text lines the text needs at least when it may break anywhere within the width.
int fewestTextLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Looks at the list after every frame in which new lines had arrived: connected after the
// screen's own after-frame queue, it sees each frame's jump already made. Now and then it
// scrolls back up, as a user reading older lines would; the next line must bring the end back.
class FollowCheck {
public:
    explicit FollowCheck(ChatPageState& page)
        : m_page(page)
    {
        QObject::connect(page.gameView(), &GameView::framePainted, &page, [this] { look(); });
    }
    qsizetype seenLines() const { return m_seenLines; }
    int checkedFrames() const { return m_checkedFrames; }
    // Frames after which the newest row was not wholly in view, by the number of lines listed.
    const QStringList& misses() const { return m_misses; }
    std::string report() const
    {
        return QStringLiteral("%1 of %2 frames left the newest row out of view; the first after line %3, the last after line %4")
            .arg(m_misses.size())
            .arg(m_checkedFrames)
            .arg(m_misses.value(0), m_misses.value(m_misses.size() - 1))
            .toStdString();
    }

private:
    void look()
    {
        const qsizetype listed = m_page.chatLines.size();
        if (listed == m_seenLines)
            return;
        m_seenLines = listed;
        ++m_checkedFrames;
        if (!newestRowShown(*m_page.chatList()))
            m_misses.append(QString::number(listed));
        QScrollBar& bar = *m_page.chatList()->verticalScrollBar();
        if (m_checkedFrames % 7 == 0)
            bar.setValue(m_checkedFrames % 14 == 0 ? 0 : bar.maximum() / 2);
    }

    ChatPageState& m_page;
    qsizetype m_seenLines = 0;
    int m_checkedFrames = 0;
    QStringList m_misses;
};

TEST_F(ChatLineViewTest, TheNewestRowIsWhollyInViewAfterEveryFrameWithOneLinePerFrameUpTo1000)
{
    openConnected();
    // The frames are drawn here, one after each line, instead of by the loop's timer: the same
    // paint and the same after-frame actions, a thousand of them without waiting 16 ms each.
    page->gameView()->setLoopRunning(false);
    FollowCheck check(*page);
    for (int index = 0; index < 1000; ++index) {
        peer().sendText(QStringLiteral("line %1").arg(index));
        // The page takes a line the moment it arrives unless its receive pass has spent its time
        // budget (a slow or busy machine); then it takes it in the next pass of the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->chatLines.size() > index; }, 5000)) << "line " << index << " did not arrive";
        ASSERT_EQ(page->chatLines.size(), index + 1);
        page->gameView()->repaint();
    }
    EXPECT_EQ(check.checkedFrames(), 1000);
    EXPECT_TRUE(check.misses().isEmpty()) << check.report();
}

TEST_F(ChatLineViewTest, TheNewestRowIsWhollyInViewAfterEveryFrameOfABurstOf5000)
{
    openConnected();
    FollowCheck check(*page);
    // The server writes straight to the system, so a burst sent in one go may be read in one go;
    // sent in a few bursts a little apart, the lines arrive over several frames on any system.
    for (int index = 0; index < 5000; ++index) {
        peer().sendText(QStringLiteral("line %1").arg(index));
        if (index % 250 == 249)
            QTest::qWait(5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return check.seenLines() == 5000; }, 60'000))
        << "only " << check.seenLines() << " lines were listed";
    EXPECT_TRUE(check.misses().isEmpty()) << check.report();
    EXPECT_GT(check.checkedFrames(), 1) << "the burst was listed over several frames";
    EXPECT_GT(page->chatList()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ChatLineViewTest, OnlyRowsInViewKeepTheirLaidOutTextAfterABurst)
{
    openConnected();
    // Lines with a character outside the quick measure's faces are laid out to be measured.
    constexpr int lines = 3000;
    for (int index = 0; index < lines; ++index)
        peer().sendText(QStringLiteral("line %1 \u2603 of a burst").arg(index));
    auto* list = page->chatList();
    // The list jumps to its newest row after the frame that listed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->chatLines.size() == lines && newestRowShown(*list); }, 60'000));
    list->viewport()->repaint();
    int rowsInView = 0;
    for (int row = 0; row < lines; ++row)
        rowsInView += list->visualRect(list->model()->index(row, 0)).intersects(list->viewport()->rect());
    ASSERT_GT(rowsInView, 0);
    EXPECT_LE(list->keptLayouts(), rowsInView) << "laid-out text kept for rows out of view";
    // What is drawn is unchanged: a row scrolled back to is laid out again and shows its text.
    list->scrollTo(list->model()->index(0, 0), QAbstractItemView::PositionAtTop);
    list->viewport()->repaint();
    EXPECT_FALSE(inkBox(shownList(*list), list->visualRect(list->model()->index(0, 0))).isEmpty());
    EXPECT_LE(list->keptLayouts(), rowsInView + 1);
}

struct WrapCase {
    const char* name;
    QString text;
};

QString koreanLine()
{
    // "friend : " and then syllables without a single space, 2,100 characters in all.
    QString line = QStringLiteral("friend : ");
    for (int index = 0; line.size() < 2100; ++index)
        line.append(QChar(0xAC00 + (index * 577) % 11172));
    return line;
}

TEST_F(ChatLineViewTest, EveryLineIsShownWholeWrappedOverAsManyTextLinesAsItNeeds)
{
    openConnected();
    QAbstractItemView& list = listOf(*page);
    const std::vector<WrapCase> cases {
        { "300 characters without a space", QStringLiteral("abcdefghij").repeated(30) },
        { "2,100 Korean characters", koreanLine() },
        // Laid out in pieces: far longer than any one layout is allowed to be.
        { "an endless line of 100,000 characters without a space", QStringLiteral("endless").repeated(14'286).left(100'000) },
        { "many words", QStringLiteral("long words ").repeated(40).trimmed() },
        { "one short line", QStringLiteral("short") },
    };
    int received = 0;
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        peer().sendText(c.text);
        ASSERT_TRUE(waitForLines(++received));
        // The newest row ends at the bottom of the list once the list has jumped to its end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualRect(newestIndex(list)).bottom() <= list.viewport()->height(); }, 3000));
        waitForFrame();

        const QFont font = list.font();
        const int lineSpacing = QFontMetrics(font).lineSpacing();
        const int needed = fewestTextLines(c.text, font, list.viewport()->width());
        const QRect row = list.visualRect(newestIndex(list));
        EXPECT_GE(row.height(), needed * lineSpacing) << "the row holds " << row.height() / lineSpacing << " text lines of the "
                                                      << needed << " the text needs";

        // The text reaches the row's last text line, so its last characters are drawn inside it.
        const QRect ink = inkBox(shownList(list), row);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.bottom(), row.bottom() - lineSpacing - 12) << "ink ends at " << ink.bottom() << ", the row at " << row.bottom();
        EXPECT_LE(ink.bottom(), row.bottom());
        EXPECT_LE(ink.right(), row.right());
    }
}

TEST_F(ChatLineViewTest, MarkupIsShownAsItsLiteralCharactersAndRowsHaveNoTooltip)
{
    openConnected();
    QAbstractItemView& list = listOf(*page);
    const QString markup = QStringLiteral("<b>x</b>");
    peer().sendText(markup);
    ASSERT_TRUE(waitForLines(1));
    waitForFrame();

    // Eight characters wide, not one bold x.
    const QRect row = list.visualRect(list.model()->index(0, 0));
    const QRect ink = inkBox(shownList(list), row);
    const int literalWidth = QFontMetrics(list.font()).horizontalAdvance(markup);
    EXPECT_NEAR(ink.width(), literalWidth, 4) << "the row shows " << ink.width() << " px of ink";

    // Resting the pointer on the row shows nothing either.
    QHelpEvent hover(QEvent::ToolTip, row.center(), list.viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(list.viewport(), &hover);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QToolTip::isVisible()) << "tooltip: " << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().isEmpty());
    QToolTip::hideText();
}

TEST_F(ChatLineViewTest, TheWholePanelUsesOneRegularKoreanFaceAndTheGameKeepsItsOwn)
{
    openConnected();
    QAbstractItemView& list = listOf(*page);
    for (QWidget* widget : { static_cast<QWidget*>(&list), static_cast<QWidget*>(&field()) }) {
        const QFontInfo info(widget->font());
        EXPECT_EQ(info.family(), QStringLiteral("NanumGothic")) << widget->metaObject()->className();
        EXPECT_EQ(info.weight(), int(QFont::Normal)) << widget->metaObject()->className();
    }

    // A line mixing Latin letters, Hangul, digits and punctuation is drawn from that one face.
    QTextLayout layout(QStringLiteral("hello 안녕하세요, friend 123 (ok?)"), list.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.append(run.rawFont().familyName() + QStringLiteral(" %1").arg(run.rawFont().weight()));
    faces.removeDuplicates();
    EXPECT_EQ(faces, QStringList { QStringLiteral("NanumGothic 400") });

    EXPECT_EQ(QFontInfo(QFont(GameFunction::fontFamily)).family(), QStringLiteral("NanumSquareRound"));
}

TEST_F(ChatLineViewTest, EmojiAreDrawnInColourWhereTheSystemHasAColourEmojiFace)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji font here (Debian: fonts-noto-color-emoji)";
    openConnected();
    QAbstractItemView& list = listOf(*page);
    // Some of these the system's own fallback would take from a black-and-white face.
    const QStringList emoji { QStringLiteral("😀"), QStringLiteral("🐱"), QStringLiteral("😂"),
        QStringLiteral("🍎"), QStringLiteral("🚀") };
    for (const QString& line : emoji)
        peer().sendText(QStringLiteral("ok ") + line);
    ASSERT_TRUE(waitForLines(int(emoji.size())));
    waitForFrame();

    const QImage shown = shownList(list);
    for (int row = 0; row < emoji.size(); ++row) {
        const QRect area = list.visualRect(list.model()->index(row, 0)) & shown.rect();
        int colourful = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                const int spread = std::max({ pixel.red(), pixel.green(), pixel.blue() })
                    - std::min({ pixel.red(), pixel.green(), pixel.blue() });
                colourful += spread > 90 ? 1 : 0;
            }
        }
        EXPECT_GT(colourful, 20) << emoji[row].toStdString() << " is drawn without colour";
    }
}

}
