#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

#include <optional>

// The filters of the purchase listing, as the query takes them. Empty texts,
// supplier and group 0, no order number and null dates mean "not filtered";
// every value travels as a parameter.
struct TFiltroListagemCompras {
    QString ProdutoInicial;
    QString ProdutoFinal;
    int FornecedorInicial = 0;
    int FornecedorFinal = 0;
    QDate DataInicial;  // issue date
    QDate DataFinal;
    std::optional<qint64> PedidoInicial;
    std::optional<qint64> PedidoFinal;
    int GrupoInicial = 0;
    int GrupoFinal = 0;
    QDate EntregaInicial;  // scheduled delivery
    QDate EntregaFinal;
    QString Agrupamento = QStringLiteral("data");  // "data", "pedido", "fornecedor", "produto", "grupo"
    QString Estado = QStringLiteral("todos");      // "pendentes", "finalizados", "todos"
};

// The queries of the purchase listing: one row per delivery line of the
// company's purchase orders in the chosen states.
class TListagemComprasDAO final {
public:
    static TSqlComando SqlListagem(int empresa, const TFiltroListagemCompras& filtro);
    // The order numbers the search forms offer, column "Número".
    static TSqlComando SqlNumerosPedido(int empresa, const QString& estado);
    // The state condition of a state word ("todos" for any other word).
    static QString CondicaoEstado(const QString& estado);
};

class TListagemComprasFacade final {
public:
    static TSqlComando SqlListagem(int empresa, const TFiltroListagemCompras& filtro)
    {
        return TListagemComprasDAO::SqlListagem(empresa, filtro);
    }
    static TSqlComando SqlNumerosPedido(int empresa, const QString& estado)
    {
        return TListagemComprasDAO::SqlNumerosPedido(empresa, estado);
    }
};
