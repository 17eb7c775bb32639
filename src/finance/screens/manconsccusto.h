#pragma once

#include "formpadraogeral.h"

#include <QStringList>

#include <functional>

class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The choice of cost centres ("Centro de Custos"): the active cost centres of
// the session company with a tick each. The caller fills Selecionados with
// the keys to show ticked and reads it back; an empty list means the user
// cancelled or chose nothing.
class TmanConsCCusto : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanConsCCusto(QWidget* parent = nullptr);
    ~TmanConsCCusto() override;

    QStringList Selecionados;

    TKxDataSet* qCCusto;
    TKxDataSource* dsCCusto;
    TKxDbGrid* dbg;
    QPushButton* btnSelecionar;
    QPushButton* btnCancelar;

    // Ticks the rows whose keys are in Selecionados.
    void FormActivate();
    void btnSelecionarClick();
    void btnCancelarClick();

    // Shows the dialog modally; tests put their own in place.
    int Executa();
    static std::function<int(TmanConsCCusto*)> ModalRunner;

protected:
    void FormCreate() override;
};
