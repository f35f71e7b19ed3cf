#pragma once

#include <QString>

// Where the game's files live: an "assets" folder beside the executable. Every lookup goes
// through here so that the start-up check and the loaders agree on the place.
namespace AssetPaths {

// The assets folder in use (absolute path, no trailing slash).
QString root();

// Points the lookups at another folder; used by the start-up check's tests.
void setRoot(const QString& folder);

QString image(const QString& fileName);
QString audio(const QString& fileName);
QString font(const QString& fileName);

}
