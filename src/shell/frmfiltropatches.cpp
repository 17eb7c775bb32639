#include "frmfiltropatches.h"

#include "empresa.h"
#include "kxconnection.h"
#include "formlauncher.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFrmFiltroPatches::TFrmFiltroPatches(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmFiltroPatches"));
    setWindowTitle(QStringLiteral("Filtros"));
    auto* layout = new QVBoxLayout(ClientArea());
    auto* campos = new QFormLayout;
    const QDate hoje = GetDefaultConnection()->DATE();
    edtDataInicio = new QDateEdit(hoje, ClientArea());
    edtDataFim = new QDateEdit(hoje, ClientArea());
    for (QDateEdit* data : {edtDataInicio, edtDataFim}) {
        data->setCalendarPopup(true);
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    edtProduto = new QLineEdit(ClientArea());
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    connect(edtProduto, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtProduto->cursorPosition();
        edtProduto->setText(texto.toUpper());
        edtProduto->setCursorPosition(cursor);
    });
    edtEmpresa = new QSpinBox(ClientArea());
    edtEmpresa->setRange(0, 999999);
    edtEmpresa->setValue(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    campos->addRow(QStringLiteral("Data Início"), edtDataInicio);
    campos->addRow(QStringLiteral("Data Fim"), edtDataFim);
    campos->addRow(QStringLiteral("Produto"), edtProduto);
    campos->addRow(QStringLiteral("Empresa"), edtEmpresa);
    layout->addLayout(campos);
    auto* botoes = new QDialogButtonBox(ClientArea());
    botoes->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
}

TFiltroPrecoMedio TFrmFiltroPatches::Filtro() const
{
    return {edtDataInicio->date(), edtDataFim->date(), edtProduto->text().trimmed().toUpper(), edtEmpresa->value()};
}

bool TFrmFiltroPatches::PedeFiltros(TFiltroPrecoMedio& filtro)
{
    TFrmFiltroPatches form;
    if (KxExecModal(&form) != QDialog::Accepted)
        return false;
    filtro = form.Filtro();
    return true;
}
