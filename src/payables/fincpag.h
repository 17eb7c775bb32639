#pragma once

#include "entidadecustom.h"
#include "titulo.h"

#include "kxexception.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxConnection;
class TNotaSaida;
class TfinCPagDocBaixa;
class TfinCPagApropFinanRateio;
class TfinCPagImposto;

// Refusals of the payables processes; their texts begin with "-".
class EfinCPagNaoEncontrado : public EKxError {
public:
    using EKxError::EKxError;
};
class EFinCPagNaoPermitido : public EKxError {
public:
    using EKxError::EKxError;
};
// The stored title is no longer the one the caller loaded: another
// workstation wrote it in between.
class EFinCPagAlterado : public EKxError {
public:
    using EKxError::EKxError;
};

// The situations of a payable title, by their names of old.
enum TSituacaoCPag {
    SitCPagPendente = CodigoSituacao(TSituacaoTitulo::Aberto),
    SitCPagLiberadoBanco = CodigoSituacao(TSituacaoTitulo::LiberadoBanco),
    SitCPagCancelado = CodigoSituacao(TSituacaoTitulo::Cancelado),
    SitCPagEnviadoBanco = CodigoSituacao(TSituacaoTitulo::EnviadoBanco),
    SitCPagConfirmadoBanco = CodigoSituacao(TSituacaoTitulo::ConfirmadoBanco),
    SitCPagRejeitadoBanco = CodigoSituacao(TSituacaoTitulo::RejeitadoBanco),
    SitCPagBaixaParcial = CodigoSituacao(TSituacaoTitulo::BaixaParcial),
    SitCPagBaixaTotal = CodigoSituacao(TSituacaoTitulo::BaixaTotal),
    SitCPagAguardandoCheque = CodigoSituacao(TSituacaoTitulo::AguardandoCheque),
    SitCPagAguardandoBordero = CodigoSituacao(TSituacaoTitulo::AguardandoBordero),
    SitCPagAprovacaoAlcada = CodigoSituacao(TSituacaoTitulo::AprovacaoAlcada),
    SitCPagAprovacaoControladoria = CodigoSituacao(TSituacaoTitulo::AprovacaoControladoria),
    SitCPagAprovacaoFiscal = CodigoSituacao(TSituacaoTitulo::AprovacaoFiscal),
    SitCPagRenegociado = CodigoSituacao(TSituacaoTitulo::Renegociado)
};

// Origin kinds of a payable title, and of the rows its write-offs write.
enum TOrigemCPag {
    OrigemCPagSemOrigem = 0,
    OrigemCPagAuto = 40,
    OrigemCPagBaixa = 60,
    OrigemCPagCancelaBaixa = 70,
    OrigemCPagComissao = 90,
    OrigemCPagCheque = 110,
    OrigemCPagTransferencia = 120,
    OrigemCPagDiversa = 200,
    OrigemCPagNotaEntrada = 220,
    OrigemCPagManual = 1000
};

// One instalment the company owes a supplier (FINCPAG): its checks and the
// defaults it derives, the values computed from it, the situation changes that
// log an occurrence, and its owned write-off, apportionment and tax entities.
// The apportionment and tax data sets are details of the title's, so they are
// posted and applied with it.
//
// Save and Commit run in the caller's transaction; every operation here that
// writes does too, or in one of its own that rolls back whole.
class TfinCPag : public TTituloDoLado<TfinCPag, TfinCPagDocBaixa, TfinCPagApropFinanRateio, TfinCPagImposto> {
public:
    TfinCPag();
    ~TfinCPag() override;

    TfinCPagDocBaixa* DocBaixa() { return BaixaDoTitulo(); }
    TfinCPagImposto* Imposto() { return ImpostoDoTitulo(); }

    // On: answering No to the question on a due date before the emission date
    // stops the save. Off (titles generated from documents): the question is
    // not asked at all and the save goes on.
    bool ConfirmaRetroativo() const { return m_pergunta; }
    void SetConfirmaRetroativo(bool value) { m_pergunta = value; }

    // The situation a title typed by hand starts in, by the approval flags of
    // the company's finance preference: 23, else 25, else 24, else 1.
    static int SituacaoInicial(qint64 empresa = 0);

    // Never below 0.
    TKxDecimal SaldoAPagar() { return SaldoAberto(); }
    // Late interest (rounded) and fine due at the server date.
    TKxDecimal ValorJurosAtraso() { return JurosHoje(true); }
    TKxDecimal ValorMultaAtraso() { return MultaHoje(true); }
    // The supplier's advance balance of the payables, 0 when none.
    static TKxDecimal SaldoAdiantamento(qint64 cliFor, TKxConnection* connection = nullptr);

