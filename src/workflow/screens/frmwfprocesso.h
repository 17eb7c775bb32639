#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QTabWidget;
class QWidget;
class TFraProcessoItem;
class TKxDBEdit;
class TWfProcesso;

// Register of the workflow processes and their ordered stages.
class TFrmWfProcesso : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmWfProcesso(QWidget* parent = nullptr);
    ~TFrmWfProcesso() override;

    TWfProcesso* Processo() const { return m_processo; }

    QWidget* pnlDados;
    TKxDBEdit* PK_PROCESSO;
    TKxDBEdit* DESCRICAO;
    QTabWidget* pcEtapas;
    QWidget* tsEtapas;
    TFraProcessoItem* FraProcessoItem;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TWfProcesso* m_processo;
};
