#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QStringList>

class QLabel;
class QPushButton;
class QTabWidget;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;
class TRmItem;

// The delivery lines of a requisition item (child "Entrega").
class TFraRMItemProgEntrega : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRMItemProgEntrega(QWidget* owner = nullptr);
    ~TFraRMItemProgEntrega() override;

    TKxDBEdit* Quantidade = nullptr;
    TKxDBEdit* DataPrevEntregue = nullptr;
    TKxDBEdit* QuantidadeEntregue = nullptr;
    TKxDBEdit* DataFinalizado = nullptr;
    TKxDbCheckBox* Finalizado = nullptr;

private:
    void dsStateChange();
};

// The cost-centre split of a requisition item (child "Custo"): the centres
// of the requisition's company and of the session company's head office.
class TFraRMItemCusto : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRMItemCusto(QWidget* owner = nullptr);
    ~TFraRMItemCusto() override;

    // " fk_empresas in (company,head office) AND ativo = '1'"
    QString CondicaoCentroCusto() const;

    TKxLocateCode* FK_CENTROCUSTO = nullptr;
    TKxDBEdit* Quantidade = nullptr;

private:
    void dsStateChange();
};

// The items of a requisition: product, unit, quantity and status, with the
// delivery lines ("Entrega") and the cost-centre split ("Centro de Custo").
class TFraRmItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TFraRmItem(QWidget* owner = nullptr);
    ~TFraRmItem() override;

    TRmItem* Itens() const;

    // --- handlers, also for tests
    // Leaving "Produto": a product already among the items is told once; an
    // inactive one is refused and cleared; else the descriptions are copied
    // and, when asked, the balances per place shown.
    void FK_PRODUTOExit();
    void QUANTIDADEExit();
    void btnEditarDescricaoClick();
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

    QTabWidget* pcItem = nullptr;
    QWidget* tsEntrega = nullptr;
    QWidget* tsCusto = nullptr;
    TFraRMItemProgEntrega* fraEntrega = nullptr;
    TFraRMItemCusto* fraCusto = nullptr;
    TKxLocateCode* FK_PRODUTO = nullptr;
    TKxLocateCode* FK_UNIDADEFISICA = nullptr;
    TKxDBEdit* QUANTIDADE = nullptr;
    TKxLocateCode* FK_RMITEMSTATUS = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    QPushButton* btnEditarDescricao = nullptr;
    QLabel* lblSaldo = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    void dsStateChange();
    void CriaSubFrames();

    // The products of the other items, taken when New or Edit starts.
    QStringList m_produtos;
    QString m_avisado;
};
