#pragma once

#include "grfrmpadrao.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TImprimirEtqTermicaHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLookUpForm;

// "Impressão de Etiqueta - Impressora Térmica": product labels of a sales
// order's items (as many as each item's quantity) or of a range of products,
// written to the thermal printer of the chosen label model.
class TFrmImprimirEtqTermica final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImprimirEtqTermica(QWidget* parent = nullptr);
    ~TFrmImprimirEtqTermica() override;

    // The writer; tests put one in place that talks to their own device.
    std::unique_ptr<TImprimirEtqTermicaHandle> Handle;
    TKxDataSet* Resultado() const { return m_resultado.get(); }

    // Handlers, also for tests.
    void btnBuscarPedidoClick();
    void btnBuscarProdutosClick();
    void btnImprimirPedidoClick();
    void btnImprimirProdutosClick();
    void edtQuantidadeExit();
    void Todos(TKxDbGrid* grade);

    QTabWidget* pgcEtiquetas;
    QWidget* tsPedido;
    QComboBox* cbModeloPedido;
    QLineEdit* edtNumeroPedido;
    TLookUpForm* lkfPedido;
    QPushButton* btnBuscarPedido;
    TKxDbGrid* grdPedido;
    QLineEdit* edtQuantidade;
    QPushButton* btnTodosPedido;
    QPushButton* btnImprimirPedido;
    QWidget* tsProdutos;
    QComboBox* cbModeloProdutos;
    TKxLocateCode* lcProdutoInicial;
    TKxLocateCode* lcProdutoFinal;
    QPushButton* btnBuscarProdutos;
    TKxDbGrid* grdProdutos;
    QPushButton* btnTodosProdutos;
    QPushButton* btnImprimirProdutos;

protected:
    void FormCreate() override;

private:
    void MostraEm(TKxDbGrid* grade, bool pedido);
    void MostraQuantidade();

    std::unique_ptr<TKxDataSet> m_resultado;
    std::unique_ptr<TKxDataSet> m_faixa;
    TKxDataSource* m_dsResultado;
    TKxDataSource* m_dsFaixa;
    bool m_todosPedido = false;
    bool m_todosProdutos = false;
};
