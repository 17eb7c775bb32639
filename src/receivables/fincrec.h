#pragma once

#include "entidadecustom.h"
#include "titulo.h"

#include "kxexception.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxConnection;
class TKxDataSet;
class TfinCRecDocBaixa;
class TfinCRecApropFinanRateio;
class TfinCRecImposto;

// Raised by the operations on the titles of an origin document.
class EfinCRecNaoEncontrado : public EKxError {
public:
    using EKxError::EKxError;
};
class EfinCRecNaoPermitido : public EKxError {
public:
    using EKxError::EKxError;
};

namespace fincrec {
// Writes the rows of the data set and its details at once. Inside a caller's
// transaction the data set keeps its change log until the commit, so the
// caller's own Commit would write the same rows a second time (a repeated key
// or a false conflict): the log is merged here instead.
void AplicaAgora(TKxDataSet* dataSet);
// Merges the change logs of the data set and its details.
void MergeAgora(TKxDataSet* dataSet);
} // namespace fincrec

// The situations the receivables set or test, by their names of old.
enum TSituacaoCRec {
    SitCRecAberto = CodigoSituacao(TSituacaoTitulo::Aberto),
    SitCRecLiberadoBanco = CodigoSituacao(TSituacaoTitulo::LiberadoBanco),
    SitCRecCancelado = CodigoSituacao(TSituacaoTitulo::Cancelado),
    SitCRecEnviadoBanco = CodigoSituacao(TSituacaoTitulo::EnviadoBanco),
    SitCRecConfirmadoBanco = CodigoSituacao(TSituacaoTitulo::ConfirmadoBanco),
    SitCRecBanco = CodigoSituacao(TSituacaoTitulo::Banco),
    SitCRecLiberadoProtesto = CodigoSituacao(TSituacaoTitulo::LiberadoProtesto),
    SitCRecProtestado = CodigoSituacao(TSituacaoTitulo::Protestado),
    SitCRecBaixaParcial = CodigoSituacao(TSituacaoTitulo::BaixaParcial),
    SitCRecBaixaTotal = CodigoSituacao(TSituacaoTitulo::BaixaTotal),
    SitCRecEditavel = CodigoSituacao(TSituacaoTitulo::Editavel),
    SitCRecRenegociado = CodigoSituacao(TSituacaoTitulo::Renegociado),
    SitCRecAguardando = CodigoSituacao(TSituacaoTitulo::Aguardando)
};

// Origin kinds of a title or of the rows its receipts write.
enum TOrigemCRec {
    OrigemCRecAuto = 40,
    OrigemCRecBaixa = 50,
    OrigemCRecCancelaBaixa = 70,
    OrigemCRecRenegociacao = 150,
    OrigemCRecDiversa = 200,
    OrigemCRecNotaSaida = 215,
    OrigemCRecManual = 1000
};

// One instalment a client owes the company (FINCREC): its checks and the
// defaults it derives, the values computed from it, the situation changes that
// log an occurrence, and its owned receipt, apportionment and tax entities.
//
// Save and Commit run in the caller's transaction. The bank and protest steps
// post and apply the title with its occurrence in the caller's transaction, or
// in one of their own that rolls back whole.
class TfinCRec : public TTituloDoLado<TfinCRec, TfinCRecDocBaixa, TfinCRecApropFinanRateio, TfinCRecImposto> {
public:
    TfinCRec();
    ~TfinCRec() override;

    TfinCRecDocBaixa* Baixa() { return BaixaDoTitulo(); }
    TfinCRecImposto* Impostos() { return ImpostoDoTitulo(); }

    // On: a due date before the issue date asks whether it is retroactive, and No
    // stops the save. Off (batch generation): nothing is asked and the save goes on.
    bool Interativo() const { return m_pergunta; }
    void SetInterativo(bool value) { m_pergunta = value; }
    // The client whose advances a receipt writes and checks; 0 = the title's.
    qint64 CodCliFor() const { return m_codCliFor; }
    void SetCodCliFor(qint64 value);
    // On: AfterSave copies the finance preference's and the collection
    // instruction's defaults into the title.
    bool UsaInstrucaoCobranca() const { return m_usaInstrucaoCobranca; }
    void SetUsaInstrucaoCobranca(bool value) { m_usaInstrucaoCobranca = value; }


    // Never below 0.
    TKxDecimal SaldoAReceber() { return SaldoAberto(); }
    // Interest and fine due at the server date.
    TKxDecimal CalculaJuros() { return JurosHoje(false); }
    TKxDecimal CalculaMulta() { return MultaHoje(false); }

