#pragma once

#include "sqlcomando.h"

#include <QList>
#include <QString>

#include <memory>

class TKxDataSet;

// The SQL of quotations. Keys, codes and name parts travel as bound values;
// lists of keys and statuses are integers written into the text.
class TCotacaoDAO final {
public:
    TCotacaoDAO() = delete;

    // The company's quotations in the given statuses (all when the list is
    // empty): "Código", "Comprador", "Criação", "Status".
    static TSqlComando SQLConsultaCotacoes(int empresa, const QList<int>& status);
    // The request schedule rows linked to the quotation's schedule rows, with
    // the linked quantity as "qtdFat".
    static TSqlComando SQLProgramacaoSCCotacao(qint64 cotacao);
    // The supplier's winning items still short of ordering, of the company's
    // quotations (of one when cotacao is above 0).
    static TSqlComando SQLPendenteFornecedor(int empresa, qint64 cotacao, int fornecedor);
    // Per cost centre, the quantities of the request items linked to the quotation items.
    static TSqlComando SQLCentrosCustoItens(const QList<qint64>& itens);
    // The supplier, when it has award schedule rows in the company's quotations.
    static TSqlComando SQLFornecedorProgramacao(int empresa, qint64 cotacao, int fornecedor);
    // Suppliers as "Codigo", "Fornecedor": every supplier, or the product's;
    // a name part keeps those whose name holds it.
    static TSqlComando SQLFornecedores(bool todos, const QString& produto, const QString& parteNome);
    // Offers for the product in the company's other quotations; of the
    // supplier only unless any supplier will do.
    static TSqlComando SQLCotacoesProduto(int empresa, qint64 cotacao, int fornecedor, const QString& produto,
                                          bool qualquerFornecedor);
    static TSqlComando SQLCondPagtoFornecedor(qint64 cotacao, int fornecedor);
    static QString SQLCondicoesPagamento();
    // At most five offers of the product in the quotation, with VlrTotal.
    static TSqlComando SQLComparativoProduto(qint64 cotacao, const QString& produto);
    // The item, when one of its schedule rows is in process.
    static TSqlComando SQLItemEmTramite(qint64 cotacaoItem);
    // fk_operfisica of the fiscal formula.
    static TSqlComando SQLOperacaoFisicaMacro(const QString& macro);
    // The product's fiscal classifications; the product goes in :Fk_produto.
    static QString SQLClassificacoesProduto();
    static QString SQLStatus();
    // The purchase orders made from the quotation's items: DATA, NUMERO,
    // DESCRICAO (supplier name, 50 characters), PK.
    static TSqlComando SQLPedidosCotacao(qint64 cotacao);
    // The header of the supplier's sheet of the quotation: supplier, buyer,
    // contact, terms and the remark sent (the supplier's, else the
    // quotation's when it is to be sent).
    static TSqlComando SQLCabecalhoPlanilha(qint64 cotacao, int fornecedor);
    // The lines of the supplier's sheet: the items with the supplier's offers.
    static TSqlComando SQLItensPlanilha(qint64 cotacao, int fornecedor);
    // The rows of the quotation report, one per offer of the session company's
    // quotations (one quotation and supplier, or a range of quotations).
    static TSqlComando SQLRelatorioCotacao(qint64 cotacaoInicial, qint64 cotacaoFinal, bool soVencedores,
                                           bool semValores, bool umFornecedor, qint64 cotacao, int fornecedor,
                                           bool descricaoReduzida);
    // Quotation, supplier and product of the offers the report can show.
    static TSqlComando SQLListaRelatorio(bool soVencedores);

    // The key of the first active default buyer; 0 when there is none.
    static int CompradorPadrao();
    // SQLStatus opened; the caller owns it.
    static std::unique_ptr<TKxDataSet> AbreStatus();

    // The suppliers to choose for offers: "Codigo", "Fornecedor"; every
    // supplier, or those registered for the product.
    static TSqlComando SQLFornecedoresSelecao(bool doProduto, const QString& produto);
    // 1 when the supplier is registered for the product.
    static TSqlComando SQLFornecedorProdutoExiste(int fornecedor, const QString& produto);
};
