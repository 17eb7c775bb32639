#pragma once

#include <QString>

// The statements of the correction letters: the searches of the screen and
// the party of a letter's note. The company is the session's.
class TCartaDAO final {
public:
    TCartaDAO() = delete;
    // The notes that may receive a letter: outgoing notes issued (statuses
    // 2, 7, 8), or incoming notes received (statuses 2, 3, 4).
    static void SQLNotas(bool saida, QString& sql);
    // The letters of one kind.
    static void SQLCartas(bool saida, QString& sql);
    // The party name of the note (within the session company); empty when none.
    static void GetNomeCliForNota(qint64 nota, QString& nome);
};
