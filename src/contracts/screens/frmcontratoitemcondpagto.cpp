/*
 * Runs a modal dialog where the payment rows of one contract item are browsed in a read-only grid
 * and edited through a panel of three data-bound edits. The navigator drives new, save and delete
 * on the rows' internal data set, with the item's data set as its master. Its before-hook vetoes
 * bad deletes and saves, and its after-hook recomputes the totals. Leaving the percentage edit
 * derives the value, and leaving the value edit derives the percentage, both from the item's net
 * value that Totaliza captures. Every close goes through done, which refuses while a row is in
 * edit or while the percentages sum neither to 100 nor to zero.
 */
#include "frmcontratoitemcondpagto.h"

#include "contratotelas.h"

#include "businessguards.h"
#include "contratoitem.h"
#include "contratoitemcondpgto.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace frmcontratoitemcondpagto {

// Rescales to two places and formats with Brazilian separators, so 1234.5 is shown as "1.234,50".
QString Texto(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.Rescaled(2).ToDouble(), 'f', 2);
}

} // namespace frmcontratoitemcondpagto

namespace fcp = frmcontratoitemcondpagto;

// The rows come from the item itself (GetCondPgto), so what is saved here stays with the item
// rather than being written on its own.
TfrmContratoItemCondPagto::TfrmContratoItemCondPagto(TKxDataSet* itemDataSet, TContratoItem* item, QWidget* parent)
    : QDialog(parent), m_item(item), m_parcelas(item->GetCondPgto())
{
    setObjectName(QStringLiteral("frmContratoItemCondPagto"));
    setWindowTitle(QStringLiteral("Pagamentos "));
    auto* raiz = new QVBoxLayout(this);
    m_ds = new TKxDataSource(this);
    // With AutoEdit off, editing is meant to start from the navigator, and AtualizaPainel enables
    // the panel only in edit or insert state.
    m_ds->AutoEdit = false;
    m_ds->SetDataSet(m_parcelas->GetInternalDataSet());
    ToolNavigator = new TKxToolNavigator(this);
    ToolNavigator->setObjectName(QStringLiteral("ToolNavigator"));
    // The item's data set is the navigator's master, while the rows' internal data set is the one
    // it edits.
    ToolNavigator->SetDataSetDBMestre(itemDataSet);
    ToolNavigator->SetDataSet(m_parcelas->GetInternalDataSet());
    ToolNavigator->OnBeforeManagerRec = [this](int operation, bool& trap) { NavegadorAntes(operation, trap); };
    ToolNavigator->OnAfterManagerRec = [this](int operation, bool erroTrans) { NavegadorDepois(operation, erroTrans); };
    raiz->addWidget(ToolNavigator);
    grid = new TKxDbGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    // The grid is display only; values are typed in the panel below it.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grid->Columns() = {coluna(QStringLiteral("DATAPAGTO"), QStringLiteral("Data Pagto."), 100),
                       coluna(QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual"), 90),
                       coluna(QStringLiteral("VALOR"), QStringLiteral("Vlr. Parcela"), 110)};
    grid->ColumnsChanged();
    grid->SetDataSource(m_ds);
    raiz->addWidget(grid, 1);
    pnlEdicao = new QWidget(this);
    auto* g = new QGridLayout(pnlEdicao);
    g->setContentsMargins(4, 20, 4, 4);
    DATAPAGTO = contratotelas::Edit(pnlEdicao, m_ds, "DATAPAGTO", QStringLiteral("Data Pagamento"),
                                    QStringLiteral("DATAPAGTO"));
    PERCENTUAL = contratotelas::Edit(pnlEdicao, m_ds, "PERCENTUAL", QStringLiteral("Percentual"),
                                     QStringLiteral("PERCENTUAL"));
    VALOR = contratotelas::Edit(pnlEdicao, m_ds, "VALOR", QStringLiteral("Valor"), QStringLiteral("VALOR"));
    g->addWidget(DATAPAGTO, 0, 0);
    g->addWidget(PERCENTUAL, 0, 1);
    g->addWidget(VALOR, 0, 2);
    raiz->addWidget(pnlEdicao);
    auto* totais = new QGridLayout;
    lblTotal = new QLabel(this);
    lblLancado = new QLabel(this);
    lblPercentual = new QLabel(this);
    totais->addWidget(new QLabel(QStringLiteral("Pagamento Total "), this), 0, 0);
    totais->addWidget(lblTotal, 0, 1);
    totais->addWidget(new QLabel(QStringLiteral("Total Programado "), this), 0, 2);
    totais->addWidget(lblLancado, 0, 3);
    totais->addWidget(new QLabel(QStringLiteral("% "), this), 0, 4);
    totais->addWidget(lblPercentual, 0, 5);
    raiz->addLayout(totais);
    // The exit handlers must be wired before any row is edited, since they derive one field from
    // the other and switch which edit is usable.
    PERCENTUAL->OnExit = [this](QWidget*) { PercentualExit(); };
    VALOR->OnExit = [this](QWidget*) { ValorExit(); };
    m_ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    resize(460, 360);
    // Runs once here so the panel starts disabled unless a row is already in edit, and the labels
    // show the current totals before the first navigator action.
    AtualizaPainel();
    Totaliza();
}

