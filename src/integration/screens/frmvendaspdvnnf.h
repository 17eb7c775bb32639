#pragma once

#include "grfrmpadraowizard.h"

class QButtonGroup;
class QDateEdit;
class QLineEdit;
class QStackedWidget;
class TKxDbGrid;
class TKxLocateCode;

// "Consulta de Vendas PDV": the filters of the point-of-sale sales query
// (dates, clients, COO or sale numbers); its result page stays empty, as
// the query itself is not defined.
class TFrmVendasPDVNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmVendasPDVNNF(QWidget* parent = nullptr);
    ~TFrmVendasPDVNNF() override;

    enum TFiltro { fData = 0, fCliente, fCOO, fVenda };
    void EscolheFiltro(int filtro);

    QWidget* tsFiltros;
    QWidget* tsDados;
    QButtonGroup* rgFiltros;
    QStackedWidget* pgFiltros;
    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
    TKxLocateCode* edtClienteInicial;
    TKxLocateCode* edtClienteFinal;
    QLineEdit* edtCOOInicial;
    QLineEdit* edtCOOFinal;
    TKxLocateCode* edtVendaInicial;
    TKxLocateCode* edtVendaFinal;
    TKxDbGrid* dbgDados;
};
