#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QAction;
class TKxDBEdit;
class TKxLocateCode;
class TPrecoVendaSped;

// "Preço de Venda para SPED": the monthly sale prices of the session
// company, typed or generated for a range of months from the issued sales.
class TFrmPrecoVendaSped : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPrecoVendaSped(QWidget* parent = nullptr);
    ~TFrmPrecoVendaSped() override;

    TPrecoVendaSped* Preco() const { return m_preco; }

    QWidget* pnlEdit;
    TKxLocateCode* Fk_produto;
    TKxDBEdit* EdtVlr;
    TKxDBEdit* EdtData;
    QAction* BtnGerar;

    void BtnGerarClick();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void KxPageControlChange() override;

private:
    TPrecoVendaSped* m_preco;
};
