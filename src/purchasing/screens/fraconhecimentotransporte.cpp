#include "fraconhecimentotransporte.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"

#include <QHBoxLayout>

TFraConhecimentoTransporte::TFraConhecimentoTransporte(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraConhecimentoTransporte"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_PEDIDONOTAORIGEM"), QStringLiteral("Nota Fiscal"), 160)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    FK_PEDIDONOTAORIGEM = new TKxLocateCode(pnlEdit);
    FK_PEDIDONOTAORIGEM->setObjectName(QStringLiteral("FK_PEDIDONOTAORIGEM"));
    FK_PEDIDONOTAORIGEM->SetCaption(QStringLiteral("Nota Fiscal"));
    FK_PEDIDONOTAORIGEM->LocateTable = QStringLiteral("VIEW_NOTASENTRADASSAIDAS");
    FK_PEDIDONOTAORIGEM->SetLocateKeyField(QStringLiteral("PK_PEDIDONOTA"));
    FK_PEDIDONOTAORIGEM->SetLocateSearchFields(QStringLiteral("NUMERO"));
    FK_PEDIDONOTAORIGEM->LocateListFields = QStringLiteral("NUMERO,RAZAOSOCIAL");
    FK_PEDIDONOTAORIGEM->SetLocateDisplayField(QStringLiteral("NUMERO"));
    FK_PEDIDONOTAORIGEM->SetDataSource(ds);
    FK_PEDIDONOTAORIGEM->SetDataField(QStringLiteral("FK_PEDIDONOTAORIGEM"));
    painel->addWidget(FK_PEDIDONOTAORIGEM);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);

    // The note's number instead of its key.
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        TKxClientDataSet* dados = ds->DataSet();
        const int linha = kxdbgItens->MaskRow();
        if (!field || !dados || linha < 0 || column.FieldName != QLatin1String("FK_PEDIDONOTAORIGEM"))
            return;
        const QVariant chave = dados->ValueAt(linha, field->Index());
        if (chave.isNull() || !FK_PEDIDONOTAORIGEM->LocalizaValor(chave))
            return;
        if (TKxField* numero = FK_PEDIDONOTAORIGEM->FieldByName(QStringLiteral("NUMERO")))
            text = numero->AsString().trimmed();
    };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraConhecimentoTransporte::~TFraConhecimentoTransporte()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

void TFraConhecimentoTransporte::dsStateChange()
{
    pnlEdit->setEnabled(ds->State() == dsEdit || ds->State() == dsInsert);
}
