#pragma once

#include <QString>
#include <QVariant>

// The service defaults of the equipment area under the names its processes
// use, read from the columns the system configuration editor writes
// (CONFIGGERAL). One table, so that the names and the columns never drift.
class TConfigManutencao final {
public:
    // The CONFIGGERAL column of a name; the name itself when it has no entry.
    static QString Coluna(const QString& nome);
    // The column as text ("" for null), read afresh.
    static QString Valor(const QString& nome);
    // The column read as a Boolean ("1").
    static bool Ligado(const QString& nome);
};
