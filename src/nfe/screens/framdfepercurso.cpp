#include "framdfepercurso.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"

#include <QVBoxLayout>

TFraMDFePercurso::TFraMDFePercurso(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraMDFePercurso"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_UF"), QStringLiteral("UF"), 60)};
    kxdbgItens->ColumnsChanged();
    auto* layout = new QVBoxLayout(pnlEdit);
    FK_UF = new TKxLocateCode(pnlEdit);
    FK_UF->setObjectName(QStringLiteral("FK_UF_PERC"));
    FK_UF->SetCaption(QStringLiteral("UF"));
    FK_UF->LocateTable = QStringLiteral("ALLUF");
    FK_UF->SetLocateKeyField(QStringLiteral("PK_UF"));
    FK_UF->SetLocateSearchFields(QStringLiteral("ESTADO"));
    FK_UF->SetLocateDisplayField(QStringLiteral("ESTADO"));
    FK_UF->SetDataSource(ds);
    FK_UF->SetDataField(QStringLiteral("FK_UF"));
    layout->addWidget(FK_UF);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TFraMDFePercurso::~TFraMDFePercurso()
{
    ds->OnStateChange = nullptr;
}

void TFraMDFePercurso::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}
