#include "platform/chat_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace ChatFont {

namespace {

    // The family name inside the shipped file; also what a system with the face installed knows.
    QString& family()
    {
        static QString name = QStringLiteral("NanumGothic");
        return name;
    }

    // The colour emoji faces of the desktops the game runs on; the first one installed is used.
    QString colourEmojiFamily()
    {
        static const QString found = [] {
            const QStringList installed = QFontDatabase::families();
            for (const char* name : { "Noto Color Emoji", "Segoe UI Emoji", "Apple Color Emoji", "Twemoji" }) {
                const QString candidate = QString::fromLatin1(name);
                if (installed.contains(candidate))
                    return candidate;
            }
            return QString();
        }();
        return found;
    }

}

bool load(const QString& path)
{
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
    if (families.isEmpty())
        return false;
    family() = families.first();
    return true;
}

QFont panelFont(int pixelSize)
{
    QFont font(family());
    QStringList families { family() };
    if (const QString emoji = colourEmojiFamily(); !emoji.isEmpty())
        families.append(emoji);
    font.setFamilies(families);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setPixelSize(pixelSize);
    return font;
}

}
