#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class TEcf_Red_Z;
class TfraEcfRedZTotal;
class TKxDBEdit;
class TKxLocateCode;

// "Redução Z": the Z reductions of the session company's printers, saved
// with their totalizers.
class TFrmReducaoZ final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmReducaoZ(QWidget* parent = nullptr);
    ~TFrmReducaoZ() override;

    TEcf_Red_Z* Reducao() const { return m_reducao; }

    QGroupBox* pnlDados;
    TKxDBEdit* Pk_Reducao;
    TKxLocateCode* Fk_Ecf;
    TKxDBEdit* DataMov;
    TKxDBEdit* Coo_Fin;
    TKxDBEdit* CRZ;
    TKxDBEdit* CRO;
    TKxDBEdit* Vlr_Final;
    TKxDBEdit* Vlr_Bruto;
    QGroupBox* grpTotalizadores;
    TfraEcfRedZTotal* fraTotalizadores = nullptr;

    static QString SqlPesquisa(int empresa);
    // The printer lookup's condition: the company's printers only.
    static QString CondicaoEcf(int empresa);

protected:
    void FormCreate() override;

private:
    void DSStateChange();

    TEcf_Red_Z* m_reducao = nullptr;
};