// Clears every callback that captures this before the QDialog base deletes the child widgets, so a
// focus-out or state change fired during teardown cannot reach a half-destroyed dialog.
TfrmContratoItemCondPagto::~TfrmContratoItemCondPagto()
{
    m_ds->OnStateChange = nullptr;
    PERCENTUAL->OnExit = nullptr;
    VALOR->OnExit = nullptr;
    ToolNavigator->OnBeforeManagerRec = nullptr;
    ToolNavigator->OnAfterManagerRec = nullptr;
}

// The dialog lives on the stack for the modal run only; its effect stays in the item's rows.
void TfrmContratoItemCondPagto::Executa(TKxDataSet* itemDataSet, TContratoItem* item)
{
    TfrmContratoItemCondPagto dialogo(itemDataSet, item, KxMainWindow());
    KxExecModal(&dialogo);
}

// Both edits are re-enabled each time a row enters edit, because PercentualExit and ValorExit
// disable one of them. Focus is only moved when the date edit is visible.
void TfrmContratoItemCondPagto::AtualizaPainel()
{
    const TDataSetState estado = m_ds->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlEdicao->setEnabled(editando);
    if (editando) {
        PERCENTUAL->setEnabled(true);
        VALOR->setEnabled(true);
        if (DATAPAGTO->isVisible())
            DATAPAGTO->setFocus();
    }
}

// The total is the item's net value at the time of the call. Lancado and percentual are sums over
// every row, walking the cursor from First to Eof inside the posicao scope. When the rows are not
// active, both sums stay zero.
void TfrmContratoItemCondPagto::Totaliza()
{
    m_valorTotal = m_item->GetFieldAsDecimal(TContratoItem::valorLiquido);
    m_valorLancado = TKxDecimal::FromInt(0);
    m_percentualLancado = TKxDecimal::FromInt(0);
    if (m_parcelas->Active()) {
        TBusinessPosicao posicao(m_parcelas);
        for (m_parcelas->First(); !m_parcelas->Eof(); m_parcelas->Next()) {
            m_valorLancado += m_parcelas->GetFieldAsDecimal(TContratoItemCondPgto::valor);
            m_percentualLancado += m_parcelas->GetFieldAsDecimal(TContratoItemCondPgto::percentual);
        }
    }
    lblTotal->setText(fcp::Texto(m_valorTotal));
    lblLancado->setText(fcp::Texto(m_valorLancado));
    lblPercentual->setText(fcp::Texto(m_percentualLancado));
}

// Value = percent × (total / 100), with the division kept at 10 places and the product rescaled to
// 2. For example, total 1500 and 33.33 % gives 15 × 33.33 = 499.95. Nothing is derived while the
// total is zero.
void TfrmContratoItemCondPagto::PercentualExit()
{
    if (!m_parcelas->IsEditing())
        return;
    const TKxDecimal percentual = m_parcelas->GetFieldAsDecimal(TContratoItemCondPgto::percentual);
    if (m_valorTotal > TKxDecimal::FromInt(0))
        m_parcelas->SetFieldDecimal(TContratoItemCondPgto::valor,
                                    (percentual * m_valorTotal.Dividido(TKxDecimal::FromInt(100), 10)).Rescaled(2));
    // A positive percentage locks the value edit because the value is now derived. Above 100 it
    // only warns and refocuses; the save check in NavegadorAntes is what blocks it. Zero or less
    // switches the row to entry by value.
    if (percentual > TKxDecimal::FromInt(0)) {
        if (percentual > TKxDecimal::FromInt(100)) {
            Mensagem(QString::fromUtf8("Percentual inválido !"), 0);
            if (PERCENTUAL->isVisible())
                PERCENTUAL->setFocus();
        }
        VALOR->setEnabled(false);
    } else {
        VALOR->setEnabled(true);
        PERCENTUAL->setEnabled(false);
        if (VALOR->isVisible())
            VALOR->setFocus();
    }
}

