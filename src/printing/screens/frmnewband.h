#pragma once

#include "grfrmpadrao.h"

class QComboBox;
class QLabel;
class QPushButton;
class TDataSetGroup;

// "Nova Banda": which of the group's data sets a new band repeats over.
class TFrmNewBand final : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmNewBand(QWidget* parent = nullptr);

    void Fill(TDataSetGroup* group);
    QString SelectedTable() const;
    // OK: refused with a warning while no data set is chosen.
    void btnOkClick();

    QLabel* Label1;
    QComboBox* cbTables;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
};