    // The client's advance balance of the receivables, 0 when none.
    static TKxDecimal SaldoAdiantamento(qint64 cliFor, TKxConnection* connection = nullptr);

    // Logs one occurrence of the current title, written at once.
    void GravaOcorrencia(int situacao, const QString& texto);
    // Sets the situation (and adds a boleto value of 0.01 or more to the
    // instalment, rescaling the apportionment) and logs the occurrence; the
    // caller posts and applies the title.
    void AlteraSituacao(int situacao, const QString& texto, const TKxDecimal& valorBoleto = TKxDecimal());

    bool LiberaBanco();
    bool ConfirmaBanco();
    bool EstornaLiberacaoBanco();
    bool EstornaEnvioBanco();
    bool LiberaParaProtesto();
    bool Protesta();
    bool EstornaLiberacaoProtesto();
    bool EstornaProtesto();

    // Rescales the apportionment rows of the title to its current instalment
    // value, in cents, the remainder on the last row.
    void RecalculaRateio(qint64 titulo);

    // Posts the pending receipt of `Baixa` against the title, in the caller's
    // transaction (or one of its own). The stored title is locked first and a
    // title changed elsewhere since it was loaded is refused, nothing written.
    bool EfetuaBaixa(bool geraMovimento = true, bool conciliado = false, class TPedidoNota* notaDevolucao = nullptr);
    void GravaLinkBaixa(qint64 baixa);
    void GeraMovCtaCorr(int origemDoc, qint64 baixa, int diasCredito, int diaPagtoOperadora, const QString& descricao,
                        qint64 titulo, const TKxDecimal& valor, int situacao);

    static QString DescricaoOrigemDoc(int origemDoc, TKxConnection* connection = nullptr);
    static qint64 EmpresaDaConta(qint64 conta, TKxConnection* connection = nullptr);

    // True when the title may be changed (situations 1, 9, 15); raises otherwise.
    bool VerificaAlteracao();
    // True when the title may be deleted by hand; raises otherwise.
    bool VerificaExclusao();

    // The titles of an origin document (kind + key), each set applied at once
    // in the caller's transaction (or in one of their own). Counts are the
    // titles deleted or cancelled.
    int ExcluiTitulosPendentesOrigem(qint64 origemId, int origem);
    int ExcluiTitulosOrigem(qint64 origemId, int origem);
    int ExcluiTitulo(qint64 titulo);
    // devolucao 1: the note's goods came back.
    int CancelaTitulosOrigem(qint64 origemId, int origem, int devolucao);
    void EstornaTitulosOrigem(qint64 origemId, int origem, int tipoDoc);
    void EstornaTitulo(int tipoDoc);
    // Posts a reversal receipt of the value; nothing is posted when it does
    // not pass its checks.
    void BaixaEstorno(int tipoDoc, class TPedidoNota* notaDevolucao, const TKxDecimal& valor);
    // An unapplied copy of the source's current title for a new value, its
    // apportionment and taxes in proportion; the caller saves and commits it.
    static TEntidadeCustom::Ptr<TfinCRec> CopiaTitulo(TfinCRec* origem, const TKxDecimal& novoValor);
    void GravaOcorrenciaTitulo(qint64 titulo, int situacao, const QString& texto);
    void AtribuiNumeroBancario(qint64 titulo, const QString& numero);
    void AtribuiNumeroBancarioConta(qint64 titulo, const QString& numero, qint64 conta);

    // Takes a return note's total off the open titles of the sale note by
    // reversal receipts, as the general parameters say; the text lists what
    // happened to each title (empty when there is nothing to report).
    static void BaixaPorDevolucao(qint64 notaVenda, int origem, QString& mensagem, class TPedidoNota* notaDevolucao,
                                  int tipoDoc = 140);
    // The titles of an origin with company name and situation text, open.
    static std::unique_ptr<TKxDataSet> SqlTitulosOrigem(qint64 origemId, int origem);

protected:
    void ValidaCampos(const QString& fieldName, bool allFields) override;
    void AfterSave() override;

private:
    void AplicaInstrucaoCobranca();
    // One bank or protest step: situation, date, post, apply, occurrence.
    bool MudaSituacao(int situacao, const QString& texto, bool retiraBoleto);

    bool m_usaInstrucaoCobranca = false;
    qint64 m_codCliFor = 0;
};
