#include "frascitemprogentrega.h"

#include "scitemprogentrega.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxtoolnavigator.h"

#include <QDate>
#include <QHBoxLayout>

TFraSCItemProgEntrega::TFraSCItemProgEntrega(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraSCItemProgEntrega"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    TKxDbGridColumn finalizadoEm = coluna(QStringLiteral("DATAFINALIZADO"), QStringLiteral("Data Finalizado"), 100);
    finalizadoEm.Visible = false;
    TKxDbGridColumn finalizado = coluna(QStringLiteral("FINALIZADO"), QStringLiteral("Finalizado"), 60);
    finalizado.Visible = false;
    kxdbgItens->Columns() = {coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90),
                             coluna(QStringLiteral("QUANTIDADEENTREGUE"), QStringLiteral("Quantidade Entregue"), 120),
                             coluna(QStringLiteral("QUANTIDADETRAMITE"), QStringLiteral("Qtd. Tramite"), 90),
                             coluna(QStringLiteral("DATAPREVENTREGA"), QString::fromUtf8("Previsão Entrega"), 110),
                             finalizadoEm,
                             finalizado};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    quantidade = new TKxDBEdit(pnlEdit);
    quantidade->setObjectName(QStringLiteral("quantidade"));
    quantidade->SetCaption(QStringLiteral("Qtd. Programada"));
    quantidade->SetDataSource(ds);
    quantidade->SetDataField(QStringLiteral("QUANTIDADE"));
    DATAPREVENTREGA = new TKxDBEdit(pnlEdit);
    DATAPREVENTREGA->setObjectName(QStringLiteral("DATAPREVENTREGA"));
    DATAPREVENTREGA->SetCaption(QStringLiteral("Prev. Entrega"));
    DATAPREVENTREGA->SetDataSource(ds);
    DATAPREVENTREGA->SetDataField(QStringLiteral("DATAPREVENTREGA"));
    painel->addWidget(quantidade);
    painel->addWidget(DATAPREVENTREGA);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraSCItemProgEntrega::~TFraSCItemProgEntrega()
{
    ds->OnStateChange = nullptr;
}

void TFraSCItemProgEntrega::dsStateChange()
{
    const bool editando = ds->State() == dsEdit || ds->State() == dsInsert;
    pnlEdit->setEnabled(editando);
    if (editando && quantidade->isVisible() && quantidade->isEnabled())
        DATAPREVENTREGA->setFocus();
}

void TFraSCItemProgEntrega::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TBusiness* entrega = Business();
    if (operation == kxNavGravar && entrega && entrega->Active() &&
        !entrega->IsFieldNull(TScItemProgEntrega::dataPrevEntrega)) {
        const QDate prevista = entrega->GetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega).date();
        if (prevista.isValid() && prevista < QDate::currentDate())
            throw EKxError(QString::fromUtf8("-Data de Entrega não pode ser menor que a data atual."));
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraSCItemProgEntrega::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if ((operation == kxNavNovo || operation == kxNavEditar) && quantidade->isVisible() && quantidade->isEnabled())
        quantidade->setFocus();
}
