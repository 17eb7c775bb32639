#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class TECF_Sped;
class TKxDBEdit;
class TKxLocateCode;

// "Cadastro de ECF": the session company's fiscal printers as the SPED
// files describe them.
class TFrmECF final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmECF(QWidget* parent = nullptr);
    ~TFrmECF() override;

    TECF_Sped* Ecf() const { return m_ecf; }

    QGroupBox* pnlDados;
    TKxDBEdit* Pk_Ecf;
    TKxDBEdit* Modelo;
    TKxDBEdit* Num_Serie;
    TKxDBEdit* Num_Caixa;
    TKxDBEdit* Cod_MFD;
    TKxLocateCode* Fk_empresa;

    // The search: the session company's printers.
    static QString SqlPesquisa(int empresa);

protected:
    void FormCreate() override;

private:
    void DSStateChange();

    TECF_Sped* m_ecf = nullptr;
};
