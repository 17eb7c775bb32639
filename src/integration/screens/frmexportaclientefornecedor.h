/*
 * Every widget is public and assigned in the constructor. The exporter handle is owned through
 * m_exportador and created in FormCreate. Exportador() returns it without giving up ownership, and
 * returns null before FormCreate.
 */
#pragma once

#include "exportaclientefornecedorhandle.h"
#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Exportação de Pré-Clientes/Clientes/Fornecedores": the kind of party, its
// situation, period and filters, then the parties to export (all, or the
// ones ticked) as fixed-width lines or e-mail addresses.
class TfrmExportaClienteFornecedor final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmExportaClienteFornecedor(QWidget* parent = nullptr);
    ~TfrmExportaClienteFornecedor() override;

    QButtonGroup* rgCliFor;
    QRadioButton* rbPreClientes;
    QRadioButton* rbClientes;
    QRadioButton* rbFornecedores;
    QComboBox* situacao;
    QCheckBox* codigoContaContabil;
    QCheckBox* cbData;
    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QLineEdit* edPath;
    QToolButton* SpeedButton1;
    QButtonGroup* rgConteudo;
    QRadioButton* rbPadrao;
    QRadioButton* rbEmail;
    QWidget* tsFiltros;
    QComboBox* cbTipoFiltro;
    TKxDbGrid* dbgFiltros;
    QPushButton* marcarTodosFiltros;
    QPushButton* desmarcarTodosFiltros;
    QWidget* tbsExportacao;
    QCheckBox* cbTodosClientes;
    TKxDbGrid* dbgClientes;
    QPushButton* btnExportar;
    // This is the filters grid's dataset; it is opened in FormCreate and reopened on each change
    // of filter type.
    TKxDataSet* Filtros;

    TExportaClienteFornecedorHandle* Exportador() const { return m_exportador.get(); }

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void rgCliForClick();
    void cbTipoFiltroChange();
    void tbsExportacaoShow();

    std::unique_ptr<TExportaClienteFornecedorHandle> m_exportador;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_dsClientes;
    // Holds the type keys in the same order as the items of cbTipoFiltro; FormCreate fills both
    // together.
    QStringList m_tipos;
};
