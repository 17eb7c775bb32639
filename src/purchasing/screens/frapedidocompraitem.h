#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <functional>

class QLabel;
class QTabWidget;
class TFraPedidoCentroCusto;
class TFraPedidoItemPrazoEntrega;
class TfraPedidoNotaImposto;
class TfraUnitarioEstado;
class TItemPedidoEntrada;
class TKxDBEdit;
class TKxLocateCode;

// The items of a purchase order: product, unit, quantity, price, discount and
// rates, with the item's delivery schedule below. An item whose product does
// not allow a zero price is refused at that price; an item saved without a
// schedule gets the default one.
class TfraPedidoCompraItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraPedidoCompraItem(QWidget* owner = nullptr);
    ~TfraPedidoCompraItem() override;

    TItemPedidoEntrada* Itens() const;

    // --- handlers, also for tests
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    // Called after an item is posted (the screen marks its totals stale).
    std::function<void()> OnItemGravado;

    QTabWidget* pcItem = nullptr;
    QWidget* tsProgramacao = nullptr;
    TFraPedidoItemPrazoEntrega* fraPrazoEntrega = nullptr;
    QWidget* tsCentroCusto = nullptr;
    TFraPedidoCentroCusto* fraCentroCusto = nullptr;
    QWidget* tsImpostos = nullptr;
    TfraPedidoNotaImposto* fraImposto = nullptr;
    QWidget* tsUnitarioEstado = nullptr;
    TfraUnitarioEstado* fraUnitarioEstado = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDBEdit* QUANTIDADE = nullptr;
    TKxDBEdit* VLRUNITARIO = nullptr;
    TKxDBEdit* TOTALBRUTO = nullptr;
    TKxDBEdit* TOTALLIQUIDO = nullptr;
    TKxDBEdit* PERCDESCONTO = nullptr;
    TKxDBEdit* ALIQIPI = nullptr;
    TKxDBEdit* ALIQICMS = nullptr;
    QLabel* lblAviso = nullptr;

    // Leaving the product: the last purchase price and the balances per
    // place as a hint; the quantity shows it again and, leaving, proposes the
    // supplier's price (or the last purchase price for a zero price).
    void FK_PRODUTOExit();
    void QUANTIDADEEnter();
    void QUANTIDADEExit();
    void FK_UNIDADEFISICAExit();

protected:
    void AfterSetBusiness() override;

private:
    void dsStateChange();
    void tsImpostosShow();
    bool OperacaoCompra() const;
    bool CondicoesHint() const;

    QString m_hint;
};
