#pragma once

#include <QString>

// The program's version, compiled in from the build's project version: what the
// captions, the about box and the error reports show.
struct TKovaVersion {
    QString ShortVersion; // "0.1"
    QString FullVersion;  // "0.1.0.0", with "b (beta test)" after an odd build
};

// Raises "Versão não foi definida no projeto!" when the build set no version.
void GetVersionNumbers(int& major, int& minor, int& release, int& build);
void GetKovaVersion(TKovaVersion& version);

// A text of the version information of a file: the program's own file (or an
// empty name) answers the keys "CompanyName", "FileDescription", "FileVersion",
// "InternalName", "LegalCopyright", "LegalTradeMarks", "OriginalFilename",
// "ProductName", "ProductVersion" and "Comments" (empty when it has no such
// value); other files carry none and give an empty text. Any other key gives "?????".
QString GetFileVersionText(const QString& fileName, const QString& key);
