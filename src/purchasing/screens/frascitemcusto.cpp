#include "frascitemcusto.h"

#include "sc.h"
#include "scitem.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "runtimesession.h"
#include "session.h"

#include <QHBoxLayout>

Tfrascitemcusto::Tfrascitemcusto(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("frascitemcusto"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    TKxDbGridColumn chave = coluna(QStringLiteral("PK_SCITEMCUSTO"), QString::fromUtf8("Código"), 60);
    chave.Visible = false;
    kxdbgItens->Columns() = {chave, coluna(QStringLiteral("FK_SCITEM"), QStringLiteral("Item"), 60),
                             coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro Custo"), 220),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade  "), 90)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    FK_CENTROCUSTO = new TKxLocateCode(pnlEdit);
    FK_CENTROCUSTO->setObjectName(QStringLiteral("FK_CENTROCUSTO"));
    FK_CENTROCUSTO->SetCaption(QStringLiteral("Centro de custo"));
    FK_CENTROCUSTO->LocateTable = QStringLiteral("CONCENTROCUSTO");
    FK_CENTROCUSTO->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
    FK_CENTROCUSTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_CENTROCUSTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_CENTROCUSTO->SetDataSource(ds);
    FK_CENTROCUSTO->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    FK_CENTROCUSTO->BeforeSearch = [this](QObject*) { FK_CENTROCUSTO->SetLocateWhere(CondicaoCentroCusto()); };
    Quantidade = new TKxDBEdit(pnlEdit);
    Quantidade->setObjectName(QStringLiteral("Quantidade"));
    Quantidade->SetCaption(QStringLiteral("Quantidade"));
    Quantidade->SetDataSource(ds);
    Quantidade->SetDataField(QStringLiteral("QUANTIDADE"));
    painel->addWidget(FK_CENTROCUSTO, 2);
    painel->addWidget(Quantidade, 1);
    pnlEdit->setEnabled(false);

    // The centre's description and the item's number instead of their keys.
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull())
            return;
        if (column.FieldName == QLatin1String("FK_CENTROCUSTO") && FK_CENTROCUSTO->LocalizaValor(field->Value())) {
            if (TKxField* descricao = FK_CENTROCUSTO->FieldByName(QStringLiteral("DESCRICAO")))
                text = descricao->AsString();
        } else if (column.FieldName == QLatin1String("FK_SCITEM") && Business() && Business()->parent()) {
            if (auto* item = qobject_cast<TScItem*>(Business()->parent()); item && item->Active())
                text = item->GetFieldAsString(TScItem::numeroItem);
        }
    };
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

Tfrascitemcusto::~Tfrascitemcusto()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

TBusiness* Tfrascitemcusto::SolicitacaoDoCusto() const
{
    TBusiness* custo = Business();
    QObject* item = custo ? custo->parent() : nullptr;
    return item ? qobject_cast<TBusiness*>(item->parent()) : nullptr;
}

QString Tfrascitemcusto::CondicaoCentroCusto() const
{
    TBusiness* sc = SolicitacaoDoCusto();
    const qint64 empresa = sc && sc->Active() ? sc->GetFieldAsLargeInt(TSC::fk_empresa) : 0;
    const qint64 matriz = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsLargeInt(TEmpresa::fk_matriz);
    // Both keys are integers: nothing typed reaches the text.
    return QStringLiteral(" fk_empresas in (%1,%2) AND ativo = '1'").arg(empresa).arg(matriz);
}

void Tfrascitemcusto::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && FK_CENTROCUSTO->isVisible())
        FK_CENTROCUSTO->setFocus();
}
