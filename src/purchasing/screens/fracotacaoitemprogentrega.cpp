#include "fracotacaoitemprogentrega.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxtoolnavigator.h"

#include <QHBoxLayout>

TFraCotacaoItemProgEntrega::TFraCotacaoItemProgEntrega(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraCotacaoItemProgEntrega"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80),
                             coluna(QStringLiteral("QUANTIDADETRAMITE"), QStringLiteral("Qtd. Tramite"), 80),
                             coluna(QStringLiteral("QUANTIDADEENTREGUE"), QStringLiteral("Qtd. Entregue"), 80),
                             coluna(QStringLiteral("DATAPREVENTREGA"), QString::fromUtf8("Dt. Entrega"), 80),
                             coluna(QStringLiteral("DATAFINALIZADO"), QStringLiteral("Finalizado"), 80)};
    kxdbgItens->ColumnsChanged();
    ToolNavigator->SetShowNavigator(false);

    pnlEdit->setFixedHeight(50);
    auto* painel = new QHBoxLayout(pnlEdit);
    painel->setContentsMargins(2, 2, 2, 2);
    Quantidade = new TKxDBEdit(pnlEdit);
    Quantidade->setObjectName(QStringLiteral("Quantidade"));
    Quantidade->SetCaption(QStringLiteral("Quantidade"));
    Quantidade->SetDataSource(ds);
    Quantidade->SetDataField(QStringLiteral("QUANTIDADE"));
    DATAPREVENTREGA = new TKxDBEdit(pnlEdit);
    DATAPREVENTREGA->setObjectName(QStringLiteral("DATAPREVENTREGA"));
    DATAPREVENTREGA->SetCaption(QString::fromUtf8("Data Entrega"));
    DATAPREVENTREGA->SetDataSource(ds);
    DATAPREVENTREGA->SetDataField(QStringLiteral("DATAPREVENTREGA"));
    painel->addWidget(Quantidade);
    painel->addWidget(DATAPREVENTREGA);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraCotacaoItemProgEntrega::~TFraCotacaoItemProgEntrega()
{
    ds->OnStateChange = nullptr;
}

void TFraCotacaoItemProgEntrega::dsStateChange()
{
    pnlEdit->setEnabled(ds->State() == dsEdit || ds->State() == dsInsert);
}
