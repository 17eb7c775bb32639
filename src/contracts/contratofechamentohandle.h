#pragma once

#include "contratofechamentodao.h"
#include "kxvalues.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class TKxConnection;
class TKxDataSet;

// One contract item of the closing (a row of TContratoFechamentoDAO::GetSQLContratos).
struct TItemFechamento {
    qint64 pk_contratoitem = 0;
    QString fk_produto;
    QString DescProd;
    int DiaVencimento = 1;
    int MesesContrato = 1;  // the billing period's months; 12 is annual
    TKxDecimal Qtde, QtdeAcumulada;
    TKxDecimal VlrUnit, VlrAdic, VlrFDS, VlrFaixa1, VlrFaixa2, VlrFaixa3;
    TKxDecimal PercFDS, Perc1, Perc2, Perc3;
};

// One time entry with its stored minutes (a row of TContratoFechamentoDAO::GetSQLOS).
struct TLancamentoOS {
    qint64 pk_osti = 0;
    QDateTime DtHoraFim;
    int HorasNormais = 0;
    int HorasFDS = 0;
    int HorasFaixa1 = 0;
    int HorasFaixa2 = 0;
    int HorasFaixa3 = 0;
};

// The working-hour table of an entry's contract and the entry's times.
struct TQuadroOS {
    QString PeriodoNormal, PeriodoFaixa1, PeriodoFaixa2, PeriodoFaixa3;  // "HHMM-HHMM"
    QDateTime Inicio, Fim;
    QString AlmocoIni, AlmocoFim, JantarIni, JantarFim, Abono;  // "hh:mm"
};

// The minutes of one time entry.
struct TMinutosOS {
    double Totais = 0;
    double Normais = 0;
    double FDS = 0;
    double Faixa1 = 0;
    double Faixa2 = 0;
    double Faixa3 = 0;
    double Almoco = 0;
    double Jantar = 0;
    double Abono = 0;
};

// The closing of one item: hours, money and the billing row written.
struct TResultadoFechamento {
    qint64 pk_CONTRATOITEMCOBRANCA = 0;
    QDate DataCobranca;
    QString Item;
    TKxDecimal HorasNormais, HorasAdic, HorasFDS, HorasFaixa1, HorasFaixa2, HorasFaixa3;
    TKxDecimal TotalNormais, TotalAdic, TotalFDS, TotalFaixa1, TotalFaixa2, TotalFaixa3;
    TKxDecimal ValorCobrado;
};

// The monthly closing of hour-sold contracts: each time entry of OSTI is
// split into normal, weekend and extra-band minutes by the contract's
// working-hour table, and the selected entries of an item are summed,
// priced and written as the item's one unbilled billing row with its detail.
// The minutes are stepped exactly as they always were: stored minutes and
// past bills rely on them (an entry from 08:00 to 12:00 gives 239).
class TContratoFechamentoHandle final {
public:
    explicit TContratoFechamentoHandle(TKxConnection* connection = nullptr);

    void CarregaContratos(const TFiltroFechamento& filtro, TKxDataSet* destino);
    void CarregaOS(qint64 contrato, TKxDataSet* destino, const QDate& dataInicial, const QDate& dataFim);
    void CarregaFaturamento(qint64 contrato, TKxDataSet* destino);

    // Computes the minutes of one entry and stores them in OSTI at once (in a
    // transaction of their own); with `linha` its columns take the shown text
    // of each count. False when the contract has no working-hour table or the
    // client no default billing address (the entry is skipped).
    bool CalculaHorasOS(qint64 osKey, TKxDataSet* linha = nullptr);
    // The minutes of an entry; `feriado`: it starts on a holiday of the company's municipality.
    static TMinutosOS CalculaMinutos(const TQuadroOS& quadro, bool feriado);

    // Sums the selected entries into `resultado` and replaces the item's
    // unbilled closing with a new billing row and its detail, in one
    // transaction: a failure leaves the earlier closing as it was.
    void GeraFaturamento(const QSet<qint64>& selecionadas, const QVector<TLancamentoOS>& os,
                         const TItemFechamento& item, TResultadoFechamento& resultado);
    // Steps of the sum alone (no database).
    static void SomaFaturamento(const QSet<qint64>& selecionadas, const QVector<TLancamentoOS>& os,
                                const TItemFechamento& item, TResultadoFechamento& resultado);

    // Minutes of the interval from `inicio` to `fim` inside the daily band "HHMM" to "HHMM".
    static int ContaMinutosFaixa(const QString& inicioFaixa, const QString& fimFaixa, const QDateTime& fim,
                                 const QDateTime& inicio);
    // Minutes from b to a.
    static double DiferencaMinutos(const QDateTime& a, const QDateTime& b);
    // "HHMM" for a number of minutes (90 gives "0130").
    static QString FormataHoras(int minutos);

    // Rows of the query as items and entries, for the wizard and the tests.
    QVector<TItemFechamento> ItensDosContratos(const TFiltroFechamento& filtro);
    // The current row of the contract-item data set (CarregaContratos) and
    // every row of the time-entry data set (CarregaOS), as the closing reads them.
    static TItemFechamento ItemDaLinha(TKxDataSet* contratos);
    static QVector<TLancamentoOS> LancamentosDe(TKxDataSet* os);
    QVector<TLancamentoOS> LancamentosDoContrato(qint64 contrato, const QDate& dataInicial, const QDate& dataFim);

    QStringList& Mensagens() { return m_mensagens; }

private:
    TKxConnection* m_connection;
    QStringList m_mensagens;
};
