#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TfraPeriodo;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TProdutoHandle;

// "Últmas Vendas do Produto": the last orders, quotations, notes and coupons
// of a product or of a client, exported as HTML or CSV.
class TFrmUltmasVendasProdutoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmUltmasVendasProdutoNNF(QWidget* parent = nullptr);
    ~TFrmUltmasVendasProdutoNNF() override;

    // Kind "P" (any case): the product's sales; "C": the client's (its key as
    // text). Modal; any other kind is refused with a message.
    static void Executa(const QString& valor, const QString& tipo);

    // Values of the filter record.
    QString Produto() const;
    int Cliente() const;
    int TipoDocumento() const;
    int Empresa() const;
    void SetProduto(const QString& produto);
    void SetCliente(int cliente);

    // Handlers, also for tests.
    void chkbClienteEspecificoClick();
    void chkbPeriodoClick();
    // False (after the message) when the start comes after the end.
    bool DataIniExit();
    void TbsUltimasVendasShow();
    // 0 HTML, 1 CSV: asks for the file and writes the grid to it.
    void btnExportClick(int formato);

    // The visible grid columns, in display order, as the grid shows them.
    static void ExportaHtml(TKxDbGrid* grid, const QString& arquivo, const QString& titulo);
    static void ExportaCsv(TKxDbGrid* grid, const QString& arquivo);
    // Asks for the file to write (default name, filter); empty: cancelled.
    // A file dialog unless replaced.
    static std::function<QString(const QString& nomePadrao, const QString& filtro)> PedeArquivo;

    TKxDbGrid* KxDbGrid1() const { return m_grid; }
    TProdutoHandle* Handle() const { return m_handle.get(); }

    TKxLocateCode* lcEmpresa;
    QCheckBox* chkbClienteEspecifico;
    TKxLocateCode* lcCliente;
    TKxLocateCode* lcProduto;
    QGroupBox* gbPeriodo;
    TfraPeriodo* fraPeriodo;
    QCheckBox* chkbPeriodo;
    QButtonGroup* rgDocumentos;
    QWidget* TbsUltimasVendas;
    QRadioButton* rbHtml;
    QRadioButton* rbCsv;
    QPushButton* btnExport;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TProdutoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_ds;
    TKxDbGrid* m_grid;
    QString m_produto;
    int m_cliente = 0;
    bool m_ativado = false;
};
