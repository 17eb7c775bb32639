/*
 * TLookUpForm is a small button that builds a TLookUpFrm search form from its own SQL lines,
 * parameters and display options, runs it, and keeps the outcome in its public fields. Execute
 * either shows the form as a modal dialog and destroys it afterwards, or, with AgregateForm, moves
 * the form's Content into the button's parent and keeps the form alive; RefreshSearch then hands
 * the options to that embedded form again. HandToForm copies the visibility options onto the form
 * on both paths. m_running stops a second Execute while one is in progress. The SetReturnTo*
 * setters keep at most one return target and move the button next to it.
 */
#include "lookupform.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdblookupcombobox.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrolagemfoco.h"
#include "lookupfrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>

// Empty unless set: Execute then falls back to the form's own exec loop.
std::function<int(TLookUpFrm*)> TLookUpForm::ModalRunner;

namespace lookupform {

// The magnifier glyph, drawn: no bitmap resources in this program.
QIcon Magnifier()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    // A 16x16 transparent pixmap with a ring from 2 to 10 and a handle from (9,9) to (14,14).
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
    return QIcon(pixmap);
}

}  // namespace lookupform

TLookUpForm::TLookUpForm(QWidget* parent) : TSingleButton(parent)
{
    // Only the width is set here; PlaceBeside later makes the button square to its target's
    // height.
    resize(20, height());
    SetGlyph(lookupform::Magnifier());
    // The click runs Execute inside KxProtege, so the EKxError messages Execute throws go to that
    // wrapper.
    connect(this, &QToolButton::clicked, this, [this]() {
        KxProtege([&] {
            Execute();
        });
    });
}

TLookUpForm::~TLookUpForm()
{
    // An embedded form can still exist here, so its query is closed before the form is destroyed.
    if (m_form && m_form->Query)
        m_form->Query->Close();
    m_form.reset();
}

void TLookUpForm::SetSQL(const QStringList& lines)
{
    m_sql = lines;
    // The lines are joined with spaces to find parameters, while Execute joins them with newlines
    // to build the statement.
    m_params.Parse(m_sql.join(QLatin1Char(' ')));
}

TKxSearchParams& TLookUpForm::Parameters()
{
    // This is parsed again on every call, so lines edited through the SQL() reference after SetSQL
    // are picked up.
    m_params.Parse(m_sql.join(QLatin1Char(' ')));
    return m_params;
}

void TLookUpForm::SetShowFilters(bool value)
{
    m_showFilters = value;
    // Turning the filters off leaves AutoExec as it was.
    if (value)
        AutoExec = true;
}

void TLookUpForm::PlaceBeside(QWidget* control)
{
    if (!control)
        return;
    const int h = control->height();
    // The button is placed by geometry only when it shares a parent with the control and that
    // parent has no layout: 1 pixel right of the control, square at the control's height. For
    // example, a control at x=10 with width 100 and height 21 puts the button at x=111, same y,
    // 21x21. Otherwise only the size changes.
    if (parentWidget() == control->parentWidget() && !(parentWidget() && parentWidget()->layout()))
        setGeometry(control->x() + control->width() + 1, control->y(), h, h);
    else
        resize(h, h);
}

QLineEdit* TLookUpForm::ReturnToEdit() const
{
    return m_returnToEdit;
}

QComboBox* TLookUpForm::ReturnToCombo() const
{
    return m_returnToCombo;
}

TKxDBLookupComboBox* TLookUpForm::ReturnToLookUp() const
{
    return m_returnToLookUp;
}

QLabel* TLookUpForm::TLabel() const
{
    return m_label;
}

void TLookUpForm::SetTLabel(QLabel* value)
{
    m_label = value;
}

void TLookUpForm::SetReturnToEdit(QLineEdit* value)
{
    // Each of the three setters clears the other two targets, so RetornaValor finds at most one.
    m_returnToEdit = value;
    m_returnToCombo = nullptr;
    m_returnToLookUp = nullptr;
    PlaceBeside(value);
}

void TLookUpForm::SetReturnToCombo(QComboBox* value)
{
    m_returnToCombo = value;
    m_returnToEdit = nullptr;
    m_returnToLookUp = nullptr;
    PlaceBeside(value);
}

void TLookUpForm::SetReturnToLookUp(TKxDBLookupComboBox* value)
{
    m_returnToLookUp = value;
    m_returnToEdit = nullptr;
    m_returnToCombo = nullptr;
    PlaceBeside(value);
}

QString TLookUpForm::GetFieldValue(const QString& name) const
{
    // Returns an empty string when there is no form, the query is closed or empty, or the field is
    // unknown.
    if (!m_form || !m_form->Query || !m_form->Query->Active() || m_form->Query->IsEmpty())
        return QString();
    TKxField* field = m_form->Query->FindField(name);
    return field ? field->AsString() : QString();
}

