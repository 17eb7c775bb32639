#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

// What the clerk gives once for the whole batch.
struct TLoteBaixaCPag {
    QDate DtPagamento;
    QString NumDoctoPag;
    QDate DtEmissaoDocto;
    int TipoDoc = 0;
    qint64 ContaCorrente = 0;
    TKxDecimal ValorLote;
};

// A title chosen for the batch, with the open balance it was listed with.
struct TTituloLoteCPag {
    qint64 Chave = 0;
    TKxDecimal Saldo;
};

// The control a refused batch points the user to.
enum class TCampoLote { Nenhum, Grade, DtPagamento, TipoDoc, NumDocto, DtEmissao, ValorLote, ContaCorrente };

struct TFalhaLote {
    QString Mensagem;
    TCampoLote Campo = TCampoLote::Nenhum;
    bool Ok() const { return Mensagem.isEmpty(); }
};

// Writes off payable titles together as one payment: each title's whole open
// balance on one date, form, account and document, in one transaction that
// rolls back whole. Cheque and borderô forms leave the titles waiting for
// their document; any other form joins the write-offs by one batch document
// of that form (with one account movement of the total when the form moves
// the account), the write-offs themselves moving no account.
class TCPagBaixaLoteHandle {
public:
    // 20, 30 and 35.
    static bool FormaCheque(int tipoDoc);
    // The forms for which no batch number or issue date is asked.
    static bool SemDocumento(int tipoDoc);
    static TFalhaLote ValidaLote(int selecionados, const TLoteBaixaCPag& lote, const TKxDecimal& valorSelecionado);

    // Throws a refusal ("-...") when anything fails, a title's stored open
    // balance no longer being the one listed included; nothing is then written.
    void Baixa(const TLoteBaixaCPag& lote, const QVector<TTituloLoteCPag>& titulos);

    bool ChequesPendentes = false;
    bool BorderosPendentes = false;
    // The batch document recorded by the last batch (0 when none).
    qint64 PkDocumento = 0;
};
