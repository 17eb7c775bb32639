#pragma once

#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TManProduto;

// The smaller tabs of the product: suppliers with their own codes, the cost
// centre per company (one default for the product), equivalent products,
// vehicle models and the product's picture.
class TManProdutoOutros final {
public:
    explicit TManProdutoOutros(TManProduto* form);

    void HabilitaGrupos(bool value);
    void HabilitaImagem(bool value);
    // The cost-centre tab became the current one: its look-ups refresh.
    void AtivouCentroCusto();
    // The picture of PathImg, when that is an existing picture file.
    void MostraImagem();
    void MostraImagemModelo();
    // "Carregar Imagem": copies the chosen file into the pictures folder under
    // a name made from the code, and keeps its path on the product.
    void CarregaImagem(const QString& arquivo);
    // Double click: opens the product's picture with the desktop's viewer,
    // only when it is a picture file.
    bool AbreImagem();
    // Whether another row than the current one is a default cost centre.
    bool ExisteCentroCustoPadrao() const;

    // Picks the picture to load; opens a file with the desktop's viewer.
    std::function<QString()> EscolheImagem;
    std::function<bool(const QString&)> AbreVisualizador;

    TKxToolNavigator* TnFornec = nullptr;
    TKxDbGrid* grdFornecedor = nullptr;
    QGroupBox* grpFornecedor = nullptr;
    TKxLocateCode* lcFornecedor = nullptr;
    TKxToolNavigator* tnCentroCusto = nullptr;
    QGroupBox* grpCentroCusto = nullptr;
    TLabelDBLookupCmb* lcbEmpresaCC = nullptr;
    TKxLocateCode* lcCentroCusto = nullptr;
    TLabelDbCheckBox* ldbckbPadraoCC = nullptr;
    TKxDbGrid* grdCentroCusto = nullptr;
    TKxToolNavigator* tnProdEquivalente = nullptr;
    TKxLocateCode* lcEquivalente = nullptr;
    TKxToolNavigator* tnModelo = nullptr;
    TKxLocateCode* lcModelo = nullptr;
    QLabel* imgModelo = nullptr;
    QLabel* imgView = nullptr;
    QPushButton* btnCarregarImagem = nullptr;
    QPushButton* btnExportarImagem = nullptr;

private:
    void CriaFornecedores();
    void CriaCentrosCusto();
    void CriaEquivalentesModelos();
    void CriaImagem();

    TManProduto* m_form;
};
