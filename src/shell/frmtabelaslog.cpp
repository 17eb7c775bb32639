#include "frmtabelaslog.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmtabelaslog {

TKxDbGrid* NovaGrade(QWidget* parent, TKxDataSource* source, const QString& field, const QString& title)
{
    auto* grid = new TKxDbGrid(parent);
    TKxDbGridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.Width = 220;
    grid->Columns() = {column};
    grid->SetDataSource(source);
    return grid;
}

template <class F>
void Protegido(F work)
{
    KxProtege([&] {
        work();
    });
}

} // namespace frmtabelaslog

using namespace frmtabelaslog;

TFrmTabelasLog::TFrmTabelasLog(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmTabelasLog"));
    SetCaption(QStringLiteral("Tabelas para Log"));
    resize(600, 420);

    qTabelas = TKxDataSet::CreateQuery(
        QStringLiteral("Select Name From DicMetaData Where TypeObj = '0' Order by Name"), this);
    qTabelas->SetRefreshCache(false);
    qTabelasLog = TKxDataSet::CreateQuery(QStringLiteral("Select * From TabelasLog"), this);
    qTabelasLog->SetRefreshCache(false);
    dsTabelas = new TKxDataSource(this);
    dsTabelasLog = new TKxDataSource(this);

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;

    auto* sistema = new QGroupBox(QStringLiteral("Tabelas do Sistema"), this);
    sistema->setObjectName(QStringLiteral("gbTabelas"));
    auto* left = new QVBoxLayout(sistema);
    // Room above the search edit for its caption.
    left->setContentsMargins(8, 24, 8, 8);
    edtBusca = new TKxEdit(sistema);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->SetCaption(QStringLiteral("Localizar"));
    left->addWidget(edtBusca);
    grdTabelas = NovaGrade(sistema, dsTabelas, QStringLiteral("NAME"), QStringLiteral("Tabelas Disponiveis"));
    grdTabelas->setObjectName(QStringLiteral("grdTabelas"));
    left->addWidget(grdTabelas, 1);
    lists->addWidget(sistema, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    btnAdiciona = new QPushButton(QStringLiteral(">>"), this);
    btnAdiciona->setObjectName(QStringLiteral("btnAdiciona"));
    btnRemove = new QPushButton(QStringLiteral("<<"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addWidget(btnAdiciona);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    lists->addLayout(buttons);

    auto* logado = new QGroupBox(QStringLiteral("Tabelas do Log Ativo"), this);
    logado->setObjectName(QStringLiteral("gbTabelasLog"));
    auto* right = new QVBoxLayout(logado);
    grdTabelasLog =
        NovaGrade(logado, dsTabelasLog, QStringLiteral("NOMETABELA"), QStringLiteral("Tabelas Logadas"));
    grdTabelasLog->setObjectName(QStringLiteral("grdTabelasLog"));
    right->addWidget(grdTabelasLog);
    lists->addWidget(logado, 1);
    layout->addLayout(lists, 1);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    bar->addWidget(btnOK);
    layout->addLayout(bar);

    connect(btnAdiciona, &QPushButton::clicked, this, [this] { Protegido([this] { Adiciona(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { Protegido([this] { Remove(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(edtBusca, &QLineEdit::textEdited, this,
            [this](const QString& text) { Protegido([this, text] { Localiza(text); }); });
    grdTabelas->OnDblClick = [this](TKxDbGrid*) { Protegido([this] { Adiciona(); }); };
    grdTabelasLog->OnDblClick = [this](TKxDbGrid*) { Protegido([this] { Remove(); }); };
}

TFrmTabelasLog::~TFrmTabelasLog()
{
    qTabelas->Close();
    qTabelasLog->Close();
}

void TFrmTabelasLog::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    qTabelas->Open();
    qTabelasLog->Open();
    qTabelas->FieldByName(QStringLiteral("NAME"))->ReadOnly = true;
    dsTabelas->SetDataSet(qTabelas);
    dsTabelasLog->SetDataSet(qTabelasLog);
    grdTabelas->Rebind();
    grdTabelasLog->Rebind();
}

void TFrmTabelasLog::Localiza(const QString& text)
{
    if (!text.trimmed().isEmpty() && qTabelas->Active())
        qTabelas->Locate(QStringLiteral("NAME"), text.trimmed(), loCaseInsensitive | loPartialKey);
}

void TFrmTabelasLog::Adiciona()
{
    if (!qTabelas->Active() || qTabelas->IsEmpty() || !qTabelasLog->Active())
        return;
    const QString nome = qTabelas->FieldByName(QStringLiteral("NAME"))->AsString().trimmed();
    if (nome.isEmpty() || qTabelasLog->Locate(QStringLiteral("NOMETABELA"), nome, loCaseInsensitive))
        return;
    qTabelasLog->Append();
    qTabelasLog->FieldByName(QStringLiteral("NOMETABELA"))->SetAsString(nome);
    qTabelasLog->Post();
    Aplica();
}

void TFrmTabelasLog::Remove()
{
    if (!qTabelasLog->Active() || qTabelasLog->IsEmpty())
        return;
    qTabelasLog->Delete();
    Aplica();
}

void TFrmTabelasLog::Aplica()
{
    try {
        qTabelasLog->ApplyChanges();
    } catch (...) {
        qTabelasLog->CancelUpdates();
        throw;
    }
}
