/*
 * Builds a read-only grid of stock-count items showing the product and the dates and counts of
 * three rounds. Below it sits an edit panel that SetRodada binds to one round's columns. The panel
 * is enabled only while the data source is editing or inserting; the state-change callback tracks
 * this, and the destructor clears it. After a save with no transaction error, the current item
 * goes to TContagemEstoqueHandle::ProdutoUnico.
 */
#include "fracontagemitem.h"

#include "contagemestoquehandle.h"
#include "contagemestoqueitem.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"

#include <QHBoxLayout>

TfraContagemItem::TfraContagemItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraContagemItem"));
    // Grid cells never edit; changes go through the panel.
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 120),
                             coluna(QStringLiteral("DATACONTAGEM1"), QStringLiteral("1a. Contagem"), 90),
                             coluna(QStringLiteral("CONTAGEM1"), QStringLiteral("Contagem"), 80),
                             coluna(QStringLiteral("DATACONTAGEM2"), QStringLiteral("2a. Contagem"), 90),
                             coluna(QStringLiteral("CONTAGEM2"), QStringLiteral("Contagem"), 80),
                             coluna(QStringLiteral("DATACONTAGEM3"), QStringLiteral("3a. Contagem"), 90),
                             coluna(QStringLiteral("CONTAGEM3"), QStringLiteral("Contagem"), 80)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(70);
    auto* layout = new QHBoxLayout(pnlEdit);
    layout->setContentsMargins(4, 20, 4, 4);
    FK_Produto = new TKxLocateCode(pnlEdit);
    FK_Produto->setObjectName(QStringLiteral("FK_Produto"));
    FK_Produto->SetCaption(QStringLiteral("Produto"));
    FK_Produto->LocateTable = QStringLiteral("VIEW_FATPRODUTO");
    FK_Produto->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    FK_Produto->SetLocateSearchFields(QStringLiteral("DESCRICAORED"));
    FK_Produto->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    // The look-up offers only active products.
    FK_Produto->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    FK_Produto->SetDataSource(ds);
    FK_Produto->SetDataField(QStringLiteral("FK_PRODUTO"));
    const auto edit = [this](const char* nome, const QString& caption) {
        auto* e = new TKxDBEdit(pnlEdit);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        return e;
    };
    Contagem = edit("Contagem", QStringLiteral("Quantidade contada"));
    // The counted quantity has five decimal places.
    Contagem->SetDecimais(5);
    DataContagem = edit("DataContagem", QStringLiteral("Data Contagem"));
    Responsavel = edit("Responsavel", QStringLiteral("Responsável"));
    layout->addWidget(FK_Produto, 2);
    layout->addWidget(Contagem, 1);
    layout->addWidget(DataContagem, 1);
    layout->addWidget(Responsavel, 2);
    // Starts bound to round 1.
    SetRodada(1);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    // Applies the current state once, so the panel matches it before any change is signalled.
    dsStateChange();
}

TfraContagemItem::~TfraContagemItem()
{
    // The callback captures this, so it is cleared before the frame goes away.
    ds->OnStateChange = nullptr;
}

void TfraContagemItem::SetRodada(int rodada)
{
    // For example, SetRodada(2) binds CONTAGEM2, DATACONTAGEM2 and RESPONSAVEL2; the number is not
    // checked against the three rounds.
    const QString n = QString::number(rodada);
    Contagem->SetDataField(QStringLiteral("CONTAGEM") + n);
    DataContagem->SetDataField(QStringLiteral("DATACONTAGEM") + n);
    Responsavel->SetDataField(QStringLiteral("RESPONSAVEL") + n);
}

void TfraContagemItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // Runs only after a save with no transaction error while an item business is bound.
    if (operation == kxNavGravar && !erroTrans && Business())
        TContagemEstoqueHandle::ProdutoUnico(static_cast<TContagemEstoqueItem*>(Business()));
}

void TfraContagemItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}
