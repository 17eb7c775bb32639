/*
 * Edits one FINAPLICTIPO row at a time. The search page lists code and description, and switching
 * to the data page reopens qAplicTipo bound to the key chosen there. The navigator drives editing:
 * before a delete it asks for confirmation, and before a save it uppercases DESCRICAO and runs
 * ValidaDados. After the operation it confirms a successful transaction and turns the edit panel
 * on or off. The panel stays disabled outside New and Edit, so the data page shows the row without
 * letting it be typed into.
 */
#include "manaplictipo.h"

#include "finregistro.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

TmanAplicTipo::TmanAplicTipo(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manAplicTipo"));
    SetCaption(QStringLiteral("Tipo de Aplicação"));
    // Only the row whose key matches the bound parameter is read; the query stays closed while the
    // search page is shown.
    qAplicTipo = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINAPLICTIPO WHERE PK_APLICTIPO = :PK_APLICTIPO"), this);
    qAplicTipo->Name = QStringLiteral("qAplicTipo");
    dsAplicTipo = new TKxDataSource(this);
    dsAplicTipo->SetDataSet(qAplicTipo);

    lkfAplicTipo = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfAplicTipo"));

    PanelEdit = new QGroupBox(QString(), KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto* grid = new QGridLayout(PanelEdit);
    grid->setContentsMargins(12, 28, 12, 12);
    Codigo = TFinRegistro::Edit(PanelEdit, "Codigo", QStringLiteral("Código"), dsAplicTipo, "PK_APLICTIPO");
    Codigo->SetReadOnly(true);
    Descricao = TFinRegistro::Edit(PanelEdit, "Descricao", QStringLiteral("Descrição"), dsAplicTipo, "DESCRICAO");
    grid->addWidget(Codigo, 0, 0);
    grid->addWidget(Descricao, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(PanelEdit);
}

TmanAplicTipo::~TmanAplicTipo() = default;

void TmanAplicTipo::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAplicTipo);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanAplicTipo::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The quoted aliases give the search grid column names with accents.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfAplicTipo,
                               QStringLiteral("SELECT PK_AplicTipo AS \"Código\", Descricao AS \"Descrição\" FROM FinAplicTipo"));
}

void TmanAplicTipo::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the event is ignored, so the window stays open and the query is
    // left as it was.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qAplicTipo->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanAplicTipo::HabilitaEdicao(bool sim)
{
    PanelEdit->setEnabled(sim);
    // Focus moves only when the dataset is really in edit or insert state.
    if (sim && TFinRegistro::Editando(qAplicTipo))
        Descricao->setFocus();
}

void TmanAplicTipo::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Closing first keeps a stale row off the search page; only the data page reopens the query,
    // with the key picked in lkfAplicTipo.
    qAplicTipo->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qAplicTipo->SetParamByName(QStringLiteral("PK_APLICTIPO"), TFinRegistro::ChaveEscolhida(lkfAplicTipo));
        qAplicTipo->Open();
    }
    HabilitaEdicao(false);
}

bool TmanAplicTipo::KxPageControlChanging()
{
    // The && short-circuits, so PermiteSairEdicao is asked only after the base check allows the
    // change.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanAplicTipo::ValidaDados(QObject* sender)
{
    // Calls from any sender other than the navigator pass without checks; a null sender still runs
    // them.
    if (sender && sender != ToolNavigator1)
        return true;
    // trimmed() makes a description of spaces count as empty.
    if (qAplicTipo->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Descrição não pode estar vazia!"));
        Descricao->setFocus();
        return false;
    }
    return true;
}

void TmanAplicTipo::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A false trap from the base handler already stops the operation; nothing further is checked.
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && TFinRegistro::Editando(qAplicTipo)) {
        // Uppercasing runs before validation, so the check sees the value as it will be stored.
        TFinRegistro::Maiusculas(qAplicTipo, {"DESCRICAO"});
        trap = ValidaDados(ToolNavigator1);
    }
}

void TmanAplicTipo::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        // A failed delete still re-evaluates the panel from the dataset state, while a failed save
        // leaves the panel enabled so the entry can be corrected.
        if (!erroTrans)
            TFinRegistro::Confirma(qAplicTipo);
        if (!erroTrans || operation == kxNavDeletar)
            HabilitaEdicao(TFinRegistro::Editando(qAplicTipo));
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
