#pragma once

#include "titulo.h"

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class TKxConnection;
class TKxDataSet;
class TfinInstantaneo;
namespace kxsql {
class TTransacaoPropria;
}

namespace titulobaixa {

// Write-off amounts keep four decimals even when a column is empty.
TKxDecimal Zero();
TKxDecimal Decimal(const QVariant& valor);
TKxDecimal Valor(TKxDataSet* ds, const char* campo);

// How one side words its write-off's checks and moves its account.
struct TLadoBaixa {
    const char* Rotulo;     // "Valor Recebido": must be above zero
    const char* Limite;     // "Valor Recebido": what deductions may not exceed
    const char* Operacao;   // "Recebimento": the question, the net value, the date
    const char* Titulo;     // "Receber": the balance in the question
    const char* Abreviado;  // "Recebto.": the value in the question
    // A net value of zero is allowed only in these forms (0 ends the list).
    int FormasSemLiquido[4];
    const char* MsgSemLiquido;
    const char* MsgDescricaoAcrescimo;
    // The form whose value far above the balance asks nothing; -1 for none.
    int FormaSemPergunta;
    const char* TipoMovto;  // "C" for a receipt, "D" for a payment
    // A reconciled movement carries its reconciliation date and mark.
    bool MarcaConciliacao;
};

extern const TLadoBaixa Receber;
extern const TLadoBaixa Pagar;

// What a payment form says of the account movement of its write-offs
// (FINTIPODOC): whether it makes one, and a card operator's days.
struct TFormaBaixa {
    bool GeraMovimento = false;
    int DiaPagtoOperadora = 0;
    int DiasCredito = 0;
};

TFormaBaixa LeForma(TKxConnection* c, int tipoDoc);

// One account movement of a write-off.
struct TMovimentoBaixa {
    int OrigemDoc = 0;
    qint64 Baixa = 0;
    int Situacao = 0;
    TKxDecimal Valor;
    qint64 Titulo = 0;
    QString Descricao;
    int DiaPagtoOperadora = 0;
    int DiasCredito = 0;
    // Invalid: the server's date is read.
    QDate Ocorrencia;
};

} // namespace titulobaixa

// The entity base of a write-off of a receivable or payable title: its title,
// the amounts worked out of its row, its kind, the user's check, the wrapping
// of its field checks, the checks and postings both sides make alike and its
// account movement. What each side posts besides, and the cancelling, stay
// with the side.
class TTituloBaixa : public TEntidadeCustom {
public:
    TTituloBaixa(const titulo::TLadoTitulo& lado, const titulobaixa::TLadoBaixa& ladoBaixa, TEntidadeCustom* titulo)
        : m_titulo(titulo), m_lado(lado), m_ladoBaixa(ladoBaixa)
    {
    }

    TEntidadeCustom* Titulo() const { return m_titulo; }
    void SetTitulo(TEntidadeCustom* titulo) { m_titulo = titulo; }

    // The amounts of the current row; an empty column reads as zero with four places.
    titulo::TValoresBaixa Valores();
    TKxDecimal TotalAcrescimos();
    // The advance used counts as a deduction.
    TKxDecimal TotalDeducoes();
    TKxDecimal ValorLiquido();
    TKxDecimal ValorBruto();
    // 9 partial, 10 total, 26 by renegotiation: the write-off and the title's
    // open balance before it, both cut (not rounded) to cents.
    int TipoBaixa();
    // Raises when the user is not in WFCOOPERADOR.
    bool VerificaUsuario(qint64 usuario);

    // Inserts the write-off row of `lancamento` and posts it to the data set,
    // checked unless it says otherwise; refused checks cancel the row and
    // raise EBaixaRecusada. The posting against the title is the side's.
    void Lanca(const titulo::TLancamento& lancamento);

    // The day a card operator's money moves: its payment day from the
    // write-off's day (the next month's when that day has passed, the month's
    // last day when the month is shorter), plus the days to credit.
    static QDate DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito);

protected:
    // The amounts of the title's loaded row; empty columns read as zero with four places.
    titulo::TValoresTitulo ValoresTitulo();
    // The side's checks, wrapped by ValidField in the write-off's refusal text.
    virtual void ValidaCampos(const QString& fieldName, bool allFields) = 0;
    void ValidField(const QString& fieldName, bool allFields) override;

    // The checks both sides make, in the order their screens show them. The
    // account and the form are required.
    void ValidaContaForma(TKxDataSet* ds, const titulo::TChecaCampo& checa);
    // The value (above zero unless it only carries other additions; twice the
    // title's balance or more asks first, and No stops the save), the
    // deductions' limits, the net value, the texts of the other deductions
    // and additions, and a cheque's issue date, the write-off's by default.
    void ValidaValores(TKxDataSet* ds, const titulo::TChecaCampo& checa, bool allFields, const TKxDecimal& saldo);

    // Marks the row in edit with its kind and the logged user, gives it the
    // title's account when it names none (a title without one is refused),
    // writes it and links it to the title, in the caller's transaction.
    void PostaBaixa(TKxDataSet* baixa, int situacao, qint64 contaTitulo, qint64 chaveTitulo, qint64 chaveBaixa);

    // The movement of the loaded write-off on its account with the title's
    // apportionment in the movement's proportion, in cents; nothing for a
    // value of 0 or less, an account required. Failures arrive as "-Erro na
    // transferência de informações para movimentação em conta corrente !...".
    void GravaMovimento(const titulobaixa::TMovimentoBaixa& movimento);
    // A failed posting: its transaction rolled back, and the write-off's and
    // the title's values in memory as they were before it.
    static void Desfaz(kxsql::TTransacaoPropria& transacao, std::optional<TfinInstantaneo>& antesTitulo,
                       std::optional<TfinInstantaneo>& antesBaixa);
    // The company the movement is booked to.
    virtual QVariant EmpresaMovimento(TKxConnection* c, qint64 conta) = 0;

    TEntidadeCustom* m_titulo;

private:
    const titulo::TLadoTitulo& m_lado;
    const titulobaixa::TLadoBaixa& m_ladoBaixa;
};
