#pragma once

#include "formpadraogeral.h"

#include <functional>

class QPushButton;

// The cell manager: one door to the screens that keep who may do what, each
// opened modally: the cells, the users, the approval levels and the kinds of
// approval limit in use. The rights the launcher handed it go on to them.
class TmanCelulaManager : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanCelulaManager(QWidget* parent = nullptr);
    ~TmanCelulaManager() override;

    void btnCelulasClick();
    void btnColaboradorClick();
    void btnAlcadasClick();
    void btnAlcadasEmUsoClick();

    QPushButton* btnCelulas;
    QPushButton* btnColaborador;
    QPushButton* btnAlcadas;
    QPushButton* btnAlcadasEmUso;
};
