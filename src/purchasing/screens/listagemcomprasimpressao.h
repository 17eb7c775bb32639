#pragma once

#include "relatoriodocumento.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TRelatorioProjeto;

// The printed purchase listing, laid out in code: one layout per grouping
// ("data", "pedido", "fornecedor", "produto", "grupo"), landscape, the
// standard header with the title and the four filter texts, a group per key
// with its totals, "*" at the end of each line received in excess, and the
// legend "* Excedentes" on the footer.
class TListagemComprasImpressao final {
public:
    explicit TListagemComprasImpressao(const QString& agrupamento);
    ~TListagemComprasImpressao();
    TListagemComprasImpressao(const TListagemComprasImpressao&) = delete;
    TListagemComprasImpressao& operator=(const TListagemComprasImpressao&) = delete;

    // The report's name for the grouping: "ListagemPedidosPorData" and its sisters.
    static QString NomeRelatorio(const QString& agrupamento);
    // "Listagem de Pedidos de Compras por Data" and its sisters.
    static QString Titulo(const QString& agrupamento);
    static QString TextoEstado(const QString& estado);
    // Products, or else groups (first group other than "0"); " " without both.
    static QString TextoProdutos(const QString& produtoInicial, const QString& produtoFinal,
                                 const QString& grupoInicial, const QString& grupoFinal);
    static QString TextoFornecedoresPeriodo(const QString& fornecedorInicial, const QString& fornecedorFinal,
                                            const QDate& dataInicial, const QDate& dataFinal);
    static QString TextoPedidosEntrega(const QString& pedidoInicial, const QString& pedidoFinal,
                                       const QDate& entregaInicial, const QDate& entregaFinal);

    // Takes the grid's rows; false, and nothing printed, when they are not open.
    bool Conecta(TKxDataSet* dados);
    // The standard strip, the formats and the four header texts.
    void Prepara(const QString& estado, const QString& produtos, const QString& fornecedoresPeriodo,
                 const QString& pedidosEntrega);
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const;

private:
    QString m_agrupamento;
    std::unique_ptr<TRelatorioProjeto> m_projeto;
};
