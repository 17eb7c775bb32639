#include "fraunitarioestado.h"

#include "unitarioestado.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"

#include <QHBoxLayout>

TfraUnitarioEstado::TfraUnitarioEstado(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraUnitarioEstado"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_UF"), QStringLiteral("Estado"), 60),
                             coluna(QStringLiteral("VLRUNITARIO"), QStringLiteral("Vlr  Unitário"), 100)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    FK_UF = new TKxLocateCode(pnlEdit);
    FK_UF->setObjectName(QStringLiteral("FK_UF"));
    FK_UF->SetCaption(QStringLiteral("Estado"));
    FK_UF->LocateTable = QStringLiteral("AllUF");
    FK_UF->SetLocateKeyField(QStringLiteral("PK_UF"));
    FK_UF->SetLocateSearchFields(QStringLiteral("ESTADO"));
    FK_UF->SetLocateDisplayField(QStringLiteral("ESTADO"));
    FK_UF->SetDataSource(ds);
    FK_UF->SetDataField(QStringLiteral("FK_UF"));
    VLRUNITARIO = new TKxDBEdit(pnlEdit);
    VLRUNITARIO->setObjectName(QStringLiteral("VLRUNITARIO"));
    VLRUNITARIO->SetCaption(QStringLiteral("Vlr  Unitário"));
    VLRUNITARIO->SetDataSource(ds);
    VLRUNITARIO->SetDataField(QStringLiteral("VLRUNITARIO"));
    painel->addWidget(FK_UF);
    painel->addWidget(VLRUNITARIO);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TfraUnitarioEstado::~TfraUnitarioEstado()
{
    ds->OnStateChange = nullptr;
}

void TfraUnitarioEstado::SetUnitarioEstado(TUnitarioEstado* unitarios)
{
    SetBusiness(unitarios, ToolNavigator->DataSetDBMestre());
}

void TfraUnitarioEstado::SetDataSetMestre(TKxDataSet* dataSet)
{
    ToolNavigator->SetDataSetDBMestre(dataSet);
}

void TfraUnitarioEstado::dsStateChange()
{
    pnlEdit->setEnabled(ds->State() == dsEdit || ds->State() == dsInsert);
}
