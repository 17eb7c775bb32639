/*
 * Edits the notes attached to a romaneio: a read-only grid of FK_PEDIDONOTA rows, and a panel with
 * a note look-up and a search form that fill that field. The look-up's where-clause comes from
 * TRomaneioDAO for the current m_transportadora and m_romaneio. It is rebuilt whenever either
 * value changes. The search form gets its SQL just before each run. Both edit controls are enabled
 * only while ds edits or inserts.
 */
#include "fraromaneionotas.h"

#include "romaneiodao.h"
#include "romaneiopedidonota.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QHBoxLayout>

TfraRomaneioNotas::TfraRomaneioNotas(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraRomaneioNotas"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both columns read FK_PEDIDONOTA: the first shows the raw code, and the one titled "Nota" is
    // rewritten by kxdbgItensBeforeMask into the note's number.
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_PEDIDONOTA"), QString::fromUtf8("Código Nota"), 100),
                             TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_PEDIDONOTA"), QStringLiteral("Nota"), 100)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        kxdbgItensBeforeMask(field, text, coluna);
    };

    auto* layout = new QHBoxLayout(pnlEdit);
    LocateFK_Nota = new TKxLocateCode(pnlEdit);
    LocateFK_Nota->setObjectName(QStringLiteral("LocateFK_Nota"));
    LocateFK_Nota->SetCaption(QStringLiteral("Nota"));
    LocateFK_Nota->LocateTable = QStringLiteral("PEDIDONOTA");
    LocateFK_Nota->SetLocateKeyField(QStringLiteral("PK_PEDIDONOTA"));
    LocateFK_Nota->SetLocateSearchFields(QStringLiteral("NUMERO"));
    LocateFK_Nota->SetLocateDisplayField(QStringLiteral("NUMERO"));
    LocateFK_Nota->SetLocateShowButtonSearch(false);
    LocateFK_Nota->SetDataSource(ds);
    LocateFK_Nota->SetDataField(QStringLiteral("FK_PEDIDONOTA"));
    lkuNotas = new TLookUpForm(pnlEdit);
    lkuNotas->setObjectName(QStringLiteral("lkuNotas"));
    lkuNotas->Title = QStringLiteral("Pesquisar ...");
    lkuNotas->SetConnection(TKxConnection::GetDefault());
    lkuNotas->SetShowFilters(true);
    lkuNotas->ShowNavigator = true;
    lkuNotas->ReturnFromField = QString::fromUtf8("Código");
    lkuNotas->BeforeExecute = [this](TLookUpForm*) { lkuNotasBeforeExecute(); };
    lkuNotas->AfterExecute = [this](TLookUpForm*) { lkuNotasAfterExecute(); };
    layout->addWidget(LocateFK_Nota, 1);
    layout->addWidget(lkuNotas);
    AtualizaCondicao();
    // The state-change callback drives dsDataChange, which toggles the edit controls.
    ds->OnStateChange = [this](TKxDataSource*) { dsDataChange(); };
    dsDataChange();
}

TfraRomaneioNotas::~TfraRomaneioNotas()
{
    ds->OnStateChange = nullptr;
}

void TfraRomaneioNotas::SetCodigoTransportadora(qint64 transportadora)
{
    // An unchanged value skips rebuilding the look-up's condition.
    if (transportadora == m_transportadora)
        return;
    m_transportadora = transportadora;
    AtualizaCondicao();
}

void TfraRomaneioNotas::SetRomaneio(qint64 romaneio)
{
    if (romaneio == m_romaneio)
        return;
    m_romaneio = romaneio;
    AtualizaCondicao();
}

void TfraRomaneioNotas::AtualizaCondicao()
{
    LocateFK_Nota->SetLocateWhere(TRomaneioDAO::CondicaoNotaAceita(m_transportadora, m_romaneio));
}

void TfraRomaneioNotas::lkuNotasBeforeExecute()
{
    // The SQL is set on each run, so a carrier changed since the last search is honoured.
    lkuNotas->SetSQL({TRomaneioDAO::SqlNotasDisponiveis(m_transportadora)});
}

void TfraRomaneioNotas::lkuNotasAfterExecute()
{
    // A cancelled search, or no business yet, leaves the field untouched.
    if (lkuNotas->Cancelado || !Business())
        return;
    bool ok = false;
    const qint64 nota = lkuNotas->ValorSelecionado.trimmed().toLongLong(&ok);
    // Only a positive whole number is written; blank or non-numeric selections are ignored.
    if (ok && nota > 0)
        Business()->SetFieldAsInteger(TRomaneioPedidoNota::fk_pedidonota, nota);
}

// The "Nota" column shows the number of the note the row points to.
void TfraRomaneioNotas::kxdbgItensBeforeMask(TKxField* field, QString& text, const TKxDbGridColumn& coluna)
{
    if (!field || coluna.Title.toUpper() != QLatin1String("NOTA") || kxdbgItens->MaskRow() < 0 || !kxdbgItens->DataSet())
        return;
    // Cleared first, so a note that is not found shows an empty cell rather than the raw code.
    text.clear();
    const QVariant nota = kxdbgItens->DataSet()->ValueAt(kxdbgItens->MaskRow(), field->Index());
    try {
        // Each painted cell performs a look-up through LocateFK_Nota; on success the number is
        // read from the look-up's dataset.
        if (!nota.isNull() && LocateFK_Nota->LocalizaValor(nota))
            text = LocateFK_Nota->GetDataSet()->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
    } catch (const EKxError&) {
        // A cell that cannot be looked up stays blank.
    }
}

void TfraRomaneioNotas::dsDataChange()
{
    const TDataSetState estado = ds->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    LocateFK_Nota->setEnabled(editando);
    lkuNotas->setEnabled(editando);
}