    // Sets the situation and logs the occurrence; the caller posts and applies
    // the title.
    void AlteraSituacao(int situacao, const QString& texto);
    // Logs one occurrence of the current title, or of the title given, written
    // at once in the caller's transaction (or one of its own).
    void GravaOcorrencia(int situacao, const QString& texto);
    void GravaOcorrenciaTitulo(qint64 titulo, int situacao, const QString& texto);

    static QString DescricaoOrigem(int origemDoc, TKxConnection* connection = nullptr);

    // True when the title may be deleted by hand; raises otherwise.
    bool PodeExcluir();
    // True when the title may be changed, judged by the stored row (a title
    // not yet stored may always change); raises otherwise.
    bool PodeAlterar();

    // Posts the pending write-off of DocBaixa against the title, in the
    // caller's transaction (or one of its own). The stored title is locked
    // first and a title changed elsewhere since it was loaded is refused,
    // nothing written. A return note being cancelled makes it subtract.
    bool EfetuaBaixa(bool geraMovimento = true, TNotaSaida* notaDevolucao = nullptr);
    // The debit movement of a write-off on its account, with the title's
    // apportionment in cents; nothing for a value of 0 or less.
    void GeraMovCtaCorrente(int origemDoc, qint64 baixa, int situacao, const TKxDecimal& valor, qint64 titulo,
                            const QString& descricao, int diaPagtoOperadora, int diasCredito);
    // The link of the write-off to the current title, one row per pair.
    void GravaLinkBaixa(qint64 baixa);
    // Key of the title's newest write-off not cancelled, of that payment form
    // when one is given; 0 when none.
    qint64 UltimaBaixa(int tipoDoc = 0);

    // The processes on a whole title or on the titles of an origin document,
    // each in the caller's transaction or in one of its own that rolls back
    // whole. Counts are the title rows deleted or cancelled.
    // A title pending or waiting for approval (1, 23) goes with everything
    // that hangs on it and the pending titles its transfer made; 0 when it is
    // in another situation.
    int ExcluiTitulo(qint64 titulo);
    // The pending titles of the origin with what hangs on them; any title of
    // it in another situation but cancelled refuses the whole.
    int ExcluiTitulosOrigem(qint64 origemId, int origem);
    // devolucao 1: the note's goods came back.
    int CancelaTitulosOrigem(qint64 origemId, int origem, int devolucao);
    // Moves the open balance of the loaded pending title to a new title of the
    // other supplier and writes the old one off by a transfer; the new key.
    qint64 TransfereFornecedor(qint64 fornecedor, qint64 apropFinan, qint64 centroCusto, const QDate& vencimento,
                               const QDate& emissao);
    // Unsaved copies of the loaded title: with one apportionment row of the
    // whole instalment, or for another value with the apportionment in
    // proportion (four places, the remainder on the last row) and the taxes.
    TEntidadeCustom::Ptr<TfinCPag> CopiaTitulo(qint64 apropFinan, qint64 centroCusto);
    TEntidadeCustom::Ptr<TfinCPag> DuplicaTitulo(const TKxDecimal& valor);
    // Bank-instruction state changes of the loaded title.
    bool ConfirmaBanco();
    bool EstornaRejeicaoBanco();
    bool EstornaLiberacaoBanco();
    bool EstornaEnvioBanco();
    void ExcluiInstrPagto(qint64 titulo);

    // Writes the loaded pending title's open balance off by a reversal (140).
    bool Estorna();
    // Reverses every title of the origin but the cancelled ones.
    void EstornaTitulosOrigem(qint64 origemId, int origem);
    // Takes a return note's total off the titles of the returned note (140),
    // or gives back what returns took when the return is cancelled (141); the
    // warning lists what happened to each title.
    static void BaixaPorDevolucao(qint64 nota, int origem, QString& aviso, TNotaSaida* notaDevolucao,
                                  int tipoDoc = 140);
    void BaixaDevolucao(int tipoDoc, TNotaSaida* notaDevolucao, const TKxDecimal& valor);
    // The titles of an origin with company name and situation text, open, in key order.
    static std::unique_ptr<TKxDataSet> SqlTitulosNota(qint64 nota, int origem);

protected:
    void ValidaCampos(const QString& fieldName, bool allFields) override;
};
