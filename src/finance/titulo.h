#pragma once

#include "fincalcjuros.h"
#include "sqlcomando.h"

#include "entidadecustom.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TKxConnection;
class TKxDataSet;

// The write-off's own checks refused it: the message is the checks' text, for
// the caller to put in its context.
class EBaixaRecusada : public EKxError {
public:
    using EKxError::EKxError;
};

// The situation a receivable or payable title and its write-offs are stored
// with (FK_SITUACAO): the values are the keys of FINSITUACAO.
enum class TSituacaoTitulo : int {
    Aberto = 1,  // the payables call it pending
    LiberadoBanco = 2,
    Cancelado = 3,
    EnviadoBanco = 4,
    ConfirmadoBanco = 5,
    // A receivable in collection at the bank; a payable's instruction the bank refused.
    Banco = 6,
    RejeitadoBanco = 6,
    LiberadoProtesto = 7,
    Protestado = 8,
    BaixaParcial = 9,
    BaixaTotal = 10,
    Editavel = 15,
    AguardandoCheque = 20,
    AguardandoBordero = 22,
    AprovacaoAlcada = 23,
    AprovacaoControladoria = 24,
    AprovacaoFiscal = 25,
    Renegociado = 26,
    Aguardando = 99
};

// The stored number of a situation.
constexpr int CodigoSituacao(TSituacaoTitulo situacao)
{
    return static_cast<int>(situacao);
}

// What a receivable and a payable title share: the values worked out of a
// title's row and of a write-off's row, the kind of a write-off, the checks of
// the fields both titles have, the write-off's link and the lookups of the
// situation and origin texts. Each side names its own tables and columns
// through a TLadoTitulo; its tables and SQL stay its own.
namespace titulo {

// The tables and columns of one side (receivables or payables).
struct TLadoTitulo {
    const char* Tabela;          // FINCREC
    const char* Chave;           // PK_CREC
    const char* Alias;           // REC, in the SQL built here
    const char* Previsao;        // DTPREVISAOREC
    const char* Liquidado;       // VALORRECEBIDO
    const char* BrutoLiquidado;  // VALORBRUTORECEBIDO
    const char* Rateio;          // FINCRECAPROPRATEIO
    const char* ChaveRateio;     // PK_CRECAPROPRATEIO
    const char* ColunaTitulo;    // FK_CREC, in the apportionment and the link
    const char* Link;            // FINCRECDOCBAIXALINK
    const char* ChaveLink;       // PK_CRECDOCBAIXALINK
    const char* LinkBaixa;       // FK_CRECDOCBAIXA
    // Columns of the write-off row.
    const char* BaixaValor;   // VALORDOCTOREC
    const char* BaixaJuros;   // VALORJUROSREC
    const char* BaixaMulta;   // VALORMULTAREC
    const char* BaixaNumero;  // NUMDOCTOREC
    const char* BaixaData;    // DTRECEBIMENTO
};

extern const TLadoTitulo Receber;
extern const TLadoTitulo Pagar;

// The amounts of a title's row and what the write-offs need of it.
struct TValoresTitulo {
    qint64 Chave = 0;
    qint64 CliFor = 0;
    int TipoDoc = 0;
    qint64 Conta = 0;
    QDate Emissao;
    QString Numero;
    TKxDecimal Parcela, Juros, Multa, OutrosAcres, Desconto, Abatimento, OutrasDeduc;
    // What the write-offs took so far: net and gross.
    TKxDecimal Liquidado, BrutoLiquidado;

    TKxDecimal TotalAcrescimos() const { return Juros + Multa + OutrosAcres; }
    TKxDecimal TotalDeducoes() const { return Desconto + Abatimento + OutrasDeduc; }
    TKxDecimal ValorLiquido() const { return Parcela + TotalAcrescimos() - TotalDeducoes(); }
    // What is left to settle; a negative balance reads as zero with four places.
    TKxDecimal Saldo() const;
};

// An empty column reads as `seVazio`.
TValoresTitulo LeTitulo(const TLadoTitulo& lado, TKxDataSet* ds, const TKxDecimal& seVazio = TKxDecimal());

// The amounts of a write-off's row; an empty column reads as zero with four places.
struct TValoresBaixa {
    QString Numero;
    TKxDecimal Bruto, Juros, Multa, OutrosAcres, Desconto, Abatimento, OutrasDeduc, Adiantamento;

