#pragma once

#include <QString>
#include <QStringList>

// Where the game's files live. A build keeps them in an "assets" folder beside the executable;
// an installed game keeps them in "../share/tunnix" from it (bin/tunnix beside share/tunnix).
// Every lookup goes through here so that the start-up check and the loaders agree on the place.
namespace AssetPaths {

// The folders searched for the assets, in order (absolute paths): beside the executable, then
// the installed place. Only the chosen folder when setRoot() has been called.
QStringList searchedFolders();

// The assets folder in use (absolute path, no trailing slash): the first searched folder that
// exists, or the first one searched when none does, so that messages name a real place.
QString root();

// Points the lookups at another folder; used by the start-up check's tests.
void setRoot(const QString& folder);

QString image(const QString& fileName);
QString audio(const QString& fileName);
QString font(const QString& fileName);

}
