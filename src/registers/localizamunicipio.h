#pragma once

#include <QString>

class TKxConnection;

// Key of the municipality of that name in that state (ALLMUNICIPIO), 0 when
// none. Case and accents do not matter on either side, so a name answered
// "SAO PAULO" finds the row stored as "São Paulo".
qint64 LocalizaMunicipio(const QString& nome, const QString& uf, TKxConnection* connection = nullptr);
