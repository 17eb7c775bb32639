#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

class QPushButton;
class TItemProgramacaoEntrega;
class TKxDataSet;
class TKxDBEdit;

// The delivery schedule of one order item: dated portions of its quantity and
// what was delivered of each; a portion can be settled by hand.
class TFraPedidoItemPrazoEntrega : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraPedidoItemPrazoEntrega(QWidget* owner = nullptr);
    ~TFraPedidoItemPrazoEntrega() override;

    void SetProgramacao(TItemProgramacaoEntrega* programacao);
    void SetDataSetMestre(TKxDataSet* dataSet);

    // The grid texts of "Excedente " and Saldo for the current row.
    QString TextoExcedente() const;
    QString TextoSaldo() const;

    // --- handlers
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void dsStateChange();
    void dsDataChange();
    void btnLiqProgramacaoClick();

    QPushButton* btnLiqProgramacao = nullptr;
    TKxDBEdit* DATAPREVENTREGA = nullptr;
    TKxDBEdit* QUANTIDADE = nullptr;

private:
    TItemProgramacaoEntrega* m_programacao = nullptr;
};
