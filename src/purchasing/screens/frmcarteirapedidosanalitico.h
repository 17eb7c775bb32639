#pragma once

#include "carteirapedidosanaliticodao.h"
#include "carteirapedidoshandle.h"
#include "grfrmpadraowizard.h"
#include "relatoriodocumento.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TRelatorioProjeto;

// The printed portfolio, laid out in code: page header with the three
// filter texts, a group per product with its sub-totals, and the totals.
class TCarteiraPedidosImpressao final {
public:
    TCarteiraPedidosImpressao();
    ~TCarteiraPedidosImpressao();
    // False, and nothing printed, when the rows are not open.
    bool Conecta(TKxDataSet* dados);
    void Prepara(const QString& periodo, const QString& produtos, const QString& finalizados);
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const;

private:
    std::unique_ptr<TRelatorioProjeto> m_projeto;
};

// "Carteira de Pedidos Analítico": what is still to be received of the
// purchase orders, per product and delivery line, shown and printed.
class TFrmCarteiraPedidosAnalitico final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCarteiraPedidosAnalitico(QWidget* parent = nullptr);
    ~TFrmCarteiraPedidosAnalitico() override;

    TOpcoesCarteira Opcoes() const;
    TKxDataSet* Dados() const { return m_dados.get(); }
    void SetProdutos(const QString& inicial, const QString& final_);
    void SetFornecedor(int fornecedor);
    void tsCarteiraShow();
    bool ImprimirClick();

    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;

    QWidget* tsOpcoes;
    QWidget* tsCarteira;
    TKxLocateCode* PK_ProdutoInicial;
    TKxLocateCode* PK_ProdutoFinal;
    QLineEdit* edtDataInicial;
    QLineEdit* edtDataFinal;
    QCheckBox* chkTodosFornecedores;
    TKxLocateCode* pk_clifor;
    QCheckBox* chkPedidosFinalizados;
    QCheckBox* chkItemFinalizado;
    TKxDbGrid* dbgCarteira;
    QPushButton* btnImprimir;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxClientDataSet> m_filtros;
    std::unique_ptr<TKxDataSet> m_dados;
    std::unique_ptr<TCarteiraPedidosImpressao> m_impressao;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsDados;
};
