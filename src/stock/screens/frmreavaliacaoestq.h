#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class TFraReavaliacaoItem;
class TKxDBEdit;
class TReavaliacaoEstq;

// "Reavaliação de Estoque": documents that turn one product into another or
// revalue it in place, and the button that processes them on a date the user
// gives. A processed document can no longer be edited.
class TFrmReavaliacaoEstq final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmReavaliacaoEstq(QWidget* parent = nullptr);
    ~TFrmReavaliacaoEstq() override;

    TReavaliacaoEstq* Reavaliacao() const { return m_reavaliacao; }

    QGroupBox* pnlCabecalho;
    TKxDBEdit* Pk_reavaliacao;
    TKxDBEdit* DataProc;
    TKxDBEdit* DataGeracao;
    QPushButton* btn1;
    QTabWidget* pgcItens;
    QWidget* tsItens;
    TFraReavaliacaoItem* fraItens = nullptr;

    void btn1Click();
    // Processes the document on screen on the date.
    void Processa(const QDate& data);
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void DSDataChange();

protected:
    void FormCreate() override;

private:
    TReavaliacaoEstq* m_reavaliacao;
};
