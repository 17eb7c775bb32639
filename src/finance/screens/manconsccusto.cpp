#include "manconsccusto.h"

#include "empresa.h"
#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

std::function<int(TmanConsCCusto*)> TmanConsCCusto::ModalRunner;

TmanConsCCusto::TmanConsCCusto(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manConsCCusto"));
    SetCaption(QStringLiteral("Centro de Custos"));
    resize(520, 380);
    qCCusto = TKxDataSet::CreateQuery(QStringLiteral("SELECT CODIGO, DESCRICAO, PK_CENTROCUSTO FROM CONCENTROCUSTO "
                                                     "WHERE FK_EMPRESAS = :FK_EMPRESAS AND ATIVO = '1'"),
                                      this);
    qCCusto->SetRefreshCache(false);
    dsCCusto = new TKxDataSource(this);
    dsCCusto->SetDataSet(qCCusto);

    auto* layout = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setToolTip(QStringLiteral("selecione os centro de custos desejados"));
    dbg->SetDataSource(dsCCusto);
    dbg->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CODIGO"), QStringLiteral("Centro Custo"), 110),
                      TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 260),
                      TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CENTROCUSTO"), QStringLiteral("id"), 60)};
    dbg->ColumnsChanged();
    dbg->SetCheckField(true);
    layout->addWidget(dbg, 1);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    btnSelecionar = new QPushButton(QStringLiteral("&OK"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    barra->addWidget(btnSelecionar);
    barra->addWidget(btnCancelar);
    layout->addLayout(barra);
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TmanConsCCusto::~TmanConsCCusto() = default;

void TmanConsCCusto::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    qCCusto->Close();
    qCCusto->SetParamByName(QStringLiteral("FK_EMPRESAS"), TFinRegistro::EmpresaDaSessao());
    qCCusto->Open();
    dbg->Rebind();
}

void TmanConsCCusto::FormActivate()
{
    dbg->SelectAllRows(false);
    for (const QString& chave : Selecionados) {
        if (qCCusto->Locate(QStringLiteral("PK_CENTROCUSTO"), chave.trimmed().toLongLong()))
            dbg->SetRowSelected(true);
    }
    qCCusto->First();
}

void TmanConsCCusto::btnSelecionarClick()
{
    TKxWaitGuard espera(QStringLiteral("Salvando informações selecionadas ..."));
    Selecionados.clear();
    for (TKxBookmark marca : dbg->SelectedBookmarks()) {
        if (!qCCusto->BookmarkValid(marca))
            continue;
        qCCusto->GotoBookmark(marca);
        Selecionados << qCCusto->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->AsString();
    }
    espera.Hide();
    accept();
}

void TmanConsCCusto::btnCancelarClick()
{
    Selecionados.clear();
    reject();
}

int TmanConsCCusto::Executa()
{
    CreateForm();
    FormActivate();
    if (ModalRunner)
        return ModalRunner(this);
    return exec();
}
