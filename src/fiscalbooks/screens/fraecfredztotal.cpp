#include "fraecfredztotal.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"

#include <QHBoxLayout>

TfraEcfRedZTotal::TfraEcfRedZTotal(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraEcfRedZTotal"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 200),
                             coluna(QStringLiteral("VALOR"), QStringLiteral("Valor "), 120)};
    kxdbgItens->ColumnsChanged();
    auto* linha = new QHBoxLayout(pnlEdit);
    Descricao = new TKxDBEdit(pnlEdit);
    Descricao->setObjectName(QStringLiteral("Descricao"));
    Descricao->SetCaption(QStringLiteral("Descrição"));
    Descricao->SetDataSource(ds);
    Descricao->SetDataField(QStringLiteral("DESCRICAO"));
    Valor = new TKxDBEdit(pnlEdit);
    Valor->setObjectName(QStringLiteral("Valor"));
    Valor->SetCaption(QStringLiteral("Valor"));
    Valor->SetDecimais(2);
    Valor->SetDataSource(ds);
    Valor->SetDataField(QStringLiteral("VALOR"));
    linha->addWidget(Descricao, 2);
    linha->addWidget(Valor, 1);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TfraEcfRedZTotal::~TfraEcfRedZTotal()
{
    ds->OnStateChange = nullptr;
}

void TfraEcfRedZTotal::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}
