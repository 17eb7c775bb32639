/*
 * Frame for editing the occurrences of a correction letter. A read-only grid lists the rows, and
 * an edit panel holds the occurrence look-up and two edit boxes, all bound to the inherited data
 * source ds. The panel is enabled only while ds is editing or inserting. This is driven by the
 * state-change callback set in the constructor and cleared in the destructor.
 */
#include "fracartacorrecaoitem.h"

#include "dm.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"

#include <QVBoxLayout>

TFraCartaCorrecaoItem::TFraCartaCorrecaoItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraCartaCorrecaoItem"));
    // Rows are never edited in the grid; all changes go through the panel.
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_OCORRENCIACARTACORRECAO"), QString::fromUtf8("Ocorrência"), 80),
                             coluna(QStringLiteral("DESCRICAOOCORRENCIA"), QString::fromUtf8("Descrição Ocorrência"), 260),
                             coluna(QStringLiteral("DESCRICAOERRO"), QString::fromUtf8("Descrição Erro"), 320)};
    kxdbgItens->ColumnsChanged();

    auto* layout = new QVBoxLayout(pnlEdit);
    FK_OCORRENCIACARTACORRECAO = new TKxLocateCode(pnlEdit);
    FK_OCORRENCIACARTACORRECAO->setObjectName(QStringLiteral("FK_OCORRENCIACARTACORRECAO"));
    FK_OCORRENCIACARTACORRECAO->SetCaption(QString::fromUtf8("Ocorrência"));
    FK_OCORRENCIACARTACORRECAO->LocateTable = QStringLiteral("FATOCORRENCIACARTACORRECAO");
    FK_OCORRENCIACARTACORRECAO->SetLocateKeyField(QStringLiteral("PK_OCORRENCIACARTACORRECAO"));
    FK_OCORRENCIACARTACORRECAO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_OCORRENCIACARTACORRECAO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_OCORRENCIACARTACORRECAO->SetDataSource(ds);
    FK_OCORRENCIACARTACORRECAO->SetDataField(QStringLiteral("FK_OCORRENCIACARTACORRECAO"));
    // Without a data module the look-up gets no action attached.
    if (TDM* dm = DM())
        FK_OCORRENCIACARTACORRECAO->SetLocateAction(dm->FindAction(QStringLiteral("ActOcorrenciaCartaCorrecao")));
    DescricaoOcorrencia = new TKxDBEdit(pnlEdit);
    DescricaoOcorrencia->setObjectName(QStringLiteral("DescricaoOcorrencia"));
    DescricaoOcorrencia->SetCaption(QString::fromUtf8("Descrição Ocorrência"));
    DescricaoOcorrencia->SetDataSource(ds);
    DescricaoOcorrencia->SetDataField(QStringLiteral("DESCRICAOOCORRENCIA"));
    DESCRICAOERRO = new TKxDBEdit(pnlEdit);
    DESCRICAOERRO->setObjectName(QStringLiteral("DESCRICAOERRO"));
    DESCRICAOERRO->SetCaption(QString::fromUtf8("Descrição Erro"));
    DESCRICAOERRO->SetDataSource(ds);
    DESCRICAOERRO->SetDataField(QStringLiteral("DESCRICAOERRO"));
    layout->addWidget(FK_OCORRENCIACARTACORRECAO);
    layout->addWidget(DescricaoOcorrencia);
    layout->addWidget(DESCRICAOERRO);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    // Called once so the panel matches the current state from the start, disabled unless ds is
    // already editing.
    dsStateChange();
}

TFraCartaCorrecaoItem::~TFraCartaCorrecaoItem()
{
    // Detached so a later state change of ds cannot call into this destroyed frame.
    ds->OnStateChange = nullptr;
}

void TFraCartaCorrecaoItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlEdit->setEnabled(editando);
    // Focus goes to the occurrence only when the frame is shown.
    if (editando && isVisible())
        FK_OCORRENCIACARTACORRECAO->setFocus();
}
