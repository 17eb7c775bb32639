#include "frmfiltropatches.h"

#include "empresa.h"
#include "kxconnection.h"
#include "formlauncher.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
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
    // Active products that are not for the company's own use.
    edtProduto = new TKxLocateCode(ClientArea());
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->LocateTable = QStringLiteral("View_FatProduto");
    edtProduto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    edtProduto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    edtProduto->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    edtProduto->SetLocateWhere(QStringLiteral("PRODATIVO = '1' AND COALESCE(USOCONSUMO, '0') <> '1'"));
    connect(edtProduto, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = edtProduto->cursorPosition();
        edtProduto->setText(texto.toUpper());
        edtProduto->setCursorPosition(cursor);
    });
    edtEmpresa = new TKxLocateCode(ClientArea());
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->LocateTable = QStringLiteral("VIEWALLEMPRESAS");
    edtEmpresa->SetLocateKeyField(QStringLiteral("PK_EMPRESAS"));
    edtEmpresa->SetLocateSearchFields(QStringLiteral("NOME"));
    edtEmpresa->SetLocateDisplayField(QStringLiteral("NOME"));
    edtEmpresa->setText(
        QString::number(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas)));
    campos->addRow(QStringLiteral("Data Início"), edtDataInicio);
    campos->addRow(QStringLiteral("Data Fim"), edtDataFim);
    campos->addRow(QStringLiteral("Produto"), edtProduto);
    campos->addRow(QStringLiteral("Empresa"), edtEmpresa);
    layout->addLayout(campos);
    auto* botoes = new QDialogButtonBox(ClientArea());
    botoes->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, [this] {
        KxProtege([&] {
            Confirma();
        });
    });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
}

TFiltroPrecoMedio TFrmFiltroPatches::Filtro() const
{
    return {edtDataInicio->date(), edtDataFim->date(), edtProduto->text().trimmed().toUpper(),
            edtEmpresa->text().trimmed().toInt()};
}

void TFrmFiltroPatches::Confirma()
{
    bool numero = false;
    const int empresa = edtEmpresa->text().trimmed().toInt(&numero);
    if (!numero || empresa <= 0)
        throw EKxError(QStringLiteral("-Informe a empresa."));
    if (edtDataFim->date() < edtDataInicio->date())
        throw EKxError(QStringLiteral("-A data final é anterior à inicial."));
    accept();
}

bool TFrmFiltroPatches::PedeFiltros(TFiltroPrecoMedio& filtro)
{
    TFrmFiltroPatches form;
    if (KxExecModal(&form) != QDialog::Accepted)
        return false;
    filtro = form.Filtro();
    return true;
}
