#pragma once

#include <QString>
#include <QTemporaryDir>

// Copies the real assets tree (every folder in it) into a folder a test may break.
void copyAssets(const QString& target);

// A copy of the real assets folder that a test may break.
class AssetCopy {
public:
    AssetCopy() { copyAssets(root()); }
    QString root() const { return m_dir.path() + QStringLiteral("/assets"); }

private:
    QTemporaryDir m_dir;
};
