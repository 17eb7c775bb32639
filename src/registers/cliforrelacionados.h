#pragma once

#include <QList>
#include <QVariant>

class TKxClientDataSet;
class TKxDataSet;

// The parties related to a central party (ALLCLIFORRELACIONADOS). The rows are
// edited in a data set the party screen owns (TCliForDAO::SqlRelacionados) and
// written with the party, inside the party's own save transaction.
class TCliForRelacionados final {
public:
    // Kinds of relationship the screens rely on.
    static constexpr int TipoPadrao = 1;
    static constexpr int TipoVendedor = 3;

    // The related-party keys of every row but the current one when `semAtual`
    // (the row being edited); taken before Novo or Editar.
    static QList<qint64> CopiaRelacionados(TKxClientDataSet* relacionados, bool semAtual);
    // "Atenção, código já consta entre os "Relacionamentos"." when the copy
    // already holds that party; empty otherwise.
    static QString MensagemRepetido(const QList<qint64>& copia, const QVariant& relacionado);

    // Writes the rows' changes in the caller's open transaction (nothing is
    // committed here): every remaining row is put under `cliForCentral`, so a
    // new party whose key became known only at its save gets its rows. A row
    // that relates the party to itself, or twice to the same party, is refused
    // before anything is written.
    static void Grava(TKxDataSet* relacionados, qint64 cliForCentral);
};
