#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TKxConnection;
class TKxDataSet;

// One payment document that leaves a company bank account: a cheque (20), a
// borderô (125) or a payment batch (127, or a batch's own type). Recording
// writes the FINCHEQUE row, links it to the payable write-offs it pays,
// completes those write-offs and writes the account's debit movement (origin
// 110) with its apportionment in cents.
//
// Recording never starts or ends a transaction: it runs in the caller's, on
// the recorder's connection, and a caller's rollback takes back all of it.
class TFinCheque {
public:
    // The default connection when none is given.
    explicit TFinCheque(TKxConnection* connection = nullptr);
    virtual ~TFinCheque() = default;

    // Clears what the caller sets; Titulos, SituacaoCheque and PkCheque stay.
    void Limpa();
    // 0 is ignored.
    void AdicionaBaixa(qint64 baixa);
    int QtdBaixas() const { return int(Baixas.size()); }

    qint64 GravaCheque(qint64 movimento);
    qint64 GravaBordero(qint64 movimento, const QString& numero);
    // Type 0 records a payment batch (127).
    qint64 GravaLote(qint64 movimento, int tipoDoc = 0);
    // The recording. A cheque number already issued on the account and not
    // cancelled is refused before anything is written; the account row is
    // locked first, so two workstations cannot both take one number.
    qint64 InsertCheque(qint64 movimento, int tipoDoc);

    bool Localiza(const QString& numero, int tipoDoc);
    bool LocalizaBordero(const QString& numero);
    // The newest document not cancelled that pays the write-off.
    bool LocalizaPorBaixa(qint64 baixa);
    // The document when it pays some write-off and is not cancelled.
    bool LocalizaPorPk(qint64 cheque);
    void CarregaDoDataSet(TKxDataSet* ds);

    // The account's last cheque number plus 1 (1 when it holds no number).
    qint64 ProximoCheque(qint64 conta);
    void GravaUltimoCheque(qint64 conta, qint64 numero);

    // The word of a document type in messages: "Cheque", "Borderô",
    // "Lote Pagto." or "Documento".
    static QString PalavraTipo(int tipoDoc);

    QStringList Baixas;
    TKxDecimal ValorCheque;
    qint64 ContaCorrente = 0;
    QString Favorecido;
    QString NumCheque;
    int TipoDoc = 0;
    QString Indice;
    QDate DtEmissao;
    qint64 CliFor = 0;
    QDate DtPreDatado;
    QString Titulos;
    int SituacaoCheque = 0;
    qint64 PkCheque = 0;
    QString NumeroDocto;

private:
    TKxConnection* Conexao() const;
    bool CarregaConsulta(const QString& sql, const QVariantMap& params);
    void VerificaNumero();
    void GravaLinks(int tipoDoc);
    void GravaMovimento(int tipoDoc, const QDate& dataDocumento);

    TKxConnection* m_connection;
};

// A borderô; records through GravaBordero.
class TFinBordero final : public TFinCheque {
public:
    using TFinCheque::TFinCheque;
};

// A payment batch; records through GravaLote.
class TFinDocLote final : public TFinCheque {
public:
    using TFinCheque::TFinCheque;
};
