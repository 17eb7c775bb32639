#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QPushButton;
class QTabWidget;
class TKxDBEdit;
class TKxLocateCode;
class TPedidoNota;
class TPedidoNotaNaturezaExtra;

// The extra natures of operation of a note, with their own tax bases and
// values and the import-declaration data of each.
class TFraPedidoNotaNaturezaExtra : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraPedidoNotaNaturezaExtra(QWidget* owner = nullptr);
    ~TFraPedidoNotaNaturezaExtra() override;

    void SetPedidoNota(TPedidoNota* nota);
    TPedidoNotaNaturezaExtra* Naturezas() const;

    // --- handlers
    void dsStateChange();
    void FK_MacroExit();
    void LdbVlrContabilExit();
    void EdtAliqIpiExit();
    void EdtPercPobreExit();
    void FK_PRODUTOAfterSearch();
    void btnDIClick();

    QPushButton* btnDI = nullptr;
    QWidget* pnlNatureza = nullptr;
    QTabWidget* pgc = nullptr;
    QWidget* tbsIcms = nullptr;
    QWidget* tbsIpi = nullptr;
    QWidget* tbsIss = nullptr;
    QWidget* tbsPisCofins = nullptr;
    QWidget* tbsPartilha = nullptr;
    TKxLocateCode* FK_CFOP = nullptr;
    TKxDBEdit* LdbVlrContabil = nullptr;
    TKxLocateCode* FK_Macro = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDBEdit* EdtAliq = nullptr;
    TKxDBEdit* EdtBaseIpi = nullptr;
    TKxDBEdit* EdtVlrIpi = nullptr;
    TKxDBEdit* EdtAliqIpi = nullptr;
    TKxDBEdit* BasePis = nullptr;
    TKxDBEdit* VlrPis = nullptr;
    TKxDBEdit* BaseCofins = nullptr;
    TKxDBEdit* VlrCofins = nullptr;
    TKxDBEdit* EdtBaseDest = nullptr;
    TKxDBEdit* EdtAliqIcmsDest = nullptr;
    TKxDBEdit* EdtVlrFcp = nullptr;
    TKxDBEdit* EdtPercPobre = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    TPedidoNota* m_nota = nullptr;
};
