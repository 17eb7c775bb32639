#pragma once

#include <QString>

class TDataSetGroup;

// The rows of DATALOADERS the group list writes. A group's row is the one of
// its whole name, so that two names alike in their beginning never take each
// other's row.
class TDataLoadersDAO final {
public:
    TDataLoadersDAO() = delete;

    // Inserts the group's row, or replaces its XML when the name has one. A
    // blank name, or one longer than the column, is refused.
    static void Grava(const TDataSetGroup& group);
    static void Exclui(const QString& nome);
    // The XML of the name's row; refused when there is none.
    static QString XML(const QString& nome);
};
