#pragma once

#include "titulobaixa.h"

#include "kxvalues.h"

#include <QDate>
#include <QString>

class TKxConnection;
class TNotaSaida;

// One payment, or settlement without cash, of a payable title
// (FINCPAGDOCBAIXA), tied to the title by FINCPAGDOCBAIXALINK. The caller
// inserts and saves the row on the title's write-off entity; the title's
// EfetuaBaixa then posts it (amounts, situation, occurrence, link, supplier
// advance, bank movement) inside the caller's transaction, or in one of its
// own that rolls back whole.
//
// The title is the owning payables entity; this class reads its current row
// through the entity base only.
class TfinCPagDocBaixa : public TTituloBaixa {
public:
    explicit TfinCPagDocBaixa(TEntidadeCustom* titulo = nullptr);

    // Writes the payables' advance row of (supplier, origin kind, origin key):
    // a new row, or the one already there rewritten. VALOR is the value for
    // "C" and its opposite for "D"; tipo "P" keeps payables' rows apart from
    // the receivables' rows of the same origin and key.
    void GravaAdiantamento(qint64 cliFor, int origemDoc, qint64 origemDocId, const TKxDecimal& valor,
                           const QString& tipoMovto, const QString& descricao, const QDate& data,
                           const QString& tipo = QStringLiteral("P"));

    // Posts the pending write-off against the title (see TfinCPag::EfetuaBaixa).
    bool Efetua(bool geraMovimento, TNotaSaida* notaDevolucao);
    // The debit movement of the write-off on its account with the title's
    // apportionment in cents; nothing for a value of 0 or less.
    void GeraMovimento(int origemDoc, qint64 baixa, int situacao, const TKxDecimal& valor, qint64 titulo,
                       const QString& descricao, int diaPagtoOperadora, int diasCredito);

    // The day a card operator takes the money: its payment day in the month
    // of the payment (the next month when that day has passed; the month's
    // last day when the month is shorter), plus the days to credit.
    static QDate DataMovimento(const QDate& pagamento, int diaPagtoOperadora, int diasCredito);
    // A return note whose cancelling is under way: the note-cancel process
    // stamps its cancel date on it before it undoes the write-offs the return
    // made, and those postings then subtract.
    static bool NotaEmCancelamento(TNotaSaida* nota);

    // Undoing the loaded write-off, in the caller's transaction or one of its
    // own: every write-off of its cheque when the cheque paid several, else
    // this one alone. A write-off already cancelled, or a title changed
    // elsewhere since it was loaded, is refused with nothing written.
    bool CancelaBaixa();
    bool CancelaBaixaTitulo();
    bool CancelarTitulosDoLote();
    // Key of the cheque that paid the write-off, 0 when none.
    qint64 ChequeDaBaixa(qint64 baixa);
    bool ChequeComVariasBaixas();
    void CancelaCheque();
    // The received cheques the write-off passed on go back to the portfolio.
    void LiberaChequeTerceiro();

    static const char* const MsgTituloAlterado;
    static const char* const MsgBaixaJaEfetuada;

protected:
    void DefineEntity() override;

private:
    void ValidaCampos(const QString& fieldName, bool allFields) override;
    QVariant EmpresaMovimento(TKxConnection* c, qint64 conta) override;
    // Locks the stored title row and refuses when it differs from the loaded one.
    void ConfereTitulo(qint64 titulo);
    // Locks the stored write-off row and refuses one already posted or cancelled.
    void ConfereBaixa(qint64 baixa);

    // The server's date read once by Efetua for the title and the movement it
    // writes; invalid outside a posting, where GeraMovimento reads its own.
    QDate m_hojeServidor;
};
