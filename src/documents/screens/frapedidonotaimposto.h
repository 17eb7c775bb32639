#pragma once

#include <QFrame>

class QLabel;
class QTabWidget;
class TItemPedidoNota;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TPedidoNotaImposto;

// The taxes of an item (or, without an item, of the whole document) by tax:
// ICMS, IPI, others, withheld, and the interstate sharing. Read-only apart
// from the few item fields the fiscal file needs.
class TfraPedidoNotaImposto : public QFrame {
    Q_OBJECT
public:
    explicit TfraPedidoNotaImposto(QWidget* owner = nullptr);
    ~TfraPedidoNotaImposto() override;

    void SetImposto(TPedidoNotaImposto* imposto);
    // Binds the item's own fields and shows them; without it the frame shows
    // a document's totals.
    void SetItem(TItemPedidoNota* item);
    // Shows the two notes about the fiscal release (consumption items).
    void MostraAvisosLiberacao(bool mostra);
    void DsItemStateChange();

    QTabWidget* pgcImpostos = nullptr;
    QWidget* tbsIcms = nullptr;
    QWidget* tbsIpi = nullptr;
    QWidget* tbsOutros = nullptr;
    QWidget* tbsRetencao = nullptr;
    QWidget* tbsPartilha = nullptr;
    QLabel* lblAvisoIcms = nullptr;
    QLabel* lblAvisoIpi = nullptr;
    TKxDBComboBox* INDPRODESCALA = nullptr;
    TKxDBEdit* CNPJFAB = nullptr;
    TKxDBEdit* CODBENEFUF = nullptr;
    TKxDBEdit* VlrDeducaoIss = nullptr;
    QList<QWidget*> ControlesItem;

private:
    TKxDataSource* m_dsImposto = nullptr;
    TKxDataSource* m_dsItem = nullptr;
    TItemPedidoNota* m_item = nullptr;
};
