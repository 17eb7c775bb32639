#include "frafintipodocparcelas.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"

#include <QHBoxLayout>

TfraFinTipoDocParcelas::TfraFinTipoDocParcelas(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraFinTipoDocParcelas"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 120),
                             coluna(QStringLiteral("PARCELAS"), QStringLiteral("Qtd. Parcelas"), 100)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(64);
    auto* linha = new QHBoxLayout(pnlEdit);
    linha->setContentsMargins(4, 20, 4, 4);
    edtValor = new TKxDBEdit(pnlEdit);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->SetCaption(QStringLiteral("À Partir de"));
    edtValor->SetDataSource(ds);
    edtValor->SetDataField(QStringLiteral("VALOR"));
    edtParcelas = new TKxDBEdit(pnlEdit);
    edtParcelas->setObjectName(QStringLiteral("edtParcelas"));
    edtParcelas->SetCaption(QStringLiteral("Parcelas"));
    edtParcelas->SetDataSource(ds);
    edtParcelas->SetDataField(QStringLiteral("PARCELAS"));
    linha->addWidget(edtValor);
    linha->addWidget(edtParcelas);
    linha->addStretch(1);
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaEdicao(); };
    AtualizaEdicao();
}

TfraFinTipoDocParcelas::~TfraFinTipoDocParcelas()
{
    ds->OnStateChange = nullptr;
}

void TfraFinTipoDocParcelas::AtualizaEdicao()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && isVisible())
        edtValor->setFocus();
}
