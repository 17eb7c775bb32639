#include "frmreplautomacaomacro.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReplAutomacaoMacro::TfrmReplAutomacaoMacro(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReplAutomacaoMacro"));
    setWindowTitle(QStringLiteral("Replicar configuração de macros"));
    qEstados = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_UF, ESTADO FROM ALLUF"), this);
    qEstados->Name = QStringLiteral("qEstados");
    qEstados->Open();
    m_dsEstados = new TKxDataSource(this);
    m_dsEstados->SetDataSet(qEstados);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selecione os estados para onde será replicada a configuração"), this));
    grdEstados = new TKxDbGrid(this);
    grdEstados->setObjectName(QStringLiteral("grdEstados"));
    grdEstados->SetDataSource(m_dsEstados);
    grdEstados->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("ESTADO"), QStringLiteral("Estado"), 260)};
    grdEstados->ColumnsChanged();
    grdEstados->SetCheckField(true);
    grdEstados->OnAfterSelect = [this](TKxDbGrid*) { AtualizaBotoes(); };
    layout->addWidget(grdEstados, 1);

    auto* botoes = new QHBoxLayout;
    btnMarcaTodos = new QPushButton(QStringLiteral("&Marca Todos"), this);
    btnDesmarcaTodos = new QPushButton(QStringLiteral("&Desmarca Todos"), this);
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addWidget(btnMarcaTodos);
    botoes->addWidget(btnDesmarcaTodos);
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    AtualizaBotoes();
    resize(360, 480);
}

TfrmReplAutomacaoMacro::~TfrmReplAutomacaoMacro() = default;

QStringList TfrmReplAutomacaoMacro::Executa(QWidget* parent)
{
    TfrmReplAutomacaoMacro dialogo(parent);
    if (dialogo.exec() != QDialog::Accepted)
        return {};
    return dialogo.Selecionados();
}

void TfrmReplAutomacaoMacro::MarcaTodos(bool marca)
{
    grdEstados->SelectAllRows(marca);
    AtualizaBotoes();
}

void TfrmReplAutomacaoMacro::AtualizaBotoes()
{
    btnOk->setEnabled(grdEstados->SelectedCount() > 0);
}

QStringList TfrmReplAutomacaoMacro::Selecionados() const
{
    QStringList estados;
    const int coluna = qEstados->FieldByName(QStringLiteral("PK_UF"))->Index();
    for (int row = 0; row < qEstados->RecordCount(); ++row)
        if (grdEstados->RowTicked(row))
            estados << qEstados->ValueAt(row, coluna).toString().trimmed();
    return estados;
}
