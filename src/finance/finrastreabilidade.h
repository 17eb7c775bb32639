#pragma once

#include <QString>

class TKxDataSet;

// The documents behind a payable or receivable title, from its origin code and
// the key of its originating document: orders, notes, freight bills, fixed-title
// templates, settlements, commissions, cheques and renegotiated titles. The
// title screens list them on their traceability page.
class TFinRastreabilidade final {
public:
    TFinRastreabilidade() = delete;

    // Fills `destino` (its fields as DefineCampos makes them; the caller owns
    // it) with one row per document, ordered by issue date. `chaves` is used
    // by origin 150 only: the renegotiated receivables, keys separated by
    // commas; the document key by every other origin. An origin without
    // documents of its own yields no rows. Any failure is raised as
    // "-Erro na busca das informações de rastreabilidade do título !\r\n>> " + its text.
    static void Rastrear(TKxDataSet* destino, int origem, const QString& chaves, int chaveDocumento);

    // The result fields: FK_ORIGEMDOC, FK_ORIGEMDOCID, DOCTODESC,
    // DOCTONUMERO, DOCTOCOMPL, DOCTODTEMISSAO (a date, so the order is the
    // calendar's) and FK_EMPRESA.
    static void DefineCampos(TKxDataSet* destino);
};
