/*
 * Builds the edit page for working-hour tables: a key and description row, then three group boxes
 * of data-bound edits for work hours, weekend and banded surcharges, and minimum times, all bound
 * to the form's data source DS. The data panel is enabled only while DS is editing or inserting,
 * kept in step by a state-change callback set in the constructor and cleared in the destructor.
 * FormCreate attaches the business object and syncs the panel once; the first FormActivate opens
 * the look-up on SQLPesquisa, and later activations skip it.
 */
#include "frmquadrohorario.h"

#include "quadrohorario.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace frmquadrohorario {

// Both the object name and the data field are the field name, so a field name also finds its
// widget by object name.
TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* campo, const QString& rotulo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(campo));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

// The new grid goes back through grade, so the constructor reuses one grade variable for each
// group in turn; the larger top margin clears the group's title.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, QGridLayout*& grade)
{
    auto* grupo = new QGroupBox(titulo, pai);
    grade = new QGridLayout(grupo);
    grade->setContentsMargins(8, 20, 8, 8);
    grade->setVerticalSpacing(20);
    return grupo;
}

} // namespace frmquadrohorario

TFrmQuadroHorario::TFrmQuadroHorario(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_quadro(nullptr)
{
    using namespace frmquadrohorario;
    setObjectName(QStringLiteral("FrmQuadroHorario"));
    SetCaption(QStringLiteral("Quadro de horário"));
    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* coluna = new QVBoxLayout(pnlDados);

    auto* topo = new QGridLayout;
    topo->setContentsMargins(8, 24, 8, 8);
    // The key edit is disabled and tinted, so it is shown but not typed into; its width cap leaves
    // the remaining width to the description in the stretched column 1.
    pk_QuadroHorario = Edit(pnlDados, DS, "pk_QuadroHorario", QStringLiteral("Código"));
    pk_QuadroHorario->setEnabled(false);
    pk_QuadroHorario->setStyleSheet(QStringLiteral("background-color: #FFFFE1;"));
    pk_QuadroHorario->setMaximumWidth(100);
    descricao = Edit(pnlDados, DS, "descricao", QStringLiteral("Descrição"));
    topo->addWidget(pk_QuadroHorario, 0, 0);
    topo->addWidget(descricao, 0, 1);
    topo->setColumnStretch(1, 1);
    coluna->addLayout(topo);

    QGridLayout* grade = nullptr;
    QGroupBox* trabalho = Grupo(pnlDados, QStringLiteral("Horário de trabalho"), grade);
    grade->addWidget(Edit(trabalho, DS, "HoraInicio", QStringLiteral("Início")), 0, 0);
    grade->addWidget(Edit(trabalho, DS, "HoraFim", QStringLiteral("Fim")), 0, 1);
    grade->addWidget(Edit(trabalho, DS, "Tempoalmoco", QStringLiteral("Tempo de Almoço")), 0, 2);
    coluna->addWidget(trabalho);

    QGroupBox* percentuais = Grupo(pnlDados, QStringLiteral("Percentuais para Adição no Faturamento"), grade);
    grade->addWidget(Edit(percentuais, DS, "percfds", QStringLiteral("Fins de semana e feriados")), 0, 0);
    // Row 0 holds the weekend percentage and rows 1 to 3 hold the bands: for faixa 2 the fields
    // are De2, Ate2 and Perc2, in columns 0, 1 and 2 of row 2.
    for (int faixa = 1; faixa <= 3; ++faixa) {
        // These arrays live until the end of the iteration, past the Edit calls that read their
        // constData().
        const QByteArray de = "De" + QByteArray::number(faixa);
        const QByteArray ate = "Ate" + QByteArray::number(faixa);
        const QByteArray perc = "Perc" + QByteArray::number(faixa);
        grade->addWidget(Edit(percentuais, DS, de.constData(), QStringLiteral("De")), faixa, 0);
        grade->addWidget(Edit(percentuais, DS, ate.constData(), QStringLiteral("Até")), faixa, 1);
        grade->addWidget(Edit(percentuais, DS, perc.constData(), QStringLiteral("%")), faixa, 2);
    }
    coluna->addWidget(percentuais);

    QGroupBox* minimos = Grupo(pnlDados, QStringLiteral("Tempo mínimo (em minutos)"), grade);
    grade->addWidget(Edit(minimos, DS, "tempomindentro", QStringLiteral("DENTRO Cidade/Empresa ")), 0, 0);
    grade->addWidget(Edit(minimos, DS, "tempominfora", QStringLiteral("FORA Cidade/Empresa ")), 0, 1);
    grade->addWidget(Edit(minimos, DS, "tempominremoto", QStringLiteral("Trabalho Remoto")), 0, 2);
    grade->addWidget(Edit(minimos, DS, "p_minremoto", QStringLiteral("Plantão Remoto")), 1, 0);
    grade->addWidget(Edit(minimos, DS, "p_minpresencial", QStringLiteral("Plantão Presencial")), 1, 1);
    coluna->addWidget(minimos);

    pagina->addWidget(pnlDados);
    pagina->addStretch(1);
    // The panel follows every later state change of DS.
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
}

TFrmQuadroHorario::~TFrmQuadroHorario()
{
    // Detached before the members go, so a later state change of DS cannot call AtualizaPainel on
    // this form.
    DS->OnStateChange = nullptr;
}

QString TFrmQuadroHorario::SQLPesquisa()
{
    // The key is aliased as ID to match the ReturnFromField that FormActivate sets.
    return QStringLiteral("Select pk_quadrohorario as ID, descricao from quadrohorario");
}

void TFrmQuadroHorario::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    // The business object is parented to the form, so Qt deletes it with the form; Quadro()
    // returns null until this runs.
    m_quadro = new TQuadrohorario(this);
    SetBusiness(m_quadro);
    // Syncs the panel now, because the callback fires only on a later state change.
    AtualizaPainel();
}

void TFrmQuadroHorario::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // m_pesquisou makes the search open on the first activation only.
    if (m_pesquisou)
        return;
    m_pesquisou = true;
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL({SQLPesquisa()});
    LookUpForm->Execute();
}

void TFrmQuadroHorario::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    // Comparing with the previous enabled state moves focus to descricao only on the change into
    // editing (for example from browsing to inserting), not on each change while already editing,
    // and only when the form is visible.
    const bool antes = pnlDados->isEnabled();
    pnlDados->setEnabled(editando);
    if (editando && !antes && isVisible())
        descricao->setFocus();
}
