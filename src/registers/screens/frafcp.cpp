#include "frafcp.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"

#include <QGridLayout>

TFraFcp::TFraFcp(QWidget* owner) : TfraPadraoBusiness(owner)
{
    FK_UF = new TKxLocateCode(pnlEdit);
    FK_UF->setObjectName(QStringLiteral("FK_UF"));
    FK_UF->SetCaption(QStringLiteral("UF"));
    FK_UF->LocateTable = QStringLiteral("ALLUF");
    FK_UF->SetLocateKeyField(QStringLiteral("PK_UF"));
    FK_UF->SetLocateSearchFields(QStringLiteral("ESTADO"));
    FK_UF->SetDataSource(ds);
    FK_UF->SetDataField(QStringLiteral("FK_UF"));
    Aliq = new TKxDBEdit(pnlEdit);
    Aliq->setObjectName(QStringLiteral("Aliq"));
    Aliq->SetCaption(QStringLiteral("Aliq. FCP %"));
    Aliq->SetDataSource(ds);
    Aliq->SetDataField(QStringLiteral("ALIQ"));
    PercRedPartilha = new TKxDBEdit(pnlEdit);
    PercRedPartilha->setObjectName(QStringLiteral("PercRedPartilha"));
    PercRedPartilha->SetCaption(QStringLiteral("% Red. Base Partilha"));
    PercRedPartilha->SetDataSource(ds);
    PercRedPartilha->SetDataField(QStringLiteral("PERCREDPARTILHA"));

    auto* layout = new QGridLayout(pnlEdit);
    layout->setContentsMargins(8, 24, 8, 4);
    layout->addWidget(FK_UF, 0, 0);
    layout->addWidget(Aliq, 0, 1);
    layout->addWidget(PercRedPartilha, 0, 2);
    layout->setColumnStretch(3, 1);

    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFraFcp::~TFraFcp()
{
    ds->OnStateChange = nullptr;
}

void TFraFcp::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    QVector<TKxDbGridColumn> columns(3);
    columns[0].FieldName = QStringLiteral("FK_UF");
    columns[0].Title = QStringLiteral("UF");
    columns[0].Width = 40;
    columns[1].FieldName = QStringLiteral("ALIQ");
    columns[1].Title = QStringLiteral("Aliq. FCP %");
    columns[1].Width = 90;
    columns[1].Alignment = Qt::AlignRight;
    columns[2].FieldName = QStringLiteral("PERCREDPARTILHA");
    columns[2].Title = QStringLiteral("% Red. Base Part.");
    columns[2].Width = 110;
    columns[2].Alignment = Qt::AlignRight;
    kxdbgItens->Columns() = columns;
    kxdbgItens->ColumnsChanged();
    AtualizaPainel();
}

void TFraFcp::AtualizaPainel()
{
    const TDataSetState state = ds->State();
    pnlEdit->setEnabled(state == dsEdit || state == dsInsert);
}
