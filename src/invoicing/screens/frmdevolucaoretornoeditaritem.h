#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QDialog>
#include <QSet>

class QPushButton;
class QTabWidget;
class TFraPedidoCentroCusto;
class TItemNota;
class TKxDBEdit;
class TKxLocateCode;
class TNota;

// The products a returned item comes back as ("Material Transformado"): the
// note's items tied to the returned item, and those added here, edited one
// at a time. A new item takes the returned item's CFOP and tax situation and
// its devolution formula, and is tied to it; it may also be tied to the order
// it serves ("Pedido"), the order being saved in the return wizard's
// transaction. An outgoing note refuses an item without stock.
class TFraDevolucaoRetornoEditarItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraDevolucaoRetornoEditarItem(QWidget* owner = nullptr);
    ~TFraDevolucaoRetornoEditarItem() override;

    TNota* Nota = nullptr;
    qint64 ItemDevolvido = 0;
    int Modo = 0;
    // What "Pedido" chose (0 when nothing).
    qint64 Pedido = 0;
    qint64 ItemPedido = 0;
    // The order chooser: sets Pedido and ItemPedido, answers the product and
    // unit price chosen. Replaceable by tests.
    static std::function<bool(TFraDevolucaoRetornoEditarItem* frame, QString& produto, double& valor)> EscolhePedido;

    // The items shown: those tied to the returned item and those added here.
    const QSet<qint64>& ItensVisiveis() const { return m_visiveis; }
    qint64 ItemInserido() const { return m_inserido; }
    TItemNota* Itens() const;
    // Whether the filtered items hold any row; the filter comes off.
    bool Encerra();

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    void dsStateChange();
    void btEditDescriClick();
    void btnPedidoClick();
    void FK_MacroBeforeSearch();

    QTabWidget* pgc = nullptr;
    QWidget* tbsItem = nullptr;
    QWidget* tbsCentroCusto = nullptr;
    TFraPedidoCentroCusto* fraCentroCusto = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    TKxDBEdit* QTDPEDIDA = nullptr;
    TKxDBEdit* VLRUNITARIO = nullptr;
    TKxLocateCode* FK_Macro = nullptr;
    TKxLocateCode* Fk_OperFisica = nullptr;
    QPushButton* btEditDescri = nullptr;
    QPushButton* btnPedido = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    void PreencheNovo();
    void LigaAoDevolvido();

    QSet<qint64> m_visiveis;
    qint64 m_inserido = -1;
};

// "Material Transformado": the frame above on the note, modal.
class TFrmDevolucaoRetornoEditarItem : public QDialog {
    Q_OBJECT
public:
    TFrmDevolucaoRetornoEditarItem(TNota* nota, qint64 item, int modo, QWidget* parent = nullptr);
    ~TFrmDevolucaoRetornoEditarItem() override;

    // Shows the editor; true when, closed, the note holds an item tied to the
    // returned item.
    static bool Executa(TNota* nota, qint64 item, int modo);

    TFraDevolucaoRetornoEditarItem* Frame() const { return m_frame; }
    void OKClick();
    // The answer of Executa, the frame's filter taken off.
    bool Encerra();

private:
    TFraDevolucaoRetornoEditarItem* m_frame;
    QWidget* PnlFrames;
};
