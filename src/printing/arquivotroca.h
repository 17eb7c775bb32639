#pragma once

#include <QString>

// The files layouts and data-set groups are exchanged in between
// installations: the stored XML text, UTF-8.
namespace arquivotroca {

// Written under a temporary name and renamed when complete, so a failure
// never leaves half a file under the real name.
void Grava(const QString& fileName, const QString& text);
QString Le(const QString& fileName);

} // namespace arquivotroca
