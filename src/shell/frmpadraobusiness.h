#pragma once

#include "business.h"
#include "formpadraosql.h"

#include <QPointer>
#include <QVariant>

class TKxDataSet;
class TKxDataSource;
class TLookUpForm;

// The register screen of one business object: the search page holds one
// embedded search whose chosen key the data page loads; every navigator
// operation reloads or saves the object, saves and deletes in one transaction
// of the screen's own (the navigator commits nothing).
class TfrmPadraoBusiness : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TfrmPadraoBusiness(QWidget* parent = nullptr);
    ~TfrmPadraoBusiness() override;

    TLookUpForm* LookUpForm = nullptr;
    // The data page's controls are bound to it.
    TKxDataSource* DS = nullptr;

    // Owned by the descendant.
    TBusiness* Business() const { return m_business; }
    TKxDataSet* BusinessDataSet() const { return m_businessDataSet; }
    // Key of the record on screen; -1 when none.
    QVariant PKAtual = -1;
    // Descendants allow Deletar in their FormCreate.
    bool PermiteExcluir = false;
    // The question asked before Deletar; only Yes deletes.
    QString PerguntaExclusao = QStringLiteral("Confirma a exclusão ?");

    // Binds the screen to its object (descendants call it in FormCreate).
    void SetBusiness(TBusiness* business);
    // Loads the object by key; true when a row was found.
    bool CarregaBusiness(const QVariant& key);
    // The save of a Gravar (4) or Deletar (3): one transaction, rolled back
    // whole on failure; PKAtual then takes the object's key.
    void SalvaBusiness(int operation);

    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QVariant ChaveEscolhida() const;
    QString TabelaLogBusiness() const;

    QPointer<TBusiness> m_business;
    TKxDataSet* m_businessDataSet = nullptr;
};
