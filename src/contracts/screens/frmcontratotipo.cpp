/*
 * Builds the contract-type register screen on the business base: a data panel of edits bound to
 * the base's data source, plus a button that picks the layout file of the collection form and
 * writes its path into the record being edited. The panel follows the data source's state and is
 * enabled only while a record is edited or inserted. FormCreate attaches the business object the
 * screen edits, and the look-up search runs once, on the first activation.
 */
#include "frmcontratotipo.h"

#include "contratotipo.h"
#include "contratotipodao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

// Replaceable so tests can answer without a dialog; a cancelled dialog returns an empty string,
// which the button's handler ignores.
std::function<QString(QWidget* parent)> TfrmContratoTipo::EscolheArquivo = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Caminho Modelo Boleto"), QString(),
                                        QStringLiteral("Layouts de relatório (*.xml *.rav *.fr3);;Todos (*.*)"));
};

namespace frmcontratotipo {

// Makes an edit bound to field nome of ds; the object name and the data field are both nome, so
// each widget is named after the column it shows.
TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(nome));
    return edit;
}

} // namespace frmcontratotipo

TfrmContratoTipo::TfrmContratoTipo(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_tipo(nullptr)
{
    using namespace frmcontratotipo;
    setObjectName(QStringLiteral("frmContratoTipo"));
    SetCaption(QStringLiteral("Tipo de Contrato"));
    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    pk_contratotipo = Edit(pnlDados, DS, "pk_contratotipo", QStringLiteral("Código"));
    // The key is shown but cannot be typed into.
    pk_contratotipo->setEnabled(false);
    pk_contratotipo->setStyleSheet(QStringLiteral("background-color: #FFFFE1;"));
    pk_contratotipo->setMaximumWidth(100);
    descricao = Edit(pnlDados, DS, "descricao", QStringLiteral("Descrição"));
    ModeloBoletoFatura = Edit(pnlDados, DS, "ModeloBoletoFatura", QStringLiteral("Caminho Modelo Boleto"));
    btnModelo = new QToolButton(pnlDados);
    btnModelo->setObjectName(QStringLiteral("btnModelo"));
    btnModelo->setText(QStringLiteral("..."));
    grade->addWidget(pk_contratotipo, 0, 0);
    grade->addWidget(descricao, 1, 0, 1, 2);
    grade->addWidget(ModeloBoletoFatura, 2, 0);
    grade->addWidget(btnModelo, 2, 1, Qt::AlignBottom);
    grade->setColumnStretch(0, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);
    connect(btnModelo, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            const QString caminho = EscolheArquivo ? EscolheArquivo(this) : QString();
            if (!caminho.isEmpty())
                EscolheModelo(caminho);
        });
    });
    // Each change of the data source's state re-evaluates the panel; the destructor clears this
    // callback again.
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
}

TfrmContratoTipo::~TfrmContratoTipo()
{
    // Cleared first so no state change during teardown calls AtualizaPainel on a screen being
    // destroyed.
    DS->OnStateChange = nullptr;
}

void TfrmContratoTipo::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    // Created only here, so m_tipo stays null until FormCreate runs; EscolheModelo checks for
    // that.
    m_tipo = new TContratoTipo(this);
    SetBusiness(m_tipo);
    // Called by hand once because the state callback fires only on a change.
    AtualizaPainel();
}

void TfrmContratoTipo::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // m_pesquisou limits the look-up to the first activation; later activations run only the
    // base's handling.
    if (m_pesquisou)
        return;
    m_pesquisou = true;
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({TContratoTipoDAO::GetSQLConsulta()});
    LookUpForm->Execute();
}

void TfrmContratoTipo::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    // The previous enabled state tells a fresh entry into editing from a repeated state change, so
    // focus moves to descricao only when the panel turns on and the screen is visible.
    const bool antes = pnlDados->isEnabled();
    pnlDados->setEnabled(editando);
    if (editando && !antes && isVisible())
        descricao->setFocus();
}

void TfrmContratoTipo::EscolheModelo(const QString& caminho)
{
    // Ignored without a business object or outside edit mode, so a file picked while browsing
    // changes nothing.
    if (!m_tipo || !m_tipo->IsEditing())
        return;
    m_tipo->SetFieldAsString(TContratoTipo::modeloboletofatura, caminho);
}
