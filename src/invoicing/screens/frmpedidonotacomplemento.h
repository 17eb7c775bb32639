#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QTabWidget;
class QWidget;
class TFraPedidoNotaComplemento;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;
class TPedidoNotaComplemento;

// "Complemento de Notas/Pedidos": the defaults that documents the program
// creates take, and the links that say for which documents they hold.
// Profiles are never deleted.
class TFrmPedidoNotaComplemento final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmPedidoNotaComplemento(QWidget* parent = nullptr);
    ~TFrmPedidoNotaComplemento() override;

    TPedidoNotaComplemento* Complemento() const { return m_complemento; }

    // The formula look-ups' conditions for the typed operation.
    void FK_MACROBeforeSearch();
    void KxLocateCode3BeforeSearch();

    QWidget* pnlDados;
    TKxLocateCode* FK_CONDPAGTO;
    TKxLocateCode* FK_OPERNOTAFINALIDADE;
    TKxLocateCode* FK_SERIENOTA;
    TKxLocateCode* FK_MACRO;
    TKxLocateCode* KxLocateCode1;
    TKxDBComboBox* DesdobrIPI;
    TKxLocateCode* FK_TRANSP;
    TKxLocateCode* KxLocateCode2;
    TKxLocateCode* KxLocateCode3;
    TKxLocateCode* ldbFk_ClasFiscal;
    TKxDbCheckBox* LabelDbCheckBox1;
    TKxDbCheckBox* LabelDbCheckBox2;
    TKxDBEdit* LabelDBEdit1;
    QTabWidget* pgcLinks;
    QWidget* tbsItens;
    TFraPedidoNotaComplemento* FraLinks;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void DSStateChange();
    int OperacaoDigitada() const;

    TPedidoNotaComplemento* m_complemento;
};
