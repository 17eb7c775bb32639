/*
 * Edits the list of reasons an attendance was interrupted. The search page lists each reason's key
 * and description, and the data page opens one reason in qManOSAtendInterrupMot, using a parameter
 * on its key. When the data page is shown, the key comes from m_chave, or from the search row when
 * m_chave is empty; leaving that page clears it. Before the navigator writes a record, the
 * description is upper-cased and validated, and after a save the record's key is kept in m_chave.
 * The edit panel is enabled only between a new or edit step and the save or cancel that ends it.
 */
#include "manosatendinterrupmot.h"

#include "dmman.h"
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

namespace manosatendinterrupmot {

// Builds the edit group box on the page and hands its grid back through grade. Column 1 and row 1
// stretch, so the description column takes the spare width. The box joins the page's layout only
// when the page has one.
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
    const qint64 chave = pesquisa->GetFieldValue(coluna).trimmed().toLongLong(&ok);
    // Empty or non-numeric text leaves ok false, so the result is -1; " 12 " is trimmed and gives
    // 12.
    return ok ? chave : -1;
}

} // namespace manosatendinterrupmot

// --- interruption reasons

TManOSAtendInterrupMot::TManOSAtendInterrupMot(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManOSAtendInterrupMot"));
    SetCaption(QStringLiteral("Motivo de Interrupção no Atendimento"));
    qManOSAtendInterrupMot = DmMan()->Cria(TdmMan::TConsulta::qManOSAtendInterrupMot, this);
    DsManOSAtendInterrupMot = new TKxDataSource(this);
    DsManOSAtendInterrupMot->SetDataSet(qManOSAtendInterrupMot);
    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));
    LookUpForm->ReturnFromField = QStringLiteral("PK_OSAtendInterrupMot");
    // Showing the screen runs its search.
    LookUpForm->AutoExec = true;
    QGridLayout* grade = nullptr;
    PanelEdit = manosatendinterrupmot::Painel(KxPagDados, grade);
    PK_OSATENDINTERRUPMOT = TFinRegistro::Edit(PanelEdit, "PK_OSATENDINTERRUPMOT", QStringLiteral("Código"),
                                               DsManOSAtendInterrupMot, "PK_OSATENDINTERRUPMOT");
    // The key is read-only and disabled, so every focus move to it below is guarded by isEnabled.
    PK_OSATENDINTERRUPMOT->SetReadOnly(true);
    PK_OSATENDINTERRUPMOT->setEnabled(false);
    DESCRICAO = TFinRegistro::Edit(PanelEdit, "DESCRICAO", QStringLiteral("Descrição"), DsManOSAtendInterrupMot,
                                   "DESCRICAO");
    grade->addWidget(PK_OSATENDINTERRUPMOT, 0, 0);
    grade->addWidget(DESCRICAO, 0, 1);
}

TManOSAtendInterrupMot::~TManOSAtendInterrupMot() = default;

void TManOSAtendInterrupMot::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qManOSAtendInterrupMot);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TManOSAtendInterrupMot::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The key is selected twice: under its own name, for ReturnFromField and Chave, and aliased as
    // "Código" for display.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               QStringLiteral("SELECT \nPK_OSAtendInterrupMot,\nPK_OSAtendInterrupMot as \"Código\",  "
                                              "\nDescricao  as \"Descrição\"\nFROM ManOSAtendInterrupMot"));
    LookUpForm->ReturnFromField = QStringLiteral("PK_OSAtendInterrupMot");
}

void TManOSAtendInterrupMot::closeEvent(QCloseEvent* event)
{
    // A refused close leaves the dataset open; it is closed only when the close goes ahead.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qManOSAtendInterrupMot->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManOSAtendInterrupMot::HabilitaEdicao(bool sim)
{
    PanelEdit->setEnabled(sim);
    if (sim && TFinRegistro::Editando(qManOSAtendInterrupMot) && PK_OSATENDINTERRUPMOT->isEnabled())
        PK_OSATENDINTERRUPMOT->setFocus();
}

void TManOSAtendInterrupMot::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Closed on every page change, so the data page always reopens with the current key parameter.
    qManOSAtendInterrupMot->Close();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chave.clear();
        HabilitaEdicao(false);
        return;
    }
    // An empty m_chave means no key is kept yet. For example, after saving key 7, m_chave is "7",
    // and the next return to the data page reopens 7 rather than the search row. A search with no
    // numeric key gives -1.
    if (m_chave.isEmpty())
        m_chave = QString::number(manosatendinterrupmot::Chave(LookUpForm, QStringLiteral("PK_OSAtendInterrupMot")));
    qManOSAtendInterrupMot->SetParamByName(QStringLiteral("PK_OSATENDINTERRUPMOT"), m_chave.toLongLong());
    qManOSAtendInterrupMot->Open();
    HabilitaEdicao(false);
}

bool TManOSAtendInterrupMot::KxPageControlChanging()
{
    // The && short-circuits, so PermiteSairEdicao is asked only when the base allows the change.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManOSAtendInterrupMot::ValidaDados()
{
    const QString codigo = TFinRegistro::Texto(qManOSAtendInterrupMot, "PK_OSATENDINTERRUPMOT");
    // A key of "0" counts as blank, just like an empty one.
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        MensagemCampoEmBranco(QStringLiteral("Código"));
        if (PK_OSATENDINTERRUPMOT->isEnabled())
            PK_OSATENDINTERRUPMOT->setFocus();
        return false;
    }
    if (TFinRegistro::Texto(qManOSAtendInterrupMot, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        DESCRICAO->setFocus();
        return false;
    }
    return true;
}

void TManOSAtendInterrupMot::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    // A false trap from the base means the operation is already refused, so nothing more is
    // checked.
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && TFinRegistro::Editando(qManOSAtendInterrupMot)) {
        // The description is upper-cased before validation, so the stored text is upper case. The
        // panel is disabled only when validation passes, which keeps a failing record editable.
        TFinRegistro::Maiusculas(qManOSAtendInterrupMot, {"DESCRICAO"});
        trap = ValidaDados();
        if (trap)
            HabilitaEdicao(false);
    }
}

void TManOSAtendInterrupMot::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        // The key is not editable, so focus goes straight to the description.
        DESCRICAO->setFocus();
        break;
    case kxNavGravar:
    case kxNavDeletar:
        // After a failed transaction nothing is confirmed and m_chave keeps its earlier key.
        if (!erroTrans) {
            if (operation == kxNavGravar)
                m_chave = TFinRegistro::Texto(qManOSAtendInterrupMot, "PK_OSATENDINTERRUPMOT");
            TFinRegistro::Confirma(qManOSAtendInterrupMot);
        }
        // The panel follows the dataset's edit state, so it stays enabled if the dataset is still
        // editing.
        HabilitaEdicao(TFinRegistro::Editando(qManOSAtendInterrupMot));
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