// Percent = value × 100 / total, at six places. For example, 500 of 1500 gives 50000 / 1500 =
// 33.333333. A positive value locks the percentage edit; zero or less switches back to entry by
// percentage.
void TfrmContratoItemCondPagto::ValorExit()
{
    if (!m_parcelas->IsEditing())
        return;
    const TKxDecimal valor = m_parcelas->GetFieldAsDecimal(TContratoItemCondPgto::valor);
    if (m_valorTotal > TKxDecimal::FromInt(0))
        m_parcelas->SetFieldDecimal(TContratoItemCondPgto::percentual,
                                    (valor * TKxDecimal::FromInt(100)).Dividido(m_valorTotal, 6));
    if (valor > TKxDecimal::FromInt(0)) {
        PERCENTUAL->setEnabled(false);
    } else {
        PERCENTUAL->setEnabled(true);
        VALOR->setEnabled(false);
        if (PERCENTUAL->isVisible())
            PERCENTUAL->setFocus();
    }
}

// Clearing trap vetoes the operation. Deletes need a yes, and saves need a valid payment date no
// earlier than the connection's current date. Other operations pass untouched.
void TfrmContratoItemCondPagto::NavegadorAntes(int operation, bool& trap)
{
    if (operation == kxNavDeletar) {
        if (Pergunta(QString::fromUtf8("Confirma Exclusão?")) != IDYES)
            trap = false;
        return;
    }
    if (operation == kxNavGravar) {
        const QDate data = m_parcelas->GetFieldAsDateTime(TContratoItemCondPgto::datapagto).date();
        if (!data.isValid() || data < GetDefaultConnection()->DATE()) {
            Mensagem(QStringLiteral("Data de Pagamento Invalida."), 0);
            trap = false;
            return;
        }
        // A percentage above the whole is never saved, whatever the focus did.
        if (m_parcelas->GetFieldAsDecimal(TContratoItemCondPgto::percentual) > TKxDecimal::FromInt(100)) {
            Mensagem(QString::fromUtf8("Percentual inválido !"), 0);
            trap = false;
        }
    }
}

// Totals are refreshed after every delete or save, whether or not erroTrans reports a failed
// transaction.
void TfrmContratoItemCondPagto::NavegadorDepois(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    if (operation == kxNavDeletar || operation == kxNavGravar)
        Totaliza();
}

// Recomputes first so the check never uses stale sums, then compares the sum at two places. Rows
// of 60 and 40 close; a single row of 60 does not. No rows, or only zero percentages, also close.
bool TfrmContratoItemCondPagto::PodeFechar()
{
    Totaliza();
    const TKxDecimal soma = m_percentualLancado.Rescaled(2);
    if (soma == TKxDecimal::FromInt(100) || soma.IsZero())
        return true;
    Mensagem(QStringLiteral("Existe Diferença no Total do rateio das parcelas."), 0);
    return false;
}

// Accept, reject, Escape and the window's close button all end here, so none of them bypasses the
// two checks.
void TfrmContratoItemCondPagto::done(int result)
{
    if (m_parcelas->IsEditing()) {
        Mensagem(QString::fromUtf8("Grave ou cancele a parcela em edição antes de fechar."), 0);
        return;
    }
    if (!PodeFechar())
        return;
    QDialog::done(result);
}

// F2 and F5 act as the navigator's new and save buttons. Every other key goes to QDialog, so
// Escape and Enter keep their usual behaviour.
void TfrmContratoItemCondPagto::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        ToolNavigator->ButtonClick(nbNovo);
        return;
    }
    if (event->key() == Qt::Key_F5) {
        ToolNavigator->ButtonClick(nbGravar);
        return;
    }
    QDialog::keyPressEvent(event);
}
