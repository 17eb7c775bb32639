/*
 * A maintenance screen for the reasons used when service contracts are cancelled. The search page
 * lists each reason's key and description, and the data page shows one reason through fields bound
 * to a single dataset. Each page change closes that dataset. Entering the data page reopens it,
 * keyed either by the reason just saved or by the search row. The navigator hooks switch the edit
 * panel on and off, ask before a delete, and turn the description to capitals and require it
 * before a save.
 */
#include "manmotivocontratoservico.h"

#include "dmcontrat.h"
#include "finregistro.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace manmotivocontratoservico {

// Builds the edit group box on a page and hands its grid back through the reference. Column 1 and
// row 1 stretch, so the description takes the spare width. The box goes into the page's vertical
// layout only when KxLayoutDaPagina returns one; otherwise it is only a child of the page.
QGroupBox* Painel(QWidget* pagina, QGridLayout*& grade)
{
    auto* painel = new QGroupBox(QString(), pagina);
    painel->setObjectName(QStringLiteral("PanelEdit"));
    grade = new QGridLayout(painel);
    grade->setContentsMargins(12, 28, 12, 12);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(pagina))
        layout->addWidget(painel);
    return painel;
}

// The typed key of a search row's column, -1 without one.
qint64 Chave(TLookUpForm* pesquisa, const QString& coluna)
{
    bool ok = false;
    // For example, " 12 " gives 12, while "" or "abc" fails the conversion and gives -1.
    // KxPageControlChange passes that -1 on as the query parameter.
    const qint64 chave = pesquisa->GetFieldValue(coluna).trimmed().toLongLong(&ok);
    return ok ? chave : -1;
}

} // namespace manmotivocontratoservico

// --- contract-cancel reasons

TManMotivoContratoServico::TManMotivoContratoServico(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManMotivoContratoServico"));
    SetCaption(QStringLiteral("Motivo cancelamento contrato serviço"));
    qFatMotivoContratoServico = DMContrat()->CriaFatMotivoContratoServico(this);
    DsFatMotivoContratoServico = new TKxDataSource(this);
    // Binding the data source to the dataset is what lets the edits created below read and write
    // its fields.
    DsFatMotivoContratoServico->SetDataSet(qFatMotivoContratoServico);
    lkfMotivoContratoServico = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfMotivoContratoServico"));
    // "Codigo" is the column name Chave later reads from the selected search row.
    lkfMotivoContratoServico->ReturnFromField = QStringLiteral("Codigo");
    // The search runs by itself.
    lkfMotivoContratoServico->AutoExec = true;
    lkfMotivoContratoServico->SetSQL(
        {QStringLiteral("Select pk_motivocontratoservico as codigo,descricao from FatMotivoContratoServico")});
    QGridLayout* grade = nullptr;
    PanelEdit = manmotivocontratoservico::Painel(KxPagDados, grade);
    PK_MOTIVOCONTRATOSERVICO = TFinRegistro::Edit(PanelEdit, "PK_MOTIVOCONTRATOSERVICO", QStringLiteral("Codigo"),
                                                  DsFatMotivoContratoServico, "PK_MOTIVOCONTRATOSERVICO");
    // The key is shown but never typed, so the edit is both read-only and disabled.
    PK_MOTIVOCONTRATOSERVICO->SetReadOnly(true);
    PK_MOTIVOCONTRATOSERVICO->setEnabled(false);
    DESCRICAO = TFinRegistro::Edit(PanelEdit, "DESCRICAO", QStringLiteral("Descrição"), DsFatMotivoContratoServico,
                                   "DESCRICAO");
    grade->addWidget(PK_MOTIVOCONTRATOSERVICO, 0, 0);
    grade->addWidget(DESCRICAO, 0, 1);
}

TManMotivoContratoServico::~TManMotivoContratoServico() = default;

