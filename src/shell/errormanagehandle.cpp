/*
 * Finds the data-aware control bound to a field, shows the pages around it and focuses it. This
 * serves both a business object's chosen validation message and the required-field check before
 * saving. Find walks the object tree depth first, asking BindingOf for each widget's field and
 * source, and the FindControl overloads differ only in the predicate that matches the source.
 * CheckRequiredControls reads each control's shown text, decides whether it is blank, gathers one
 * line per distinct message, focuses the first blank control and throws EKxAbort.
 */
#include "errormanagehandle.h"

#include "business.h"
#include "businessvalidationmessage.h"
#include "frmshowerros.h"
#include "kxcampodigitado.h"
#include "kxdbcheckboxcustom.h"
#include "kxdbcomboboxcustom.h"
#include "kxdbeditcustom.h"
#include "kxdblookupcombobox.h"
#include "kxdbmemo.h"
#include "kxcaptioned.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>

namespace errormanagehandle {

// The binding a data-aware control publishes; false for any other widget.
bool BindingOf(QObject* object, QString& field, TKxDataSource*& source)
{
    // Each of the five data-aware kinds is tried in turn; field and source are written only when
    // one of them matches.
    if (auto* c = dynamic_cast<TKxDBEditCustom*>(object)) {
        field = c->DataField();
        source = c->DataSource();
    } else if (auto* c = dynamic_cast<TKxDBComboBoxCustom*>(object)) {
        field = c->DataField();
        source = c->DataSource();
    } else if (auto* c = dynamic_cast<TKxDBLookupComboBox*>(object)) {
        field = c->DataField();
        source = c->DataSource();
    } else if (auto* c = dynamic_cast<TKxDBMemo*>(object)) {
        field = c->DataField();
        source = c->DataSource();
    } else if (auto* c = dynamic_cast<TKxDbCheckBoxCustom*>(object)) {
        field = c->DataField();
        source = c->DataSource();
    } else {
        return false;
    }
    return true;
}

QWidget* Find(const QString& fieldName, const std::function<bool(TKxDataSource*)>& sourceMatches, QObject* owner)
{
    if (!owner)
        return nullptr;
    // The wanted name is trimmed and upper-cased, but a control's DataField is only upper-cased,
    // not trimmed.
    const QString wanted = fieldName.trimmed().toUpper();
    for (QObject* child : owner->children()) {
        QString field;
        TKxDataSource* source = nullptr;
        auto* widget = qobject_cast<QWidget*>(child);
        // A widget matches only when it is data-aware, its field name matches and the predicate
        // accepts its source. Otherwise its own children are searched before its next sibling, and
        // non-widget children are descended into as well.
        if (widget && BindingOf(child, field, source) && field.toUpper() == wanted && sourceMatches(source))
            return widget;
        if (QWidget* inner = Find(fieldName, sourceMatches, child))
            return inner;
    }
    return nullptr;
}

QWidget* Focus(QWidget* control)
{
    if (!control)
        return nullptr;
    // Enclosing pages are shown even when the control cannot take focus. The focus is set only on
    // an enabled control that accepts it, and the control is returned either way.
    TErrorManageHandle::ShowControlPage(control);
    if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
    return control;
}

// What a control shows as its value; false for controls that always hold one (check boxes).
bool TextoDoControle(QWidget* control, QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->displayText();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        text = combo->currentIndex() < 0 && !combo->isEditable() ? QString() : combo->currentText();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        text = memo->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        text = rich->toPlainText();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        text = spin->text();
    else
        return false;
    return true;
}

// A data-aware control over a text column: there "0" or "00" is a code the
// user typed (a tax situation "00"), not an empty value.
bool ColunaDeTexto(QWidget* control)
{
    TKxField* field = nullptr;
    if (auto* edit = dynamic_cast<TKxDBEditCustom*>(control))
        field = edit->GetField();
    else if (auto* combo = dynamic_cast<TKxDBComboBoxCustom*>(control))
        field = combo->GetField();
    else if (auto* lookup = dynamic_cast<TKxDBLookupComboBox*>(control))
        field = lookup->GetField();
    else if (auto* memo = dynamic_cast<TKxDBMemo*>(control))
        field = memo->GetField();
    // Only string and memo columns count as text. A check box, an unbound control or a non-text
    // column gives false, so there a zero counts as blank.
    return field && (field->DataType() == ftString || field->DataType() == ftMemo);
}

// Blank ("", spaces, or only a mask's separators as in "  /  /    ") or, unless
// the control holds text, zero ("0", "0,00").
bool SemValor(const QString& text, bool texto)
{
    // Worked examples: "  /  /    " keeps no letter or digit and is blank. "0,00" keeps "000",
    // which is blank unless texto is set. "00" with texto is not blank, and "0,01" keeps "001" and
    // is not blank.
    QString significant;
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            significant += c;
    }
    if (significant.isEmpty())
        return true;
    if (texto)
        return false;
    for (QChar c : significant) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

} // namespace errormanagehandle

