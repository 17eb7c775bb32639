#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class TfraPeriodo;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TProdutoHandle;

// "Ultmas Compras do Produto.": the last purchases of a product, at most 50,
// with their unit values and taxes.
class TFrmUltmasComprasProdutoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmUltmasComprasProdutoNNF(QWidget* parent = nullptr);
    ~TFrmUltmasComprasProdutoNNF() override;

    // Modal, on the product given.
    static void Executa(const QString& produto);

    QString Produto() const;
    int Fornecedor() const;
    int Empresa() const;
    void SetProduto(const QString& produto);

    // Handlers, also for tests.
    void chkFornecedorEspecificoClick();
    void TbsUltimasComprasShow();

    TKxDbGrid* KxDbGrid1() const { return m_grid; }
    TProdutoHandle* Handle() const { return m_handle.get(); }

    TKxLocateCode* lcEmpresa;
    QCheckBox* chkFornecedorEspecifico;
    TKxLocateCode* lcFornecedor;
    TKxLocateCode* lcProduto;
    QCheckBox* chkbPeriodo;
    QGroupBox* gbPeriodo;
    TfraPeriodo* fraPeriodo;
    QWidget* TbsUltimasCompras;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TProdutoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_ds;
    TKxDbGrid* m_grid;
    QString m_produto;
    bool m_ativado = false;
};