void TManMotivoContratoServico::FormCreate()
{
    TFormPadraoSql::FormCreate();
    // The navigator drives this dataset, so its new, edit, save and delete commands reach the two
    // ManagerRec hooks below.
    ToolNavigator1->SetKxDataSet(qFatMotivoContratoServico);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TManMotivoContratoServico::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The first activation: the search page, run, the data panel off. The
    // window is activated again whenever a message box over it closes or the
    // user comes back from another window; the reason being typed or looked
    // at stays on screen then.
    if (m_ativado)
        return;
    m_ativado = true;
    // The search is rerun and the page reset only when any edit in progress may be left.
    if (PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        HabilitaEdicao(false);
        KxPageControl->setCurrentWidget(KxPagPesquisa);
        KxProtege([&] { lkfMotivoContratoServico->Execute(); });
    }
}

void TManMotivoContratoServico::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // The dataset is closed only after PermiteFechar agrees, and before the base class handles the
    // close.
    qFatMotivoContratoServico->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManMotivoContratoServico::HabilitaEdicao(bool sim)
{
    PanelEdit->setEnabled(sim);
    // Focus moves only when enabling; a disabled panel cannot take it.
    if (sim)
        DESCRICAO->setFocus();
}

void TManMotivoContratoServico::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // The dataset is closed on every page change, so the data page always reopens it fresh from
    // the chosen key.
    qFatMotivoContratoServico->Close();
    if (KxPageControl->currentWidget() != KxPagDados) {
        // Leaving the data page forgets the saved key, so the next visit follows the search row
        // again.
        m_chaveGravada = 0;
        return;
    }
    // For example, after reason 7 is saved, m_chaveGravada is 7 and reason 7 is reopened even if
    // the search row points elsewhere. Otherwise the search row's key is used, or -1.
    const qint64 chave = m_chaveGravada > 0
                             ? m_chaveGravada
                             : manmotivocontratoservico::Chave(lkfMotivoContratoServico, QStringLiteral("Codigo"));
    qFatMotivoContratoServico->SetParamByName(QStringLiteral("PK_MOTIVOCONTRATOSERVICO"), QString::number(chave));
    qFatMotivoContratoServico->Open();
}

bool TManMotivoContratoServico::KxPageControlChanging()
{
    // The page may change only if the base class agrees and the edit can be left.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManMotivoContratoServico::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A false trap from the base class stops the operation before any of the screen's own
    // handling.
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
        // The delete goes on only when the answer is Yes.
        trap = Pergunta(QStringLiteral("Você deseja excluir esse Registro?")) == IDYES;
        break;
    case kxNavGravar:
        if (TFinRegistro::Editando(qFatMotivoContratoServico)) {
            // The description is turned to capitals before the blank check, and the check runs
            // only while the record is in edit or insert.
            TFinRegistro::Maiusculas(qFatMotivoContratoServico, {"DESCRICAO"});
            if (TFinRegistro::Texto(qFatMotivoContratoServico, "DESCRICAO").isEmpty()) {
                MensagemCampoEmBranco(QStringLiteral("Descrição"));
                DESCRICAO->setFocus();
                // A false trap cancels the save, and focus is left on the empty description.
                trap = false;
            }
        }
        break;
    default:
        break;
    }
}

void TManMotivoContratoServico::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavGravar:
    case kxNavDeletar:
        if (erroTrans) {
            MensagemErroGravar();
        } else {
            // After a save, the new key is kept so the data page reopens that reason. After a
            // delete, the key is reset to 0, so the page falls back to the search row.
            m_chaveGravada = operation == kxNavGravar
                                 ? TFinRegistro::Texto(qFatMotivoContratoServico, "PK_MOTIVOCONTRATOSERVICO").toLongLong()
                                 : 0;
            TFinRegistro::Confirma(qFatMotivoContratoServico);
        }
        // The panel is switched off whether the save or delete succeeded or failed.
        HabilitaEdicao(false);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
