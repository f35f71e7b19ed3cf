#include "line_rules.h"

#include <algorithm>

namespace LineRules {

bool isCommandLine(QStringView line)
{
    return line.startsWith(u'<') || line.startsWith(u'>');
}

std::optional<QString> nicknameRefusal(const QString& nickname)
{
    // Every line of a user goes out as "NAME : text", so a name starting with "<" or ">" would
    // turn each of them into a command line that is never relayed, and an empty name would leave
    // the others guessing who speaks.
    if (nickname.isEmpty())
        return QStringLiteral("로그인 거부: 닉네임이 비어 있습니다");
    if (isCommandLine(nickname))
        return QStringLiteral("로그인 거부: 닉네임은 < 또는 >로 시작할 수 없습니다");
    return std::nullopt;
}

QString overRateRefusal(double linesPerSecond)
{
    return QStringLiteral("전송 거부: 너무 빠릅니다. 초당 %1줄까지 보낼 수 있습니다").arg(linesPerSecond);
}

QString serverFullRefusal(int maxConnections)
{
    return QStringLiteral("접속 거부: 서버가 가득 찼습니다 (최대 %1명)").arg(maxConnections);
}

QString visibleText(QStringView text)
{
    constexpr qsizetype longest = 200;
    QString visible;
    visible.reserve(std::min(text.size(), longest) + 2);
    visible.append(u'"');
    for (const QChar c : text.left(longest)) {
        const char16_t code = c.unicode();
        if (code == u'"' || code == u'\\')
            visible.append(u'\\').append(c);
        else if (c.isPrint() || c.isSurrogate())
            visible.append(c);
        else // Control and format characters, direction overrides among them.
            visible.append(QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0')));
    }
    visible.append(u'"');
    if (text.size() > longest)
        visible.append(QStringLiteral(" (%1 characters in all)").arg(text.size()));
    return visible;
}

}