    TKxDecimal TotalAcrescimos() const { return Juros + Multa + OutrosAcres; }
    // The advance used counts as a deduction.
    TKxDecimal TotalDeducoes() const { return Desconto + Abatimento + OutrasDeduc + Adiantamento; }
    TKxDecimal ValorLiquido() const { return Bruto + TotalAcrescimos() - TotalDeducoes(); }
};

TValoresBaixa LeBaixa(const TLadoTitulo& lado, TKxDataSet* ds);

// A write-off's kind: by renegotiation when its document says so, else total
// when it covers the open balance (both cut, not rounded, to cents), else partial.
TSituacaoTitulo TipoBaixa(const TValoresBaixa& baixa, const TKxDecimal& saldo);

// The value a compensation row offsets against a write-off of the other
// side: what is left of the write-off after its other deductions, at most the
// offset title's balance, in cents. Not above 0 means nothing is left.
TKxDecimal ValorCompensacao(const TKxDecimal& valor, const TKxDecimal& outrasDeducoes, const TKxDecimal& saldo);

// The payment forms whose write-offs never move an account (reversals,
// returns and the settlements without money).
bool SemMovimento(int tipoDoc);

// What one write-off settles: the values its new row is filled with (see
// TTituloBaixa::Lanca). A value left empty leaves its column as the new row
// has it; the date, the value and the document are the side's columns.
struct TLancamento {
    QDate Data;               // DTRECEBIMENTO, DTPAGAMENTO
    QDate DtEmissaoDocto;     // invalid: not filled
    QDateTime DtOcorrencia;   // invalid: not filled
    int TipoDoc = 0;
    QString NumDocto;
    TKxDecimal ValorDocto;
    // None: the title's account when it has one, unless ContaDoTitulo is off.
    std::optional<qint64> ContaCorrente;
    bool ContaDoTitulo = true;
    std::optional<TKxDecimal> Desconto;
    std::optional<TKxDecimal> Abatimento;
    std::optional<TKxDecimal> OutrasDeducoes;
    QString DescricaoDeducoes;  // empty: not filled
    std::optional<TKxDecimal> Juros;
    std::optional<TKxDecimal> Multa;
    std::optional<TKxDecimal> OutrosAcrescimos;
    QString DescricaoAcrescimos;  // empty: not filled
    std::optional<qint64> Usuario;
    std::optional<QString> Observacao;
    // Off: the row is posted as given, without the write-off's checks (a
    // renegotiation closes the old title whatever those checks ask).
    bool Confere = true;
};

// The link of a write-off to its title, one row per pair, in the caller's transaction.
void GravaLinkBaixa(TKxConnection* c, const TLadoTitulo& lado, qint64 titulo, qint64 baixa);

// The advance balance of a client or supplier in FINADIANTAMENTOCLI: the sum
// of the rows the side's condition on TIPO keeps; 0 when none.
TKxDecimal SaldoAdiantamento(qint64 cliFor, const QString& condicaoTipo, TKxConnection* connection = nullptr);

// The texts of FINSITUACAO and FINORIGEMDOC; empty when the key is unknown.
QString DescricaoSituacao(int situacao, TKxConnection* connection = nullptr);
QString DescricaoOrigem(int origemDoc, TKxConnection* connection = nullptr);

// The interest of the open balance at `hoje` by the title's rate (monthly
// unless TIPOJUROSAPARTIR is "D"); none before DTJUROSAPARTIR or without it.
std::optional<TFinCalcJuros> CalculoJuros(TKxDataSet* ds, const TKxDecimal& saldo, const QDate& hoje);

// --- the checks of the columns both titles have, in the order the screens
// show them; failures go to the entity's AddError.
using TChecaCampo = std::function<bool(const char* campo)>;

// Client, instalment, kind of document, situation, index and issue date.
void ValidaObrigatorios(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa);
// The due date (a date before the issue asks whether it is retroactive when
// `pergunta` is on; No stops the save) and the forecast column of the side,
// filled by the finance preference's rule (`prazo`, `tipo`) or the due date.
void ValidaVencimento(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa, const TLadoTitulo& lado,
                      bool pergunta, const QString& prazo, const QString& tipo);
void ValidaMulta(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa);
// Interest, discount and the texts of the other additions and deductions; a
// discount date without a value is refused on `campoDesconto`.
void ValidaJurosDescontos(TEntidadeCustom* titulo, TKxDataSet* ds, const TChecaCampo& checa,
                          const QString& campoDesconto);

// The open amounts of the side's titles by apportionment and forecast date
// (or its month), for the cash flow; lists are keys separated by commas.
TSqlComando SqlFluxoApropriacao(const TLadoTitulo& lado, const QString& empresas, const QString& contas,
                                bool saldoSimples, bool excluiCobranca, int planoAlternativo, bool aPartirDeHoje,
                                bool anteriorAHoje, bool porMes, const QDate& dataIni, const QDate& dataFim,
                                const QString& centrosCusto);

} // namespace titulo

