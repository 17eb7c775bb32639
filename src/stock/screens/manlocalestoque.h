#pragma once

#include "formpadraosql.h"

#include <QHash>
#include <QSet>
#include <QString>

class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// The stock places ("Locais de Estoque") and the products kept at each, with
// the product's position there, whether the place is its default one and
// whether it is active. A place's code is typed once and never changed, nor
// is its company; its products are saved with it. A place or a product that
// had movements cannot be removed.
class TManLocalEstoque : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManLocalEstoque(QWidget* parent = nullptr);
    ~TManLocalEstoque() override;

    // The place the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;
    // Opens the company lists, the product list and the chosen place with its
    // products, or closes them all (details first).
    void AbreLocal(bool abrir);
    // Reopens the place's product list for the code.
    void AbreProdutos(int local);
    // The required header fields: all of them for a navigator, else only the
    // control given. False after showing the first failure.
    bool ValidaDados(QObject* sender);
    bool ValidaDadosProdutos();
    // "Adicionar Vários Produtos": the products picked in the selection form
    // become rows of the place, not default and active.
    void AdicionaVariosProdutos();
    // "Localizar Produto": moves the product list to the typed product.
    void LocalizaProduto();

    // The place and its products, from the stock data module.
    TKxDataSet* qFatLocalEstoque;
    TKxDataSet* qFatLocalEstProd;

    TLookUpForm* lkfLocalEstoque;
    QWidget* pnlCabecalho;
    TLabelDBEdit* ldbPK_LocalEstoque;
    TLabelDBEdit* ldbDescricao;
    TLabelDBLookupCmb* ldbFK_Empresas;
    TLabelDbCheckBox* ldbCompoeSaldoFisico;
    TLabelDbCheckBox* ldbVisualizaNaInfProduto;
    TLabelDbCheckBox* ldbEnviaMsgEstqMinimo;
    TLabelDBComboBox* cbPosseProduto;
    TKxLocateCode* lcFK_CliFor;
    TLabelDBComboBox* cbTipoLocal;
    TKxLocateCode* lcFK_Regiao;
    TLabelDBEdit* ldbEnderecoLocEst;
    TLabelDBEdit* ldbReferencia;
    TKxLocateCode* lcFK_Cluster;

    QTabWidget* pgcProdutos;
    TToolNavigator* tnProduto;
    QPushButton* btnAdicionarVarios;
    QGroupBox* grpDados;
    TKxLocateCode* lcFK_Produto;
    TLabelDBEdit* ldbEnderecoFisico;
    TLabelDbCheckBox* ldbEstoqueDefault;
    TLabelDbCheckBox* ldbAtivo;
    TKxEdit* edLocalizarProduto;
    QToolButton* btnLocalizarProduto;
    TKxDbGrid* KxDbGrid1;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnProdutoBeforeManagerRec(int operation, bool& trap);
    void tnProdutoAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaProdutos();
    // Whether the typed code of a new place names another one (after saying so).
    bool CodigoRepetido();
    // The products of the place's other rows, taken when a row's edit begins.
    void TiraRetrato();
    // The checks a product row passes before it is posted; false after showing the refusal.
    bool ValidaLinhaProduto();
    // The default-place rule over every default row of the place (another
    // workstation may have marked one meanwhile); false after saying so.
    bool ValidaEstoquesPadrao();
    bool ProdutoNoLocal(const QString& produto) const;
    int EmpresaDoLocal() const;
    int CodigoDoLocal() const;
    QString DescricaoProduto(const QString& produto);
    void MaiusculasLocal();

    // The place's products other than the row being edited.
    QSet<QString> m_retrato;
    QHash<QString, QString> m_produtos;
    bool m_pesquisaFeita = false;
};
