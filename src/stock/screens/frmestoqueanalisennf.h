#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class TEstoqueAnaliseHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxDBLookupComboBox;
class TKxEdit;
class TKxLocateCode;

// "Assistente de Análise de Estoque": takes the period, the group range and
// the company, runs the stock analysis, shows groups, products and ledger
// rows, and prints the synthetic or analytic CARDEX.
class TFrmEstoqueAnaliseNFF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEstoqueAnaliseNFF(QWidget* parent = nullptr);
    ~TFrmEstoqueAnaliseNFF() override;

    TEstoqueAnaliseHandle* Analise() const { return m_analise.get(); }
    int Empresa() const;
    QString NomeEmpresa() const;
    // The ticked products of the products page, in the grid's order.
    QStringList ProdutosSelecionados() const;

    // Handlers, also for tests.
    void DataInicialExit();
    void DataFinalExit();
    void ckbTodosProdClick();
    void tsGruposShow();
    void btnRelSinteticoClick();
    void btnRelAnaliticoClick();

    TKxEdit* edtDataInicial;
    QDateEdit* dtpDataInicial;
    TKxEdit* edtDataFinal;
    QDateEdit* dtpDataFinal;
    QGroupBox* gbGrupos;
    TKxLocateCode* lcGrupoInicial;
    TKxLocateCode* lcGrupoFinal;
    TKxDBLookupComboBox* cbEmpresa;
    QGroupBox* gbProduto;
    TKxLocateCode* lcProduto;
    QCheckBox* ckbTodosProd;
    QWidget* tsGrupos;
    TKxDbGrid* grdGrupos;
    QPushButton* btnRelSintetico;
    QWidget* tsProdutos;
    TKxDbGrid* grdProdutos;
    QPushButton* btnRelAnalitico;
    QWidget* tsAnalitico;
    TKxDbGrid* grdMovimentos;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void Imprime(int modo, const QStringList& produtos);
    void MostraResultado();
    QDate Data(TKxEdit* edit, const QDate& padrao) const;

    std::unique_ptr<TEstoqueAnaliseHandle> m_analise;
    std::unique_ptr<TKxDataSet> m_parametros;
    std::unique_ptr<TKxDataSet> m_grupos;
    std::unique_ptr<TKxDataSet> m_produtos;
    std::unique_ptr<TKxDataSet> m_movimentos;
    TKxDataSource* m_dsParametros;
    TKxDataSource* m_dsGrupos;
    TKxDataSource* m_dsProdutos;
    TKxDataSource* m_dsMovimentos;
    bool m_ativado = false;
};
