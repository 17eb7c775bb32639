#pragma once

#include "formpadraogeral.h"

#include <memory>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Importação de Preferência Financeira": every company's preferences; the
// chosen one is copied into the preference being inserted on the preference
// screen, with its tax rows, and saved at once.
class TmanImportaPreferenciaFin : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanImportaPreferenciaFin(QWidget* parent = nullptr);
    ~TmanImportaPreferenciaFin() override;

    std::unique_ptr<TKxDataSet> qOrigens;
    TKxDataSource* dsOrigens;
    TKxDbGrid* grdOrigens;
    QPushButton* btnImportar;
    QPushButton* btnCancelar;

    // Copies the preference under the cursor; the window closes afterwards,
    // whether the copy was saved or refused by an error.
    void btnImportarClick();

protected:
    void FormShow() override;
};
