#pragma once

#include "titulobaixa.h"

#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <functional>

class TKxConnection;
class TPedidoNota;

// One receipt against a receivable title (FINCRECDOCBAIXA), linked to the
// title through FINCRECDOCBAIXALINK. The caller inserts and saves the row on
// the title's `Baixa`; the title's EfetuaBaixa then posts it (amounts, situation,
// occurrence, bank movement, client advance) inside the caller's transaction,
// and CancelaBaixa undoes a posted one.
//
// The title is owned by the receivables entity above; this class reads its
// current row through the entity base only.
class TfinCRecDocBaixa : public TTituloBaixa {
public:
    explicit TfinCRecDocBaixa(TEntidadeCustom* titulo = nullptr);

    // The client whose advances the receipt checks and writes; 0 = the title's.
    qint64 CodCliFor() const { return m_codCliFor; }
    void SetCodCliFor(qint64 cliFor) { m_codCliFor = cliFor; }

    // Writes the advance row of (client, origin kind, origin key) of the
    // receivables: a new row, or the one already there rewritten. VALOR is the
    // value for "C" and its opposite for "D".
    void GravaAdiantamento(qint64 cliFor, int origemDoc, const QString& tipo, const QDate& data,
                           const QString& descricao, const QString& tipoMovto, const TKxDecimal& valor,
                           qint64 origemDocId);

    // Posts the pending receipt against the title (see TfinCRec::EfetuaBaixa).
    bool Efetua(bool geraMovimento, bool conciliado, TPedidoNota* notaDevolucao);
    // Cancels the posted receipt on which the entity stands.
    bool CancelaBaixa();
    // The same for the receipt of that key (the receipt list's entry).
    bool CancelaBaixa(qint64 baixa);
    void LiberaChequeTerceiro(qint64 baixa);
    // The credit movement of a receipt on its account, with the title's
    // apportionment; run by the ledger's retry helper.
    void GeraMovCtaCorr(int origemDoc, qint64 baixa, int diasCredito, int diaPagtoOperadora,
                        const QString& descricao, qint64 titulo, const TKxDecimal& valor, int situacao);

    // The day the money reaches the account: the card operator's payment day
    // (the next one from the receipt day, the month's last day when the month
    // is shorter) plus the days to credit.
    static QDate DataCredito(const QDate& recebimento, int diaPagtoOperadora, int diasCredito);

    // Clears the forecast mark of the title's commission rows; sales installs
    // it at start. Without it there is no forecast to clear.
    using TAtualizaComissaoPrevista = std::function<void(TKxConnection* connection, qint64 titulo)>;
    static void InstalaAtualizaComissaoPrevista(TAtualizaComissaoPrevista servico);

    static const char* const MsgTituloAlterado;

protected:
    void DefineEntity() override;

private:
    void ValidaCampos(const QString& fieldName, bool allFields) override;
    QVariant EmpresaMovimento(TKxConnection* c, qint64 conta) override;
    qint64 ClienteAdiantamento();
    // Locks the stored title row and refuses when it differs from the loaded one.
    void ConfereTitulo(qint64 titulo);
    void Cancela(TKxDataSet* baixa, TKxDataSet* titulo, qint64 chaveBaixa, qint64 chaveTitulo);

    qint64 m_codCliFor = 0;
};
