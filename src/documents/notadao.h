#pragma once

#include <QString>

// Look-ups the note rules make of the note series.
class TNotaDAO final {
public:
    TNotaDAO() = delete;

    // The document model of a note series as trimmed text ("55" for NF-e);
    // "" for an unknown series.
    static QString GetModeloSerie(const QString& serie);
};
