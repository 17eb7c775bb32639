#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TManProduto;

// Costs, stock parameters and options ("Dados Adicionais"), production data
// ("Produção"), depreciation and health-agency data ("Outras") and the
// commission rows per seller and per state ("&Comissão").
class TManProdutoCustos final {
public:
    explicit TManProdutoCustos(TManProduto* form);

    void Habilita(bool value);
    void MostraCoc(bool value);
    void MostraCustoMedio(const QString& texto);

    QWidget* pnlDadosAdicionais = nullptr;
    QWidget* pnlProducao = nullptr;
    QWidget* pnlOutras = nullptr;
    QWidget* pnlComissao = nullptr;
    QGroupBox* grpCoc = nullptr;
    QLabel* lblCustoMedioAtual = nullptr;
    QTabWidget* PageComissao = nullptr;
    TKxToolNavigator* tnVendedor = nullptr;
    TKxToolNavigator* tnUF = nullptr;
    TKxDbGrid* grdVendedor = nullptr;
    TKxDbGrid* grdUF = nullptr;
    QGroupBox* grpVendedor = nullptr;
    QGroupBox* grpUF = nullptr;
    TKxLocateCode* lcVendedor = nullptr;
    TLabelDBEdit* ldbPercVendedor = nullptr;
    TKxLocateCode* lcUF = nullptr;
    TLabelDBEdit* ldbPercUF = nullptr;

private:
    void CriaComissao();

    TManProduto* m_form;
};
