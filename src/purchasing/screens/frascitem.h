#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QHash>

class QPushButton;
class QTabWidget;
class TFraSCItemProgEntrega;
class TKxDBEdit;
class TKxLocateCode;
class TScItem;
class Tfrascitemcusto;

// The items of a purchase request: product, quantity and unit, with the
// item's delivery schedule ("Entrega") and cost-centre split ("Centro de
// Custo") below. A product already in another open request of the company is
// told before the item goes on.
class TFraScItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraScItem(QWidget* owner = nullptr);
    ~TFraScItem() override;

    TScItem* Itens() const;

    // --- handlers, also for tests
    // Leaving "Produto": an inactive product is refused and cleared; one in
    // another open request asks before going on (No cancels the item's
    // edit); the descriptions come from the product.
    void FK_PRODUTOExit();
    void btnEditarDescricaoClick();
    // Saving an item rescales its delivery schedule to its quantity first.
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;

    QTabWidget* pcItem = nullptr;
    QWidget* tsEntrega = nullptr;
    QWidget* tsCusto = nullptr;
    TFraSCItemProgEntrega* fraEntrega = nullptr;
    Tfrascitemcusto* fraCusto = nullptr;
    TKxLocateCode* FK_SCITEMSTATUS = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxDBEdit* QUANTSOLICITADA = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    QPushButton* btnEditarDescricao = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    void dsStateChange();
    QString DescricaoStatus(int status);
    QString AlternativoDoProduto(const QString& produto);

    QHash<int, QString> m_status;
    QHash<QString, QString> m_alternativos;
};
