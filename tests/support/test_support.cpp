/*
 * Supplies small helpers that tests share: frame stepping, a plain picture, and the platform's
 * program names and Wine check.
 */
#include "support/test_support.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

void stepFrames(Game& game, int frames, double dt)
{
    // No frames run when the count is zero or negative.
    for (int i = 0; i < frames; ++i)
        game.step(dt);
}

SpritePtr squarePicture()
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return std::make_shared<const Sprite>(QStringLiteral("square.png"), image);
}

QString programFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll has an export of its own that Windows' never had.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // The export is only looked up, not called; finding it is the whole answer.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
