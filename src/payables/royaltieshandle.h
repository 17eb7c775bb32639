#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class TfinCPag;

// Royalties owed to licensors on the sales of their licensed products: the
// working set of one row per licensor and product, and the payable titles
// made from it, one per licensor, with their log of processed periods.
class TRoyaltiesHandle final {
public:
    TRoyaltiesHandle() = delete;

    // One licensor and product.
    struct TRoyalty {
        qint64 fk_clifor = 0;
        QString nome;
        QString fk_produto;
        QString descricao;
        qint64 quantidade = 0;
        TKxDecimal percentual;
        TKxDecimal totalbruto;
        TKxDecimal icms;
        TKxDecimal cofins;
        TKxDecimal pis;
        TKxDecimal totalliquido;
        TKxDecimal vlroyalties;
    };
    // The deductions, net and royalty of a sales base: ICMS from the base
    // times the items' rates, COFINS and PIS at the product's rates, the
    // royalty at its rate of the net; money to the ten-thousandth.
    static TRoyalty Calcula(const TKxDecimal& base, const TKxDecimal& baseVezesAliqIcms, const TKxDecimal& aliqCofins,
                            const TKxDecimal& aliqPis, const TKxDecimal& percentual);
    // The working set: variant 'R' (report) or 'T' (titles); items of one
    // product under other descriptions are folded into its row.
    static QVector<TRoyalty> CarregaRoyalties(char variante, const QDate& de, const QDate& ate, int empresa,
                                              qint64 licenciador);

    // The dollar rate must be above zero.
    static void ValidaDolar(const TKxDecimal& dolar);
    // Logged periods sharing a day with [de, ate], of the licensor's titles (all when 0).
    static QVector<QPair<QDate, QDate>> PeriodosProcessados(const QDate& de, const QDate& ate, qint64 licenciador);
    // "Período já processado - " and the periods, or empty.
    static QString MensagemPeriodos(const QVector<QPair<QDate, QDate>>& periodos);
    // The last day logged for the licensor's titles; null when none.
    static QDate UltimoPeriodoProcessado(qint64 licenciador);

    struct TTituloRoyalty {
        QString NumDocto;
        int Empresa = 0;
        qint64 CliFor = 0;
        TKxDecimal Valor;
        QDate DataBase;
        QDate Vencimento;
        QString Descricao;
    };
    // Payable titles are made by invoicing, which sits above payables; it
    // installs the routine at start-up.
    using TGeraTitulo = std::function<TEntidadeCustom::Ptr<TfinCPag>(const TTituloRoyalty& titulo)>;
    static void InstalaGeraTitulo(TGeraTitulo servico);
    static constexpr int TipoDocRoyalties = 100;

    struct TParametros {
        QDate De;
        QDate Ate;
        QDate DataBase;
        qint64 Licenciador = 0;
        int Apropriacao = 0;
        int Empresa = 0;
    };
    // One title per licensor whose royalties add up above zero, each with
    // one apportionment row and one log row of the period, all in one
    // transaction. The licensors' rows are locked first and the log checked
    // after: a second workstation on the same period waits, then is refused.
    // Answers the number of titles.
    static int GeraTitulos(const TParametros& parametros);
};
