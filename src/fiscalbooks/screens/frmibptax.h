#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class TIpbtax;
class TKxDBEdit;
class TKxLocateCode;

// The approximate-tax table, per NCM/NBS and state; rows are never deleted.
class TFrmIbptax : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmIbptax(QWidget* parent = nullptr);
    ~TFrmIbptax() override;

    TIpbtax* Ipbtax() const { return m_ipbtax; }

    QWidget* pnl;
    TKxDBEdit* PK_IPBTAX;
    TKxDBEdit* NCM;
    TKxDBEdit* Descricao;
    TKxDBEdit* ALIQFED;
    TKxDBEdit* ALIQEST;
    TKxDBEdit* ALIQMUN;
    TKxDBEdit* ALIQIMPORT;
    TKxLocateCode* FK_UF;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TIpbtax* m_ipbtax;
};
