#pragma once

#include "grfrmpadrao.h"
#include "patchrequisicoes.h"

class QDateEdit;
class QLineEdit;
class QSpinBox;

// "Filtros": the period, product and company of an average-cost recalculation.
class TFrmFiltroPatches : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmFiltroPatches(QWidget* parent = nullptr);

    // Shows the form modally; false when cancelled.
    static bool PedeFiltros(TFiltroPrecoMedio& filtro);
    TFiltroPrecoMedio Filtro() const;

    QDateEdit* edtDataInicio;
    QDateEdit* edtDataFim;
    QLineEdit* edtProduto;
    QSpinBox* edtEmpresa;
};
