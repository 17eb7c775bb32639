#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TKxDataSet;
class TKxDBComboBox;
class TKxDBEdit;
class TPedidoNota;

// The printed texts of an order or note: typed messages and the lines of
// standard messages, kept numbered in print order. Saved with the document by
// the host screen.
class TfraMensagensCfop : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraMensagensCfop(QWidget* owner = nullptr);
    ~TfraMensagensCfop() override;

    // The header data set the navigator follows; call before SetPedidoNota.
    void SetDataSetMestre(TKxDataSet* dataSet);
    void SetPedidoNota(TPedidoNota* pedidoNota);

    // Picks a standard message: its key, or -1 when cancelled. The picker
    // dialog by default; tests put their own.
    std::function<int()> SelecionaMensagemPadrao;

    // --- handlers
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    void btnIncluirMensagemClick();
    void dsStateChange();
    void AtualizaContador();
    // The kind's name as the grid shows it.
    static QString NomeTipo(const QString& obs);

    QPushButton* btnIncluirMensagem = nullptr;
    QGroupBox* grMensagemCfop = nullptr;
    TKxDBEdit* ldbTextoMensagem = nullptr;
    TKxDBComboBox* ldbObsMensagem = nullptr;
    TKxDBEdit* ldbOrdem = nullptr;

private:
    bool EhNota() const;

    TPedidoNota* m_pedidoNota = nullptr;
    TKxDataSet* m_mestre = nullptr;
    bool m_semExclusivaPedido = false;
};
