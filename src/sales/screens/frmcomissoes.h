#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QAction;
class QGroupBox;
class QWidget;
class TComissoes;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;

// "Comissões": single commission rows of the session company, searched,
// viewed, created, edited and deleted; "Comissões PDV" recomputes the rows
// whose value is 0.
class TfrmComissoes final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmComissoes(QWidget* parent = nullptr);
    ~TfrmComissoes() override;

    TComissoes* Comissao() const { return m_comissao; }

    // Leaving "% Comissão": the value follows the rate on the base.
    void PercComissaoExit();
    void ComissoesPDV();

    QWidget* pnlDados;
    QGroupBox* grpDados;
    QGroupBox* grpValores;
    TKxLocateCode* lcVendedor;
    TKxLocateCode* lcProduto;
    TKxDBEdit* edReferencia;
    TKxDBEdit* edDataCobranca;
    TKxDBEdit* edDataGeracao;
    TKxLocateCode* lcGrupoProd;
    TKxDBEdit* edValorCobranca;
    TKxDBEdit* edValorBase;
    TKxDBEdit* edPercComissao;
    TKxDBEdit* edValorComissao;
    TKxDBEdit* edParcela;
    TKxDBEdit* edDataVencimento;
    TKxDBEdit* edMeta;
    TKxDbCheckBox* cbValorFixo;
    QAction* actComissoesPDV;

protected:
    void FormCreate() override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

private:
    void DSStateChange();

    TComissoes* m_comissao;
};
