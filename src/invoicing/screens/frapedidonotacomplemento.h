#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class TKxDBComboBox;
class TKxLocateCode;
class TPedidoNotaComplementoLink;

// The links of a complement: for which companies, clients, products,
// contract types or municipalities it holds. The edit controls follow the
// chosen kind.
class TFraPedidoNotaComplemento final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraPedidoNotaComplemento(QWidget* owner = nullptr);
    ~TFraPedidoNotaComplemento() override;

    void SetComplementoLink(TPedidoNotaComplementoLink* links, TKxDataSet* masterDataSet);
    // Arranges the controls for the kind the combo shows.
    void ArrumaControles();

    TKxDBComboBox* LabelDBComboBoxTipoLink;
    TKxLocateCode* EmpresaCliente;
    TKxLocateCode* LcCodeProduto;
    TKxLocateCode* ContratoTipo;
    TKxLocateCode* MunicipioCliFor;

    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

protected:
    void AfterSetBusiness() override;

private:
    void dsStateChange();
    bool m_arrumando = false;
};
