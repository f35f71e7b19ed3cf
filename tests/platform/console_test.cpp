/*
 * Checks how text is made ready for the console: control characters become visible escapes and
 * other text passes unchanged. A table tests the conversion by itself, then a last test sends
 * lines through writeLine into a capture to show that it converts them too.
 */
#include "support/console_capture.h"

#include "platform/console.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    QString input;
    QString expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const EscapeCase& row, std::ostream* out)
{
    *out << row.name;
}

class ConsoleEscapeTest : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(ConsoleEscapeTest, ShowsControlCharactersAsEscapesAndKeepsEverythingElse)
{
    EXPECT_EQ(Console::escapeControlCharacters(GetParam().input), GetParam().expected);
}

const EscapeCase escapeCases[] = {
    { "ClearScreenSequence", QStringLiteral("\x1b[2J\x1b[H"), QStringLiteral("\\x1B[2J\\x1B[H") },
    { "WindowTitleSequence", QStringLiteral("\x1b]0;pwned\x07"), QStringLiteral("\\x1B]0;pwned\\x07") },
    { "Newline", QStringLiteral("one\ntwo"), QStringLiteral("one\\ntwo") },
    { "CarriageReturnHidesText", QStringLiteral("evil\rgood"), QStringLiteral("evil\\rgood") },
    { "Tab", QStringLiteral("a\tb"), QStringLiteral("a\\tb") },
    { "Nul", QString(QChar(0)), QStringLiteral("\\x00") },
    { "LastC0", QString(QChar(0x1F)), QStringLiteral("\\x1F") },
    { "Delete", QStringLiteral("x\x7fy"), QStringLiteral("x\\x7Fy") },
    { "C1NextLine", QString(QChar(0x85)), QStringLiteral("\\x85") },
    { "C1ControlSequenceIntroducer", QStringLiteral("\u009b31m"), QStringLiteral("\\x9B31m") },
    { "LastC1", QString(QChar(0x9F)), QStringLiteral("\\x9F") },
    { "NoBreakSpaceIsText", QStringLiteral("a\u00a0b"), QStringLiteral("a\u00a0b") },
    { "SpaceAndTilde", QStringLiteral(" ~ "), QStringLiteral(" ~ ") },
    { "BackslashStaysSingle", QStringLiteral("C:\\games\\n"), QStringLiteral("C:\\games\\n") },
    { "Korean", QStringLiteral("안녕하세요, 세계!"), QStringLiteral("안녕하세요, 세계!") },
    { "EmojiSurrogatePair", QStringLiteral("ok 😀"), QStringLiteral("ok 😀") },
    { "Empty", QString(), QString() },
};

INSTANTIATE_TEST_SUITE_P(Table, ConsoleEscapeTest, ::testing::ValuesIn(escapeCases),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(ConsoleTest, WriteLinePassesOneEscapedLineToTheSink)
{
    ConsoleCapture capture;
    // The line break inside the text must turn into the two characters \n, so two calls give two
    // captured lines, not three.
    Console::writeLine(QStringLiteral("first\nsecond\x1b[31m"));
    Console::writeLine(QStringLiteral("메세지 : 안녕"));
    EXPECT_EQ(capture.lines(),
        QStringList({ QStringLiteral("first\\nsecond\\x1B[31m"), QStringLiteral("메세지 : 안녕") }));
}

} // namespace
