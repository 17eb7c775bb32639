#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

// What the clerk gives once for the whole batch of receipts.
struct TLoteBaixaCRec {
    QDate DtRecebimento;
    QString NumDoctoRec;
    QDate DtEmissaoDocto;
    int TipoDoc = 0;
    qint64 ContaCorrente = 0;
    TKxDecimal ValorLote;
};

// A title marked for the batch, with the open balance it was listed with.
struct TTituloLoteCRec {
    qint64 Chave = 0;
    TKxDecimal Saldo;
};

// The control a refused batch points the user to.
enum class TCampoLoteCRec { Nenhum, Grade, DtRecebimento, TipoDoc, NumDocto, DtEmissao, ValorLote, ContaCorrente };

struct TFalhaLoteCRec {
    QString Mensagem;
    TCampoLoteCRec Campo = TCampoLoteCRec::Nenhum;
    bool Ok() const { return Mensagem.isEmpty(); }
};

// Receives many open titles from one payment: each marked title is settled
// for its whole listed balance with the batch's date, form, document and
// account, each in a transaction of its own. A failure stops the batch at
// that title with nothing of it written; the titles before it stay settled.
class TCRecBaixaLoteHandle final {
public:
    TCRecBaixaLoteHandle() = delete;

    // The forms of receipt for which neither document number nor document
    // date is asked (cheques, bordereaux and the like).
    static bool SemDocumento(int tipoDoc);
    // Cash ("ESPÉCIE"): number "." and the receipt date as document date.
    static constexpr int TipoDocEspecie = 40;

    // The checks before the batch, in the screen's order; the number field's
    // caption goes into its message.
    static TFalhaLoteCRec ValidaLote(int selecionados, const TLoteBaixaCRec& lote, const TKxDecimal& valorSelecionado,
                                     const QString& rotuloNumero = QStringLiteral("Número Documento"));

    // Settles the titles in order. A title whose stored balance is no longer
    // the listed one, or that fails, stops the run with its message; the
    // count of titles settled before it is in `baixados`. `aposTitulo`, when
    // given, runs after each title's commit (progress).
    static void Baixa(const TLoteBaixaCRec& lote, const QVector<TTituloLoteCRec>& titulos, int* baixados = nullptr,
                      const std::function<void(qint64)>& aposTitulo = {});
};
