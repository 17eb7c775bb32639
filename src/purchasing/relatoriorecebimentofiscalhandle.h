#pragma once

#include "relatoriorecebimentofiscaldao.h"

#include <QList>
#include <QString>

class TKxDataSet;

// The states and the subtitle the four state boxes of the incoming-note
// report give; no states when no box is checked.
struct TSelecaoStatusNotas {
    QList<int> Status;
    QString Subtitulo;
};

// A failed check of the report's filters: the message and the field to focus
// ("NotaInicial", "NotaFinal", "ProdutoInicial", "ProdutoFinal",
// "FornecedorInicial", "FornecedorFinal", "DataInicial", "DataFinal").
struct TFalhaFiltro {
    QString Mensagem;
    QString Campo;
    bool Falhou() const { return !Mensagem.isEmpty(); }
};

// The filters as typed: numbers and suppliers as text, so that a text that
// is not a number is refused by the check instead of reaching the query.
struct TFiltrosDigitados {
    QString NotaInicial;
    QString NotaFinal;
    QString ProdutoInicial;
    QString ProdutoFinal;
    QString FornecedorInicial;
    QString FornecedorFinal;
    QDate DataInicial;
    QDate DataFinal;
};

// SQL choice by kind ("analitico" or "sintetico").
class TRelatorioRecebimentoFiscalFacade final {
public:
    static TSqlComando SQLRelatorio(const QString& tipo, int empresa, const TFiltroRecebimentoFiscal& filtro);
    static TSqlComando SQLNumerosNotas(int empresa, const QList<int>& status)
    {
        return TRelatorioRecebimentoFiscalDAO::SQLNumerosNotas(empresa, status);
    }
};

// Opening, client-side order and the computed item values of the report.
class TRelatorioRecebimentoFiscalHandle final {
public:
    static TSelecaoStatusNotas SelecaoStatus(bool todas, bool recebidas, bool emAberto, bool recebidoFisico);
    // Every check runs in order, whatever range was complete before; the
    // first failure is answered. "Comprador" stays in the supplier messages,
    // the users know them so.
    static TFalhaFiltro ValidaFiltros(const TFiltrosDigitados& filtros, bool analitico);
    // The typed filters as the query takes them (checked before).
    static TFiltroRecebimentoFiscal Filtro(const TFiltrosDigitados& filtros, bool analitico, const QString& ordem,
                                           const QList<int>& status);

    static void AbreRelatorio(TKxDataSet* query);
    // The client-side order of the key; first row.
    static void OrdenaSintetico(TKxDataSet* query, const QString& ordem);
    // The client-side order of the key, then each row's total with IPI and
    // its ICMS and IPI per unit; first row.
    static void OrdenaAnalitico(TKxDataSet* query, const QString& ordem);
};
