#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class TKxConnection;
class TKxDataSet;
class TKxField;

// The cash-flow engine: projects, day by day over a period, the open
// receivables and payables by their forecast date and the account movements
// by their date, for a set of accounts, in one of seven presentations
// ("A", "S", "SG", "SB", "SD", "AM", "DL"). The wizard writes the inputs,
// calls GeraFluxo and shows the result tables; nothing is written to the
// database. Result tables are in-memory and rebuilt by each run of their kind;
// those of other kinds keep their last run.
class TdmFlx final : public QObject {
    Q_OBJECT
public:
    explicit TdmFlx(QObject* owner = nullptr, TKxConnection* connection = nullptr);
    ~TdmFlx() override;

    // --- inputs
    QDate DataInicial;
    QDate DataFinal;
    QDate DataBaseSaldo;
    TKxDecimal SaldoInicial{0, 4};
    TKxDecimal SaldoAnterior{0, 4};
    // Delinquency percentage, to two decimals; 0 when not used.
    TKxDecimal PercInadimplencia{0, 4};
    QString TipoFluxo;
    // Movement situations taken: "1,2", "2" (reconciled) or "1".
    QString SituacoesMovCtaCorr = QStringLiteral("1,2");
    bool ConsideraPagarReceber = true;
    bool ConsideraContaCorrente = true;
    bool ConsideraLanctosFixos = true;
    int FiltroApropFinan = 0;
    int FiltroCentroCusto = 0;
    bool IncideTitulosPrevisao = false;
    // Account keys separated by commas; anything but integers is refused.
    QString ContasCorrentes;

    // --- outputs and run state
    TKxDecimal SaldoAtual{0, 4};
    TKxDecimal SaldoFinal{0, 4};
    TKxDecimal SaldoReal{0, 4};
    TKxDecimal SaldoEfetivo{0, 4};
    TKxDecimal TotalPagar{0, 4};
    TKxDecimal TotalPago{0, 4};
    TKxDecimal TotalReceber{0, 4};
    TKxDecimal TotalRecebido{0, 4};
    TKxDecimal SaldoPeriodo{0, 4};
    int DiasUteis = 0;
    QString OrigensFixas;
    QString SituacoesExcluidas;
    int ApropFinanAtual = 0;
    int CentroCustoAtual = 0;
    bool IncluiRegistro = false;
    QString SentidoAtual;
    qint64 OrigemDocIdAtual = 0;

    // --- result tables
    TKxDataSet* qFluxoAnalitico;
    TKxDataSet* qFluxoSintetico;
    TKxDataSet* qFluxoSaldo;
    TKxDataSet* qFluxoSinteticoBanco;
    TKxDataSet* qFluxoAnaliticoCPagar_SB;
    TKxDataSet* qFluxoAnaliticoCReceber_SB;
    TKxDataSet* qFluxoSinteticoDiario;
    TKxDataSet* qFluxoAnaliticoMensal;
    TKxDataSet* qFluxoAnalitico_DL;

    // One run of the kind in TipoFluxo. Errors end the run and propagate,
    // except those of one row of kinds S, SG and AM, which are shown and skipped.
    void GeraFluxo();
    void MontaFluxo();

    // "P", "D", "S" give "S" (outflow); anything else "E" (inflow).
    static QString SentidoDoMovimento(const QString& codigo);
    // True when the settlement a movement points to belongs to a title made
    // by a fixed revenue or expense (origin 40).
    bool BaixaDeLanctoFixo(qint64 origemDocId, const QString& sentido);
    int GrupoDaApropriacao(int apropFinan);
    // The reconciled credits of the day in every account, reduced by the percentage.
    TKxDecimal CreditoEfetivoDoDia(const TKxDecimal& percentual, const QDate& dia);
    TKxDecimal RecebidoDoTituloNaData(qint64 crec, const QDate& dia);

