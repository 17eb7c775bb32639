#pragma once

#include <QString>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TManProduto;

// The product's structure ("Ár&vore"): component rows with quantity from
// weight or measures, cost with loss, the structure's total cost, copy of
// another product's structure, import from a spreadsheet and the tree of
// levels. Rows are posted into the cached set and saved with the product,
// which refuses rows that would make the structure contain the product itself.
class TManProdutoArvore final {
public:
    explicit TManProdutoArvore(TManProduto* form);

    void Habilita(bool value);
    void HabilitaCopiarImportar(bool value);
    // The grid and the data group again, the tree hidden.
    void MostraGrade();
    // The structure being saved closes no cycle; otherwise tells so and refuses.
    bool VerificaCiclo();
    // Quantity from the component's weight or measures (the unlabelled button).
    void CalculaQuantidade();
    // The row's cost from the component's average cost and the loss.
    void CalculaCusto();
    // "Custos": the structure's total cost, told to the user.
    void CustoTotal();
    // "Copiar": the rows of another product's structure, added to this one.
    void Copia(const QString& produto);
    // "Importar": rows from a spreadsheet's first two columns (code, quantity).
    void Importa(const QString& arquivo);
    // "Visualizar": builds and shows the tree of levels, or back to the grid.
    void AlternaVisao();
    void MontaArvore();

    // The product whose structure is copied (empty: cancelled) and the file to import.
    std::function<QString()> EscolheProdutoCopia;
    std::function<QString()> EscolheArquivo;

    QWidget* pnlArvore = nullptr;
    TKxToolNavigator* tnArvore = nullptr;
    TKxDbGrid* grdArvore = nullptr;
    QGroupBox* grpDados = nullptr;
    TKxLocateCode* lcProdutoFilho = nullptr;
    TLabelDBEdit* ldbQuantidade = nullptr;
    TLabelDBEdit* ldbPerda = nullptr;
    TLabelDBEdit* ldbLargura = nullptr;
    TLabelDBEdit* ldbAltura = nullptr;
    TLabelDBEdit* ldbCustoUnit = nullptr;
    QPushButton* btnCalculaQuantidade = nullptr;
    QLabel* lblCustoMedio = nullptr;
    QTreeWidget* tvArvore = nullptr;
    QWidget* pnlLegenda = nullptr;
    QAction* btnCopiar = nullptr;
    QAction* btnImportar = nullptr;
    QAction* btnVisualizar = nullptr;
    QAction* btnSimular = nullptr;
    QAction* btnCustos = nullptr;

private:
    void CriaControles();
    void BeforeManagerRec(int operacao, bool& trap);
    void AfterManagerRec(int operacao, bool erroTrans);
    bool ValidaLinha();
    bool EditandoLinha() const;
    void NovaLinha(const QString& componente, const QString& quantidade, int ordem);

    TManProduto* m_form;
};
