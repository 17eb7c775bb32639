#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class TCest;
class TKxDBEdit;
class TKxDBMemo;

// "Tabela CEST": the tax-substitution specifier codes.
class TFrmTabelaCest : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmTabelaCest(QWidget* parent = nullptr);
    ~TFrmTabelaCest() override;

    TCest* Cest() const { return m_cest; }

    QWidget* pnl;
    TKxDBEdit* Pk_Cest;
    TKxDBEdit* CEST;
    TKxDBEdit* NCM;
    TKxDBMemo* descricao;

    void FormActivate() override;

protected:
    void FormCreate() override;

private:
    TCest* m_cest;
};
