#pragma once

#include <QString>

class TKxClientDataSet;
class TfinCPag;

// Turns the renegotiation plan of a payable title into new titles and writes
// the old one off by renegotiation, all in one transaction: either every new
// instalment and the write-off are there, or nothing changed (the supplier is
// never owed both the old balance and the new instalments).
class TRenegociacaoCPagHandle final {
public:
    TRenegociacaoCPagHandle() = delete;

    // parcelas: one row per new instalment with "titulo" (its number), "valor"
    // and "dtvencto", in order. titulo: the loaded old title, its write-off
    // entity free for a new row. observacao: the lines of the write-off's
    // observation. An instalment that fails the title's checks stops it all
    // with those checks' messages; No to a question aborts it silently.
    static void GeraParcelas(TKxClientDataSet* parcelas, TfinCPag* titulo, const QString& observacao);
};