void CheckRequiredControls(const QList<QWidget*>& controls, QWidget* control)
{
    using namespace errormanagehandle;
    // A field the focus merely passed through is checked on saving.
    if (control && KxSoPassou(control))
        return;
    // Every blank field is told at once, one line each, and the first comes
    // into view: the user fills them all without saving once per field.
    QStringList mensagens;
    QString caption;  // of the one field told by the standard text
    QWidget* primeiro = nullptr;
    // When control is given, only that entry of controls is checked; null entries are always
    // skipped.
    for (QWidget* candidate : controls) {
        if (!candidate || (control && candidate != control))
            continue;
        QString text;
        // Controls whose text cannot be read, such as check boxes, are never reported.
        if (!TextoDoControle(candidate, text) || !SemValor(text, ColunaDeTexto(candidate)))
            continue;
        // The custom message and the caption come from a TKxCaptioned that is a direct child of
        // the control; without one, the object name serves as the caption.
        auto* captioned = candidate->findChild<TKxCaptioned*>(QString(), Qt::FindDirectChildrenOnly);
        const QString validMessage = captioned ? captioned->ValidMessage.trimmed() : QString();
        QString mensagem = validMessage;
        if (mensagem.isEmpty()) {
            // Overwritten for each control that uses the standard text, so it ends up holding the
            // last such caption.
            caption = (captioned ? captioned->Caption() : candidate->objectName()).trimmed();
            mensagem = QStringLiteral("O campo ") + caption + QStringLiteral(" não pode estar em branco!");
        }
        // Identical messages collapse into a single line.
        if (!mensagens.contains(mensagem))
            mensagens << mensagem;
        if (!primeiro)
            primeiro = candidate;
    }
    if (!primeiro)
        return;
    // A single line built from the standard text goes through MensagemCampoEmBranco with its
    // caption. A custom message, or several lines, are shown joined by newlines.
    if (mensagens.size() == 1 && !caption.isEmpty())
        MensagemCampoEmBranco(caption);
    else
        Mensagem(mensagens.join(QLatin1Char('\n')), 0);
    // Focus comes before the throw, so the first blank field is already in view when the abort
    // unwinds the save.
    Focus(primeiro);
    throw EKxAbort();
}

QWidget* TErrorManageHandle::FindControl(const QString& fieldName, TKxDataSource* dataSource, QObject* owner)
{
    // The source must be the very same object, so a null dataSource matches only controls with no
    // source.
    return errormanagehandle::Find(
        fieldName, [dataSource](TKxDataSource* source) { return source == dataSource; }, owner);
}

QWidget* TErrorManageHandle::FindControl(const QString& fieldName, TKxClientDataSet* dataSet, QObject* owner)
{
    // Any data source over the given set matches; a null set, or a control without a source, never
    // matches.
    return errormanagehandle::Find(
        fieldName, [dataSet](TKxDataSource* source) { return source && dataSet && source->DataSet() == dataSet; },
        owner);
}

QWidget* TErrorManageHandle::FocusField(const QString& fieldName, TKxDataSource* dataSource, QObject* owner)
{
    return errormanagehandle::Focus(FindControl(fieldName, dataSource, owner));
}

QWidget* TErrorManageHandle::FocusField(const QString& fieldName, TKxClientDataSet* dataSet, QObject* owner)
{
    return errormanagehandle::Focus(FindControl(fieldName, dataSet, owner));
}

void TErrorManageHandle::ShowControlPage(QWidget* control)
{
    // Walks up from the control itself. Every ancestor that is a page of a QStackedWidget becomes
    // current, through the enclosing QTabWidget when there is one so its tab bar follows. Nested
    // pages are switched along the whole path.
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

void TErrorManageHandle::ShowErros(TBusiness* business, QWidget* form)
{
    // Nothing is focused when the list closes without a choice; the field is looked up within form
    // through the business object's internal data set.
    if (TBusinessValidationMessage* chosen = TfrmShowErros::Execute(business, form))
        FocusField(chosen->FieldName(), business->GetInternalDataSet(), form);
}
