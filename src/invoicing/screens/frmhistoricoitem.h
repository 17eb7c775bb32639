#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QWidget;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;
class THistoricoItem;

// "Historico do Item": the standard item texts that orders and notes carry.
class TFrmHistoricoItem : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmHistoricoItem(QWidget* parent = nullptr);
    ~TFrmHistoricoItem() override;

    THistoricoItem* Historico() const { return m_historico; }

    QWidget* pnl;
    TKxDBEdit* Pk_Historico;
    TKxDBEdit* LabelDBEdit1;
    TKxLocateCode* FK_PRODUTO;
    TKxDBMemo* OBSERVACAO;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    THistoricoItem* m_historico;
};
