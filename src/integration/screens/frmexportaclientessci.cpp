/*
 * A two-page wizard that exports clients or suppliers in the SCI layout. The first page takes the
 * party type and a destination file. Reaching the second page runs the export and shows the text
 * the handle returns. A fresh TExportaClienteFornecedorHandle is built for each run, so no state
 * carries over from one run to the next.
 */
#include "frmexportaclientessci.h"

#include "exportaclientefornecedorhandle.h"
#include "kxprotege.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrmExportaClientesSCI::TFrmExportaClientesSCI(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmExportaClientesSCI"));
    setWindowTitle(QStringLiteral("Exportação de Clientes e Fornecedores - Padrão SCI"));
    // tsBegin, Pages and Label2 come from the base wizard; only their texts are changed here.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Cadastro de Clientes e Fornecedores"));
    Label2->setText(QStringLiteral("Exportação de dados para o SCI"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* caixa = new QGroupBox(tsBegin);
    auto* g = new QGridLayout(caixa);
    cboCliFor = new QComboBox(caixa);
    cboCliFor->setObjectName(QStringLiteral("cboCliFor"));
    // Only the initial letter reaches the export: C for Clientes, F for Fornecedores.
    cboCliFor->addItems({QStringLiteral("Clientes"), QStringLiteral("Fornecedores")});
    g->addWidget(new QLabel(QStringLiteral("Tipo"), caixa), 0, 0);
    g->addWidget(cboCliFor, 0, 1);
    edtCaminho = new QLineEdit(caixa);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    btnCaminho = new QToolButton(caixa);
    btnCaminho->setText(QStringLiteral("..."));
    g->addWidget(new QLabel(QStringLiteral("Caminho:"), caixa), 1, 0);
    g->addWidget(edtCaminho, 1, 1);
    g->addWidget(btnCaminho, 1, 2);
    inicio->addWidget(caixa);
    inicio->addStretch(1);
    connect(btnCaminho, &QToolButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getSaveFileName(this, QString(), edtCaminho->text(), QStringLiteral("Texto (*.txt)"));
        if (!nome.isEmpty())
            edtCaminho->setText(nome);
    });

    tsExportar = new QWidget(Pages);
    tsExportar->setObjectName(QStringLiteral("tsExportar"));
    auto* exportar = new QVBoxLayout(tsExportar);
    lblResultado = new QLabel(tsExportar);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    exportar->addWidget(lblResultado);
    exportar->addStretch(1);
    Pages->addTab(tsExportar, QStringLiteral("Exportar"));
    SetPaginas({tsBegin, tsExportar});
}

TFrmExportaClientesSCI::~TFrmExportaClientesSCI() = default;

void TFrmExportaClientesSCI::PaginaExibida(QWidget* sheet)
{
    // The export runs each time the result page is shown on an activated form, including a second
    // arrival after going back. The path is only trimmed here, not checked, before the call.
    if (sheet != tsExportar || !FormAtivado())
        return;
    KxProtege([this] {
        TExportaClienteFornecedorHandle h;
        lblResultado->setText(h.ExportaSCI(cboCliFor->currentText().left(1), edtCaminho->text().trimmed()));
    });
}
