#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QPushButton;
class TKxDBEdit;
class TKxLocateCode;
class TVlrIndice;

// "Valores de índices": the dated values of the indices. A value is saved or
// deleted at once, each in a transaction of its own; a second value on the
// same day (the same month for a monthly index) is refused by the object.
class TFrmVlrIndice1 final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmVlrIndice1(QWidget* parent = nullptr);
    ~TFrmVlrIndice1() override;

    TVlrIndice* VlrIndice() const { return m_valor; }

    QGroupBox* GroupBoxDadosCadastrais;
    TKxLocateCode* fk_indice;
    TKxDBEdit* Data;
    TKxDBEdit* valor;
    QPushButton* btnAtualizar;

    // Fills the currencies from the day's exchange rates and the monthly
    // indices from their pages, then tells the user.
    void btnAtualizarClick();

protected:
    void FormCreate() override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void DSStateChange();

    TVlrIndice* m_valor = nullptr;
};
