#include "platform/chat_socket.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct BinaryCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const BinaryCase& row, std::ostream* out)
{
    *out << row.name;
}

class ChatSocketBinaryTextFormTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(ChatSocketBinaryTextFormTest, ListsByteValuesInDecimal)
{
    EXPECT_EQ(binaryTextForm(GetParam().bytes), GetParam().expected);
}

const BinaryCase binaryCases[] = {
    { "Empty", QByteArray(), QStringLiteral("[]") },
    { "OneZeroByte", QByteArray(1, '\0'), QStringLiteral("[0]") },
    { "Small", QByteArray("\x01\x02\x03"), QStringLiteral("[1, 2, 3]") },
    // Bytes above 127 are negative as char; they must still read as 128..255.
    { "HighBytesUnsigned", QByteArray("\xff\x80\x7f"), QStringLiteral("[255, 128, 127]") },
    { "TextBytesAreNotDecoded", QByteArray("hi"), QStringLiteral("[104, 105]") },
};

INSTANTIATE_TEST_SUITE_P(Table, ChatSocketBinaryTextFormTest, ::testing::ValuesIn(binaryCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