// The entity base of a receivable and a payable title: the amounts worked out
// of its current row, the link of its apportionment and tax details, and the
// texts of its situation and origin.
class TTitulo : public TEntidadeCustom {
public:
    explicit TTitulo(const titulo::TLadoTitulo& lado) : m_lado(lado) {}

    const titulo::TLadoTitulo& Lado() const { return m_lado; }
    // The amounts of the current row; an empty column reads as 0.
    titulo::TValoresTitulo Valores();
    TKxDecimal TotalAcrescimos();
    TKxDecimal TotalDeducoes();
    TKxDecimal ValorLiquido();

    static QString DescricaoSituacao(int situacao, TKxConnection* connection = nullptr);

    // A new title shares in the profit distribution unless changed.
    void Insert() override;

    // What is left to settle, never below 0.
    TKxDecimal SaldoAberto();

protected:
    // The interest of the open balance at the server's date, when it runs.
    std::optional<TFinCalcJuros> CalculoJurosHoje();
    // The interest of the open balance at the server's date, rounded as the
    // calculation rounds or not; 0 when none runs.
    TKxDecimal JurosHoje(bool arredondado);
    // The fine of the current row at the server's date: none before
    // DTMULTAAPARTIR, without an open balance, or (semDataNada) without the date.
    TKxDecimal MultaHoje(bool semDataNada);
    // The apportionment and tax entities read the current title's rows and
    // are posted and applied with it.
    void LigaDetalhes(TEntidadeCustom* rateio, TEntidadeCustom* imposto);

    void ValidField(const QString& fieldName, bool allFields) override;
    // The side's own checks, after the base's.
    virtual void ValidaCampos(const QString& fieldName, bool allFields) = 0;

private:
    const titulo::TLadoTitulo& m_lado;
};

// A side's title entity (TLado, by CRTP) with the write-off, apportionment and
// tax entities it owns: made when the title is defined, freed with it. The
// side names its table as its screens and logs know it ("finCPag").
template <class TLado, class TBaixa, class TRateio, class TImposto>
class TTituloDoLado : public TTitulo {
public:
    TRateio* Rateio()
    {
        EnsureDefined();
        return m_rateio.get();
    }

protected:
    TTituloDoLado(const titulo::TLadoTitulo& lado, const char* tabela) : TTitulo(lado), m_tabela(tabela) {}

    TBaixa* BaixaDoTitulo()
    {
        EnsureDefined();
        return m_baixa.get();
    }
    TImposto* ImpostoDoTitulo()
    {
        EnsureDefined();
        return m_imposto.get();
    }

    void DefineEntity() override
    {
        SetTableName(QString::fromLatin1(m_tabela));
        SetKeyField(QString::fromLatin1(Lado().Chave));
        SetRefreshCache(true);
        m_pergunta = true;
        TLado* titulo = static_cast<TLado*>(this);
        m_baixa = TEntidadeCustom::Create<TBaixa>(titulo);
        m_rateio = TEntidadeCustom::Create<TRateio>(titulo);
        m_imposto = TEntidadeCustom::Create<TImposto>(titulo);
        LigaDetalhes(m_rateio.get(), m_imposto.get());
    }
    void Cleanup() override
    {
        m_baixa.reset();
        m_rateio.reset();
        m_imposto.reset();
    }

    // On: a due date before the issue date asks whether it is retroactive,
    // and No stops the save. Off (titles generated from documents): nothing
    // is asked and the save goes on.
    bool m_pergunta = true;

private:
    const char* m_tabela;
    TEntidadeCustom::Ptr<TBaixa> m_baixa;
    TEntidadeCustom::Ptr<TRateio> m_rateio;
    TEntidadeCustom::Ptr<TImposto> m_imposto;
};
