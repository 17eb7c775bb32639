#pragma once

#include <QString>

// Payable processes on the payable queries: the situation pick list and the
// change of a title's situation by key. No state of its own.
class TCPagHandle final {
public:
    TCPagHandle() = delete;

    // The payable situations for a pick list: the keys joined with ",", then
    // ";", then the texts joined with ",".
    static QString ListaSituacoes();

    // Moves the title to the situation and logs the occurrence with the text,
    // all in the caller's transaction or in one of its own. An unknown title
    // is refused.
    static void AtualizaSituacao(qint64 titulo, int situacao, const QString& texto);
};
