#pragma once

#include <QSet>
#include <QString>

class QGroupBox;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TManProduto;

// The product's stock places per company ("&Locais de Estoque"): a place
// once per company, at most one default place in each company (counted over
// the stored and the unsaved rows), and no deletion of a place that had
// movement. A service's place is always its default.
class TManProdutoLocais final {
public:
    explicit TManProdutoLocais(TManProduto* form);

    void HabilitaDados(bool value);
    void HabilitaGrade(bool value);
    // The company condition of the place look-up is removed.
    void LimpaFiltro();
    // Whether the product has a default place in the session company.
    void ContaPadroes();
    void ZeraPadroes();
    bool ExistePadrao() const { return m_existePadrao; }
    // The row's checks in order; the first failure is told and refuses.
    bool ValidaLinha(bool somentePadrao = false);
    // The place is already on this product for the row's company.
    bool Duplicado();

    QGroupBox* grpDados = nullptr;
    TKxToolNavigator* tnLocalEst = nullptr;
    TKxDbGrid* grdLocalEst = nullptr;
    TLabelDBLookupCmb* lcbEmpresa = nullptr;
    TKxLocateCode* lcLocalEstoque = nullptr;
    TLabelDBEdit* ldbEndereco = nullptr;
    TLabelDbCheckBox* ldbckbPadrao = nullptr;
    TLabelDbCheckBox* ldbckbAtivo = nullptr;

private:
    void BeforeManagerRec(int operacao, bool& trap);
    void AfterManagerRec(int operacao, bool erroTrans);
    QString ChaveLinha() const;

    TManProduto* m_form;
    int m_localLembrado = 0;
    bool m_existePadrao = false;
    // Place, product and company of the rows saved during this editing.
    QSet<QString> m_gravadas;
};
