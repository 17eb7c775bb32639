#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

// One row of the movement query, with the running physical balance after it.
struct TLinhaMovEstoque {
    int FK_Empresas = 0;
    QDateTime Data;
    QString FK_UnidadeFisica;
    TKxDecimal QuantEntrada;
    TKxDecimal QuantSaida;
    QString TipoLancamento;
    TKxDecimal VlrUnitProduto;
    QString Documento;
    TKxDecimal SaldoFisico;
    qint64 PK_MovEstoque = 0;
    QString Descricao;
    QString Nome;
    QString OperFisica;
};

struct TResultadoMovEstoque {
    TKxDecimal SaldoInicial;
    TKxDecimal SaldoFinal;
    QVector<TLinhaMovEstoque> Linhas;
};

// One (company, place, product) of the balance query.
struct TLinhaSaldoEstoque {
    int FK_Empresas = 0;
    int FK_LocalEstoque = 0;
    TKxDecimal SaldoDisponivelProduto;
    TKxDecimal SaldoFisicoProduto;
    TKxDecimal SaldoReservaProduto;
    TKxDecimal SaldoReservaPedido;
    QString Descricao;
    QString NomeEmpresa;
    QString Fk_Produto;
    QString FK_UNIDADEESTOQUE;
    QString ENDERECOFISICO;
    QString Produto;
};

// The stock movement and balance queries of the stock menu, without screens.
class TConsultaEstoque {
public:
    // `movimento` is "SAIDA", "ENTRADA" or "TODAS"; `local` 0 for every place.
    // By lot, the lot movements replace the stock movements.
    static TResultadoMovEstoque MovimentoEstoque(const QString& produto, int local, const QDate& dataDe,
                                                 const QDate& dataAte, const QString& movimento, bool porLote,
                                                 const QList<int>& empresas);
    static QVector<TLinhaSaldoEstoque> SaldoEstoque(const QString& produto, int local, const QDate& data,
                                                    const QList<int>& empresas);
};
