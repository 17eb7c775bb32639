/*
 * Two modal dialogs list what a contract has produced, and a third is an empty grid shell. The
 * notes dialog takes a contract item key: Abre fetches that item's generated notes into a data set
 * the dialog owns, and a double click opens the current note on its own document screen. The
 * adjustment dialog borrows the item-adjustment data set of the contract it is given, and its
 * Desativar button hands that contract to the maintenance facade. The charge dialog shows the
 * charge columns with no data set bound. Each dialog is built on the stack by its static Executa
 * and run modally over the main window.
 */
#include "frmconsultanotasgeradas.h"

#include "contrato.h"
#include "contratoitem.h"
#include "contratoitemreajuste.h"
#include "contratomanutencaofacade.h"
#include "contratomanutencaohandle.h"

#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "notasaida.h"
#include "telasdocumento.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmConsultaNotasGeradas::TFrmConsultaNotasGeradas(qint64 item, QWidget* parent) : QDialog(parent), m_item(item)
{
    setObjectName(QStringLiteral("FrmConsultaNotasGeradas"));
    setWindowTitle(QStringLiteral("Consulta Notas Geradas pelo Contrato"));
    m_ds = new TKxDataSource(this);
    auto* raiz = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("NUMERO"), QString::fromUtf8("Número"), 90),
                      coluna(QStringLiteral("RPS"), QStringLiteral("NFS"), 90),
                      coluna(QStringLiteral("DATAGERACAO"), QString::fromUtf8("Emissão"), 90),
                      coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 220),
                      coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Status"), 120)};
    dbg->ColumnsChanged();
    dbg->SetDataSource(m_ds);
    raiz->addWidget(dbg, 1);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    linha->addWidget(btnFechar);
    raiz->addLayout(linha);
    resize(640, 360);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(dbg, &QAbstractItemView::doubleClicked, this, [this] { KxProtege([&] { dbgDblClick(); }); });
}

TFrmConsultaNotasGeradas::~TFrmConsultaNotasGeradas()
{
    // The data source is a child that Qt deletes only after m_notas has already freed its data
    // set, so it is unbound here first and never points at freed data.
    m_ds->SetDataSet(nullptr);
}

void TFrmConsultaNotasGeradas::Abre()
{
    // Unbinds before the reassignment below frees the previous data set, so the grid never reads a
    // deleted one when Abre runs a second time.
    m_ds->SetDataSet(nullptr);
    m_notas = TContratoManutencaoHandle::GetNotasGeradasItem(m_item);
    m_ds->SetDataSet(m_notas.get());
    // Rebind makes the grid pick up the new data set; call Abre before showing, since the
    // constructor binds no data.
    dbg->Rebind();
}

void TFrmConsultaNotasGeradas::dbgDblClick()
{
    // Returns quietly when Abre was never called, the query is closed or the item has no notes, so
    // a stray double click does nothing.
    if (!m_notas || !m_notas->Active() || m_notas->IsEmpty())
        return;
    const qint64 chave = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
    TNotaSaida nota;
    // A key that no longer loads a note ends the click without opening any screen.
    if (!nota.LoadByPk(chave))
        return;
    telasdocumento::AbreNaAcao(QStringLiteral("actNotaSaida"), &nota);
}

void TFrmConsultaNotasGeradas::Executa(qint64 item)
{
    TFrmConsultaNotasGeradas dialogo(item, KxMainWindow());
    // The dialog is a local, so Abre must run before the modal loop to fill the grid.
    dialogo.Abre();
    KxExecModal(&dialogo);
}

// --- "Reajuste Efetuado"

TFrmContratoItemReajuste::TFrmContratoItemReajuste(TContrato* contrato, QWidget* parent)
    : QDialog(parent), m_contrato(contrato)
{
    setObjectName(QStringLiteral("FrmContratoItemReajuste"));
    setWindowTitle(QStringLiteral("Reajuste Efetuado"));
    m_ds = new TKxDataSource(this);
    auto* raiz = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("DATAREAJUSTE"), QStringLiteral("Data de reajuste"), 100),
                      coluna(QStringLiteral("PRECOUNITARIO"), QStringLiteral("Valor reajustado"), 110),
                      coluna(QStringLiteral("PERCENTUALAPLICADO"), QStringLiteral("Percentual aplicado"), 110),
                      coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50)};
    dbg->ColumnsChanged();
    // The contract and its items may be absent; the grid then stays unbound and shows no rows.
    TContratoItem* itens = contrato ? contrato->GetItems() : nullptr;
    if (itens && itens->GetItemReajuste()) {
        m_ds->SetDataSet(itens->GetItemReajuste()->GetInternalDataSet());
        // Moves the cursor to the final adjustment row, so that row is the current one when the
        // dialog opens.
        if (itens->GetItemReajuste()->Active())
            itens->GetItemReajuste()->Last();
    }
    dbg->SetDataSource(m_ds);
    raiz->addWidget(dbg, 1);
    btnDesativar = new QPushButton(QStringLiteral("Desativar"), this);
    btnDesativar->setObjectName(QStringLiteral("btnDesativar"));
    raiz->addWidget(btnDesativar, 0, Qt::AlignRight);
    connect(btnDesativar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnDesativarClick(); }); });
}

TFrmContratoItemReajuste::~TFrmContratoItemReajuste()
{
    // The data set belongs to the contract's item and outlives this dialog, so it is detached from
    // the data source here.
    m_ds->SetDataSet(nullptr);
}

void TFrmContratoItemReajuste::btnDesativarClick()
{
    TContratoManutencaoFacade::DesativaReajuste(m_contrato);
}

void TFrmContratoItemReajuste::Executa(TKxDataSet* dataSetContrato, TContrato* contrato)
{
    // Only the contract is used; the data set argument keeps the signature shared with the charge
    // dialog.
    Q_UNUSED(dataSetContrato);
    TFrmContratoItemReajuste dialogo(contrato, KxMainWindow());
    KxExecModal(&dialogo);
}

// --- "Cobranca Efetuada"

TFrmContratoItemCobranca::TFrmContratoItemCobranca(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmContratoItemCobranca"));
    setWindowTitle(QStringLiteral("Cobranca Efetuada"));
    auto* raiz = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbg->Columns() = {coluna(QStringLiteral("DATACOBRANCA"), QStringLiteral("Data do vencimento"), 110),
                      coluna(QStringLiteral("VALORCOBRADO"), QStringLiteral("Valor cobrado"), 110),
                      coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50)};
    dbg->ColumnsChanged();
    raiz->addWidget(dbg, 1);
}

TFrmContratoItemCobranca::~TFrmContratoItemCobranca() = default;

void TFrmContratoItemCobranca::Executa(TKxDataSet* dataSetContrato, TContrato* contrato)
{
    Q_UNUSED(dataSetContrato);
    Q_UNUSED(contrato);
    // Both arguments are ignored, and the grid opens with no rows.
    TFrmContratoItemCobranca dialogo(KxMainWindow());
    KxExecModal(&dialogo);
}
