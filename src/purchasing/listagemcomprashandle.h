#pragma once

#include "listagemcomprasdao.h"

#include <QDate>
#include <QString>

class TKxDataSet;

// The filters page of the purchase listing as typed: keys and order numbers
// as text, so that a text that is not a number is refused by the check
// instead of reaching the query. Supplier and group "0" mean none.
struct TFiltrosListagemDigitados {
    QString ProdutoInicial;
    QString ProdutoFinal;
    QString FornecedorInicial;
    QString FornecedorFinal;
    QDate DataInicial;
    QDate DataFinal;
    QString PedidoInicial;
    QString PedidoFinal;
    QString GrupoInicial;
    QString GrupoFinal;
    QDate EntregaInicial;
    QDate EntregaFinal;
};

// A failed check: the message and the field to focus ("ProdutoInicial",
// "ProdutoFinal", "FornecedorInicial", "FornecedorFinal", "DataInicial",
// "DataFinal", "PedidoInicial", "PedidoFinal", "GrupoInicial", "GrupoFinal",
// "EntregaInicial", "EntregaFinal").
struct TFalhaListagem {
    QString Mensagem;
    QString Campo;
    bool Falhou() const { return !Mensagem.isEmpty(); }
};

// Checks, opening and client-side order of the purchase listing.
class TListagemComprasHandle final {
public:
    // The state word of the three boxes: "todos", "pendentes" or
    // "finalizados"; empty when none is ticked.
    static QString Estado(bool todos, bool pendentes, bool finalizados);
    // Every check of the filters page runs, in order, whatever complete range
    // came first; the first failure is answered. Without delivery dates when
    // only fully served orders are listed.
    static TFalhaListagem ValidaFiltros(const TFiltrosListagemDigitados& filtros, bool somenteFinalizados);
    // The typed filters as the query takes them (checked before).
    static TFiltroListagemCompras Filtro(const TFiltrosListagemDigitados& filtros, const QString& agrupamento,
                                         const QString& estado);

    // Opens the data set, when given, with its controls off under "Abrindo...".
    static void AbreListagem(TKxDataSet* dados);
    // The grouping's client-side order under "Processando..."; first row.
    static void OrdenaListagem(TKxDataSet* dados, const QString& agrupamento);
    static QString CamposOrdem(const QString& agrupamento);
};
