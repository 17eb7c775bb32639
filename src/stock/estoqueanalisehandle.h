#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

// The stock analysis (CARDEX): for one company, a range of product groups and
// a period, compares each product's closing value recorded by the
// average-cost ledger with opening + entries - exits, and totals by group.
// Amounts are exact decimals of four places.
class TEstoqueAnaliseHandle {
public:
    struct TProduto {
        int fk_grupoProd = 0;
        QString grupoDescr;
        QString fk_produto;
        QString prodDescr;
        TKxDecimal QtdSaldoAnt, VlrAnterior, QtdEntrada, VlrEntrada, QtdSaida, VlrSaida;
        TKxDecimal VlrFinalCalc, VlrFinal, QtdFinal, VlrDifFinal;
    };
    struct TGrupo {
        int fk_grupoProd = 0;
        QString grupoDescr;
        TKxDecimal QtdSaldoAnt, VlrAnterior, VlrEntrada, VlrSaida, VlrFinalCalc, VlrFinal, QtdFinal, VlrDifFinal;
    };
    struct TMovimento {
        int fk_grupoProd = 0;
        QString GrupoDescr;
        QString fk_produto;
        QString ProdDescr;
        QDate data;
        TKxDecimal qtdMov;
        QString TipoMov;  // "E" or "S"
        TKxDecimal vlrUnit, custoMedio, qtdEstoque, custoMedioTotal, vlrTotal;
        qint64 pk_precomedio = 0;
        QString descricao;
    };

    // Runs the analysis; lists of places and operations are comma lists of
    // keys (empty: no restriction). Refuses ("-Produto não localizado no
    // Cache.") a movement or closing balance of a product outside the table.
    void Analisar(int empresa, int grupoIni, int grupoFim, bool mostrarTodos, const TKxDecimal& diferencaMinima,
                  const QDate& dataIni, const QDate& dataFim, const QString& locais = QString(),
                  const QString& operacoes = QString());

    // The product rows that pass the filter, by group and product.
    QVector<TProduto> Produtos() const;
    // Every product row of the range, filtered or not, by product key.
    const QVector<TProduto>& TodosProdutos() const { return m_produtos; }
    // The groups of the filtered products with something to show.
    QVector<TGrupo> Grupos() const;
    // The ledger rows of the period by product, date and key.
    const QVector<TMovimento>& Movimentos() const { return m_movimentos; }
    QVector<TMovimento> MovimentosDoProduto(const QString& produto) const;

    // Progress of each phase: text, position, maximum (wait box).
    std::function<void(const QString&, int, int)> Progresso;

private:
    void CarregaMovimentos(int empresa, int grupoIni, int grupoFim, const QDate& de, const QDate& ate,
                           const QString& locais, const QString& operacoes);
    void LeSaldoInicial(int empresa, int grupoIni, int grupoFim, const QDate& data, const QString& locais);
    void AcumulaMovimentos();
    void LeSaldoFinal(int empresa, const QDate& data, const QString& locais);
    void AcumulaGrupos();
    bool PassaFiltro(const TProduto& p) const;
    int IndiceProduto(const QString& produto) const;
    void Passo(const QString& texto, int posicao, int maximo) const;

    QVector<TProduto> m_produtos;
    QVector<TGrupo> m_grupos;
    QVector<TMovimento> m_movimentos;
    bool m_mostrarTodos = true;
    TKxDecimal m_diferencaMinima;
};