    // One title or movement row as the loaders read it.
    struct TRegistro {
        qint64 Chave = 0;
        qint64 Conta = 0;
        int Situacao = 0;
        int TipoDoc = 0;
        QDate Data;         // forecast date of a title, date of a movement
        QDate Liquidacao;
        QString TipoMovto;  // "E"/"S" of a title, "C"/"D" of a movement
        QString DescricaoTitulo;
        QString DistribuicaoLucros;
        QString Titulo;
        QString DoctoOrigem;
        TKxDecimal Valor{0, 4};       // parcel of a title, value of a movement
        TKxDecimal ValorMovto{0, 4};  // open value of a title, value of a movement
        int OrigemDoc = 0;
        qint64 OrigemDocId = 0;
        qint64 CliFor = 0;
        QString Nome;
        QVariant ApropFinan;          // null when the record has no apportionment
        QString Descricao;
        TKxDecimal ValorRateio{0, 4};
        QVariant CentroCusto;
        QString ReceitaDespesa;
        bool Movimento = false;
    };

private:
    struct TBaixa {
        bool Achou = false;
        TKxDecimal Parcela{0, 4};
        QDate Previsao;
    };

    void CarregaContasReceber();
    void CarregaContasPagar();
    void CarregaTitulos(bool receber);
    void CarregaMovimentos(const QString& letra);
    void Filtra(const TRegistro& r, bool sintetico);
    void DespachaTitulo(const TRegistro& r);
    TRegistro LeRegistro(const QVector<QVariant>& linha, bool movimento) const;

    // Result table builders and writers, by kind.
    void CriaFluxoAnalitico();
    void GravaTituloAnalitico(const TRegistro& r);
    void GravaMovimentoAnalitico(const TRegistro& r, const QString& letra, bool fixo);

    void CriaFluxoSintetico();
    void GravaSintetico(const TRegistro& r);
    void PassaSaldoSintetico();
    void PassaSaldoDiario();

    void CriaFluxoSinteticoBanco();
    void CriaFluxoSinteticoDiario();
    void CriaFluxoAnaliticoCPagarSB();
    void CriaFluxoAnaliticoCReceberSB();
    void GravaTituloSB(const TRegistro& r);
    void GravaTituloSD(const TRegistro& r);
    void GravaTituloDetalheSB(const TRegistro& r);
    void GravaMovimentoSB(const TRegistro& r, const QString& letra);
    void GravaMovimentoSD(const TRegistro& r, const QString& letra);
    void GravaMovimentoDetalheSB(const TRegistro& r, const QString& letra);

    void CriaFluxoAnaliticoMensal();
    void GravaTituloAM(const TRegistro& r);

    void CriaFluxoAnaliticoDL();
    void InsereSaldoInicialDL();
    void GravaTituloDL(const TRegistro& r, const QString& letra);
    void GravaMovimentoDL(const TRegistro& r, const QString& letra, bool fixo);
    void TotalizaFluxoDL();

    void PassaSaldo(TKxDataSet* ds);
    void Totaliza(TKxDataSet* ds);
    void RemoveZerados(TKxDataSet* ds, const QStringList& campos);

    // Look-ups shared by the writers.
    TBaixa TituloBaixado(qint64 baixa, bool pagar, bool soDeTerceiros = false);
    QString NomeDaBaixa(qint64 baixa, bool pagar);
    QString Banco(qint64 conta);
    QString DescricaoApropriacao(int aprop);
    QString DescricaoCentroCusto(int centro);
    TKxDecimal Reduz(const TKxDecimal& valor) const;
    void MostraErroLinha(const QString& texto);

    // The row of a key in a result table: current when found, else a new row
    // being appended. Grava posts and remembers a new row's key.
    bool Posiciona(TKxDataSet* ds, const QString& chave);
    void Grava(TKxDataSet* ds, const QString& chave);
    // The by-bank row of a record's bank and day; gives the bank and the key.
    QString PosicionaBanco(const TRegistro& r, QString& banco);

    QString ListaDeContas() const;
    QString ListaDeSituacoes() const;
    bool SoLanctosFixos() const;
    void ProcessaMensagens();

    TKxConnection* m_connection;
    QHash<TKxDataSet*, QHash<QString, qint64>> m_chaves;
    QHash<TKxDataSet*, QString> m_pendente;
    QSet<QString> m_gruposSentido;
    QHash<qint64, QString> m_bancos;
    QHash<int, int> m_grupos;
    QHash<int, QString> m_apropDescricao;
    QHash<int, QString> m_centroDescricao;
    QVector<QDate> m_dias;
    struct TDiaConta {
        QDate Dia;
        qint64 Conta;
    };
    QVector<TDiaConta> m_diasContas;
    int m_contador = 0;
};
