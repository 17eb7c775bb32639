/*
 * Shows and edits the value rows of a freight contract. A read-only grid lists the rows, and an
 * edit panel below holds three lookups (vehicle type, origin and destination region) and five
 * value edits bound to the same data source. The panel is enabled only while that source is in
 * edit or insert, so changes go through the navigator. SetItens binds the rows to their master
 * dataset and refreshes the panel; the destructor unhooks the state callback.
 */
#include "fracontratofretesvalores.h"

#include "contratotelas.h"

#include "contratofretes.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"

#include <QGridLayout>

TfraContratoFretesValores::TfraContratoFretesValores(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("fraContratoFretesValores"));
    ToolNavigator->setObjectName(QStringLiteral("tnValores"));
    kxdbgItens->setObjectName(QStringLiteral("dbgValores"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // coluna points at the static factory that builds a read-only column from field, caption and
    // width.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("Fk_tipoveiculo"), QStringLiteral("Tipo Veiculo"), 90),
                             coluna(QStringLiteral("Fk_RegiaoOrigem"), QStringLiteral("Região Origem"), 100),
                             coluna(QStringLiteral("Fk_RegiaoDestino"), QStringLiteral("Região Destino"), 100),
                             coluna(QStringLiteral("Valor"), QStringLiteral("Valor R$"), 90),
                             coluna(QStringLiteral("Percadvalore"), QStringLiteral("% AdValore"), 80),
                             coluna(QStringLiteral("Percgris"), QStringLiteral("% GRIS"), 70),
                             coluna(QStringLiteral("Taxaadicional"), QStringLiteral("% Adic."), 70)};
    // The grid is told after the whole column list has been replaced, so it rebuilds once.
    kxdbgItens->ColumnsChanged();

    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(20);
    // The lookups take rows 0 to 2 and span both columns; the edits fill rows 3 to 5 in pairs.
    grade->addWidget(Busca(pnlEdit, ds, "Fk_tipoveiculo", QStringLiteral("Tipo Veículo"),
                           QStringLiteral("Fk_tipoveiculo"), QStringLiteral("VEICULOSMARCA"),
                           QStringLiteral("Pk_Marca"), QStringLiteral("Descricao")),
                     0, 0, 1, 2);
    grade->addWidget(Busca(pnlEdit, ds, "Fk_RegiaoOrigem", QStringLiteral("Região ORIGEM"),
                           QStringLiteral("Fk_RegiaoOrigem"), QStringLiteral("FatRegiao"),
                           QStringLiteral("Pk_Regiao"), QStringLiteral("Descricao")),
                     1, 0, 1, 2);
    grade->addWidget(Busca(pnlEdit, ds, "Fk_RegiaoDestino", QStringLiteral("Região DESTINO"),
                           QStringLiteral("Fk_RegiaoDestino"), QStringLiteral("FatRegiao"),
                           QStringLiteral("Pk_Regiao"), QStringLiteral("Descricao")),
                     2, 0, 1, 2);
    grade->addWidget(Edit(pnlEdit, ds, "Valor", QStringLiteral("Valor"), QStringLiteral("Valor")), 3, 0);
    grade->addWidget(Edit(pnlEdit, ds, "Percadvalore", QStringLiteral("% AdValore"), QStringLiteral("Percadvalore")),
                     3, 1);
    grade->addWidget(Edit(pnlEdit, ds, "Percgris", QStringLiteral("GRIS"), QStringLiteral("Percgris")), 4, 0);
    grade->addWidget(Edit(pnlEdit, ds, "Taxaadicional", QStringLiteral("Taxa Adic."), QStringLiteral("Taxaadicional")),
                     4, 1);
    grade->addWidget(
        Edit(pnlEdit, ds, "VlrUnitDescarga", QStringLiteral("Unt. Descarga"), QStringLiteral("VlrUnitDescarga")), 5, 0);
    // The base frame keeps its edit panel 120 high; these six rows need more.
    pnlEdit->setFixedHeight(grade->sizeHint().height());
    // Every state change of the source re-checks the panel, and the first call sets it before any
    // data is bound.
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfraContratoFretesValores::~TfraContratoFretesValores()
{
    // The callback captures this, so it is cleared to keep a state change during teardown from
    // reaching a destroyed frame.
    ds->OnStateChange = nullptr;
}

void TfraContratoFretesValores::SetItens(TCTRFreteItem* itens, TKxDataSet* mestre)
{
    SetBusiness(itens, mestre);
    // Binding new rows can change the source's state, so the panel is checked again.
    AtualizaPainel();
}

void TfraContratoFretesValores::AtualizaPainel()
{
    const TDataSetState estado = ds->State();
    // The panel is open only in edit or insert; browse or an inactive source lock it.
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}
