#include "fraregraitemhist.h"

#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxtoolnavigator.h"

#include <QHBoxLayout>

TFraRegraItemHist::TFraRegraItemHist(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraRegraItemHist"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DATAINICIO"), QStringLiteral("Data Inicio"), 100),
                             coluna(QStringLiteral("DATAFIM"), QStringLiteral("Data Fim"), 100)};
    kxdbgItens->ColumnsChanged();
    auto* linha = new QHBoxLayout(pnlEdit);
    edDataInicio = new TKxDBEdit(pnlEdit);
    edDataInicio->setObjectName(QStringLiteral("edDataInicio"));
    edDataInicio->SetCaption(QStringLiteral("Data Inicio"));
    edDataInicio->SetDataSource(ds);
    edDataInicio->SetDataField(QStringLiteral("DATAINICIO"));
    edDataInicio->setEnabled(false);
    edDataFim = new TKxDBEdit(pnlEdit);
    edDataFim->setObjectName(QStringLiteral("edDataFim"));
    edDataFim->SetCaption(QStringLiteral("Data Fim"));
    edDataFim->SetDataSource(ds);
    edDataFim->SetDataField(QStringLiteral("DATAFIM"));
    edDataFim->setEnabled(false);
    linha->addWidget(edDataInicio);
    linha->addWidget(edDataFim);
    linha->addStretch(1);
    if (ToolNavigator)
        ToolNavigator->hide();
}

TFraRegraItemHist::~TFraRegraItemHist() = default;
