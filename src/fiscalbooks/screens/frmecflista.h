#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class TECFConfigImport;
class TfraECFListaItem;
class TKxDBEdit;
class TKxLocateCode;

// "Cadastro Maquinas": the import configurations of the session company and
// their machines. The configuration takes the session company before its one
// save, in the save's own transaction.
class TFrmECFLista final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmECFLista(QWidget* parent = nullptr);
    ~TFrmECFLista() override;

    TECFConfigImport* Configuracao() const { return m_config; }

    QGroupBox* PnlLista;
    TKxLocateCode* fk_Empresas;
    TKxDBEdit* pk_configimport;
    TKxLocateCode* fk_cfop;
    TKxLocateCode* fk_cfopsubst;
    QWidget* PnlItens;
    TfraECFListaItem* fraItens = nullptr;

    static int EmpresaSessao();

protected:
    void FormCreate() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void DSStateChange();

    TECFConfigImport* m_config = nullptr;
};