void TLookUpForm::HandToForm()
{
    TLookUpFrm* f = m_form.get();
    // OK and Cancel stay hidden for an embedded form, whatever ShowButtons says.
    f->EdtMaxReg->setVisible(UseOrderBy);
    f->setWindowTitle(Title);
    f->cbField->setEnabled(SelectField);
    f->Query->SetConnection(m_connection);
    f->ButtonOk->setVisible(ShowButtons && !AgregateForm);
    f->ButtonCancel->setVisible(ShowButtons && !AgregateForm);
    f->pnlNavigator->setVisible(ShowNavigator);
    f->StatusBar1->setVisible(ShowStatusBar);
    f->pnlFilters->setVisible(m_showFilters);
}

void TLookUpForm::Execute()
{
    // An embedded form that already exists is not rebuilt; RefreshSearch updates it in place.
    if (m_running || (AgregateForm && m_form))
        return;
    if (!m_connection)
        m_connection = TKxConnection::GetDefault();
    if (!m_connection)
        throw EKxError(QStringLiteral("ADOConnection não definido!"));
    if (BeforeExecute)
        BeforeExecute(this);

    const QString statement = m_sql.join(QLatin1Char('\n')).trimmed();
    // m_params is parsed from the current lines before the type check below.
    Parameters();
    bool untyped = false;
    for (const TKxSearchParam& p : m_params.Items())
        untyped = untyped || p.DataType == ftUnknown;
    // Untyped parameters show this message and then raise the same "Comando SQL não definido!"
    // error as an empty statement.
    if (untyped)
        Mensagem(QStringLiteral("Não é possivel executar porque existem\rparametros sem tipo definido"));
    if (statement.isEmpty() || untyped)
        throw EKxError(QStringLiteral("Comando SQL não definido!"));

    m_running = true;
    try {
        // The modal form is parented to the button's window; the embedded one has no parent window
        // because only its Content is moved.
        m_form = std::make_unique<TLookUpFrm>(this, AgregateForm ? nullptr : window());
        // Only embedded forms get a ConfigName. A modal form keeps it empty, so its settings
        // files, saved grid and popup menu are all skipped.
        if (AgregateForm && parentWidget() && parentWidget()->parentWidget()) {
            // Named after the screen that holds the search page. Qt's tab widget
            // puts two levels of its own between the page and the screen, so
            // counting parents would name every screen after its page control.
            m_form->ConfigName = window()->objectName();
            m_form->ConfigUser = UsuarioConfig;
        }
        HandToForm();

        if (AgregateForm) {
            QWidget* parent = parentWidget();
            // With filters shown, a panel narrower than 380 or shorter than 200 is refused; for
            // example, 400x180 fails on its height.
            if (m_showFilters && parent && (parent->width() < 380 || parent->height() < 200)) {
                // The form is destroyed here because the outer catch keeps embedded forms.
                m_form.reset();
                throw EKxError(QStringLiteral("O tamanho do Formulário ou Panel é muito pequeno!"));
            }
            m_form->Embutido = true;
            m_form->ButtonOk->hide();
            m_form->ButtonCancel->hide();
            if (parent) {
                // The form's content moves into the panel; the window stays hidden.
                QWidget* content = m_form->Content;
                content->setParent(parent);
                if (parent->layout())
                    parent->layout()->addWidget(content);
                else
                    content->setGeometry(parent->rect());
                content->show();
            }
            // Pending events are processed after the reparenting, before the filters are drawn and
            // FormShow runs.
            QApplication::processEvents();
            m_form->DesenhaFiltros();
            // FormShow returns at once unless Pronto is set, so it is set first.
            m_form->Pronto = true;
            m_form->FormShow();
            // The button hides itself and clears m_running, because the embedded form stays in the
            // panel.
            hide();
            m_running = false;
            return;
        }

        m_form->setSizeGripEnabled(true);
        // Pronto lets showEvent run FormShow once when the dialog appears.
        m_form->Pronto = true;
        // Beside the field that asked for it, not at a corner of the screen.
        KxPosicionaJunto(m_form.get(), QApplication::focusWidget());
        const int result = ModalRunner ? ModalRunner(m_form.get()) : m_form->exec();
        if (result == QDialog::Accepted) {
            ValorSelecionado = m_form->ValorRetorno;
            Cancelado = false;
        } else {
            ValorSelecionado.clear();
            Cancelado = true;
        }
        // The query is closed and the form destroyed before AfterExecute, so AfterExecute reads
        // ValorSelecionado and Cancelado; Form() is null by then.
        if (m_form->Query)
            m_form->Query->Close();
        m_form.reset();
        m_running = false;
        try {
            if (AfterExecute)
                AfterExecute(this);
        } catch (...) {
            // AfterExecute's failures do not reach the user.
        }
    } catch (...) {
        // On any failure a modal form is discarded and an embedded one is kept, then the error is
        // rethrown.
        m_running = false;
        if (!AgregateForm)
            m_form.reset();
        throw;
    }
}

void TLookUpForm::RefreshSearch()
{
    // This only works on an embedded form that already exists; otherwise it does nothing.
    if (!AgregateForm || !m_form)
        return;
    HandToForm();
    m_form->PreparaEstrutura();
    if (AutoExec)
        m_form->Search();
}
