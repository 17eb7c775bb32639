#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The promotion lists ("Lista de promoção"): a validity period, the price
// tables a promotion applies to and, per product, a discount as a percentage
// or a value from a least quantity on. The sale price rules read these rows.
// A saved promotion keeps its period; its tables and products are saved row
// by row once the promotion itself is saved.
class TManPromocao : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManPromocao(QWidget* parent = nullptr);
    ~TManPromocao() override;

    TKxDataSet* qFatTabPromocao;
    TKxDataSet* qFatTabPromAdj;
    TKxDataSet* qFatPrecoPromProd;
    TLookUpForm* LookUpForm1;
    QWidget* pnlCabecalho;
    TLabelDBEdit* ldbCodigo;
    TLabelDBEdit* ldbDescricao;
    TLabelDBEdit* ldbDataInicio;
    TLabelDBEdit* ldbDataTermino;
    QTabWidget* pgDetalhes;
    QWidget* tsTabelas;
    QWidget* tsPromocao;
    TKxToolNavigator* tnTabelas;
    TKxDbGrid* grdTabelas;
    QGroupBox* grpTabela;
    TKxLocateCode* ldbTabPreco;
    TKxToolNavigator* tnProdutos;
    TKxDbGrid* grdProdutos;
    QGroupBox* grpProduto;
    TKxLocateCode* ldbProduto;
    TLabelDBEdit* ldbValor;
    TLabelDBEdit* ldbQuantidade;
    TLabelDbCheckBox* ldbPercentual;

    // The header check before a save: false after telling what is missing.
    bool ValidaDados();
    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaTabelas();
    void CriaProdutos();
    void AbrePromocao();
    void AbreDetalhes(int chave);
    void LimitaProdutos();
    void VoltaNavegacao();
    bool CodigoRepetido();
    int Chave() const;
    QString Descricao(const QString& sql, const QVariant& chave);

    bool m_pesquisaFeita = false;
};
