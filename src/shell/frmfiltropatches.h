#pragma once

#include "grfrmpadrao.h"
#include "patchrequisicoes.h"

class QDateEdit;
class TKxLocateCode;

// "Filtros": the period, product and company of an average-cost recalculation.
class TFrmFiltroPatches : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmFiltroPatches(QWidget* parent = nullptr);

    // Shows the form modally; false when cancelled.
    static bool PedeFiltros(TFiltroPrecoMedio& filtro);
    TFiltroPrecoMedio Filtro() const;
    // "&Ok": refuses a company that is not a number.
    void Confirma();

    QDateEdit* edtDataInicio;
    QDateEdit* edtDataFim;
    TKxLocateCode* edtProduto;
    TKxLocateCode* edtEmpresa;
};
