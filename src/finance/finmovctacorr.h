#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TfinTransCta;
class TfinMovCtaImposto;

// Situations of a movement with a fixed meaning.
enum TSituacaoMovCtaCorr { SitMovAberto = 1, SitMovConciliado = 2, SitMovCancelado = 3, SitMovEstornado = 4 };

// Origin kinds of a movement with a fixed meaning here.
enum TOrigemMovCtaCorr {
    OrigemBaixaReceber = 50,
    OrigemBaixaPagar = 60,
    OrigemMovCtaCorr = 80,
    OrigemTransferencia = 85,
    OrigemCheque = 110,
    OrigemManual = 1000
};

// One credit or debit of a company bank account (FINMOVCTACORR): its checks,
// the operations other areas call on movements (reversal by origin,
// reconciliation and its cancelling, the occurrence log, cancelling of
// cheques), the balance read and the minimum-balance alert. The balances
// themselves are kept by the database from the movement rows.
//
// Every writing operation runs in the caller's transaction when one is open,
// else in one of its own; a refusal leaves nothing written.
class TfinMovCtaCorr : public TEntidadeCustom {
public:
    TfinMovCtaCorr();
    ~TfinMovCtaCorr() override;

    TfinTransCta* TransCta();
    TfinMovCtaImposto* MovCtaImposto();

    // Opens the main data set, appends, and marks the movement for profit distribution.
    void Insert() override;
    // The minimum-balance alert of the current row's account (of the
    // validation data set); a screen that keeps the movement in a data set of
    // its own calls it after every apply of that data set.
    void AfterCommit() override;

    // On the current row of the validation data set.
    bool PodeAlterar();
    bool PodeExcluir();
    // Reconciles an open movement (situation 1) at the date; a movement in any
    // other situation is refused as PodeAlterar refuses it.
    bool Concilia(const QDate& data);
    // Undoes the reconciliation of a reconciled movement (situation 2); any
    // other situation is refused as PodeAlterar refuses it.
    bool CancelaConciliacao();
    void GravaOcorrencia(int situacao, const QString& texto);

    // Reverses the open movements of an origin document on an account; False
    // when it has none. A reconciled one refuses the whole reversal before any
    // row changes.
    bool EstornaMovimentosOrigem(int origemDoc, qint64 origemDocId, qint64 conta);
    // Reconciles the first movement of an origin document on an account;
    // False when there is none.
    bool ConciliaMovimentoOrigem(int origemDoc, qint64 origemDocId, qint64 conta, const QDate& data);

    static void GravaOcorrenciaMovimento(qint64 movimento, int situacao, const QString& texto,
                                         TKxConnection* connection = nullptr);
    static void CancelaCheques(const QString& numCheque, qint64 conta, TKxConnection* connection = nullptr);
    static QString DescricaoSituacao(int situacao, TKxConnection* connection = nullptr);
    static QString DescricaoOrigemDoc(int origemDoc, TKxConnection* connection = nullptr);
    static QString BancoDaConta(qint64 conta, TKxConnection* connection = nullptr);
    static QString NomeBanco(const QString& banco, TKxConnection* connection = nullptr);
    static qint64 MunicipioCliFor(qint64 cliFor, TKxConnection* connection = nullptr);
    static QDate ProximoDiaUtil(bool prorroga, qint64 municipio, const QDate& data,
                                TKxConnection* connection = nullptr);

    // The balance of the accounts at the end of the date (reconciled one when
    // `conciliado` is 1), plus, when asked, the open titles forecast up to the
    // start of the period. An invalid date gives 0. Account keys must be
    // integers.
    static TKxDecimal SaldoInicialContas(const QStringList& contas, int conciliado, const QDate& data,
                                         const QDate& dataInicial, const QDate& dataFinal, bool incidePrevisao,
                                         TKxConnection* connection = nullptr);
    // Raises the minimum-balance alert of the first account once when its
    // balance falls to or below its minimum, and re-arms it when it rises above.
    static void VerificaSaldoMinimo(const QStringList& contas, TKxConnection* connection = nullptr);

    // The texts of the occurrence log.
    static const char* const OcorrGravacao;
    static const char* const OcorrConciliado;
    static const char* const OcorrConciliacaoCancelada;
    static const char* const OcorrEstorno;
    static const char* const OcorrTransferencia;

protected:
    void DefineEntity() override;
    void Cleanup() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    void RecusaAlteracao();

    TEntidadeCustom::Ptr<TfinTransCta> m_transCta;
    TEntidadeCustom::Ptr<TfinMovCtaImposto> m_movCtaImposto;
};

// The taxes of a movement (FINMOVCTAIMPOSTO), kept with it.
class TfinMovCtaImposto final : public TEntidadeCustom {
public:
    explicit TfinMovCtaImposto(TfinMovCtaCorr* owner = nullptr) : m_owner(owner) {}
    TfinMovCtaCorr* Owner() const { return m_owner; }

protected:
    void DefineEntity() override;

private:
    TfinMovCtaCorr* m_owner;
};
