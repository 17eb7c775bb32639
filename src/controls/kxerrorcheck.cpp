/*
 * Splits validation lines of the form message[field,display,severity] into ErrorCheck values and
 * walks them with the user through message boxes. When the walk stops, focus moves to the form's
 * control bound to that field of the given data source. A control's binding is read through the
 * accessors of the known data-aware classes, or else from DataField and DataSource properties.
 * Before focusing, every enclosing stacked or tab page is made current so the control is visible.
 */
#include "kxerrorcheck.h"

#include "kxdbcheckboxcustom.h"
#include "kxdbcomboboxcustom.h"
#include "kxdbeditcustom.h"
#include "kxdblookupcombobox.h"
#include "kxdbmemo.h"
#include "kxmessages.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace KxErrorCheckImpl {

// Text before `separator` in `rest`, and what follows it (up to 100 characters)
// in `rest`; both empty when the separator is missing.
QString TakePart(QString& rest, QChar separator)
{
    // Example: rest "CPF,Cliente,Error]" split at ',' returns "CPF" and leaves "Cliente,Error]".
    const int at = rest.indexOf(separator);
    if (at < 0) {
        rest.clear();
        return QString();
    }
    const QString part = rest.left(at);
    // mid(at + 1, 100) caps what remains at 100 characters, so anything past that is never parsed.
    rest = rest.mid(at + 1, 100);
    return part;
}

// The data-aware controls keep their binding in accessors rather than Qt
// properties; others may publish it as properties named DataField and DataSource.
template <class Control>
bool BindingOf(const QObject* component, QString& field, const QObject*& source)
{
    // Any other class gives false, so the caller tries the next one.
    const auto* control = dynamic_cast<const Control*>(component);
    if (!control)
        return false;
    field = control->DataField();
    source = control->DataSource();
    return true;
}

bool BindingOf(const QObject* component, QString& field, const QObject*& source)
{
    // The first class that matches wins. Only when none matches are the dynamic properties read,
    // and a control without DataField counts as unbound even if it has DataSource.
    if (BindingOf<TKxDBEditCustom>(component, field, source) || BindingOf<TKxDBMemo>(component, field, source)
        || BindingOf<TKxDBComboBoxCustom>(component, field, source)
        || BindingOf<TKxDBLookupComboBox>(component, field, source)
        || BindingOf<TKxDbCheckBoxCustom>(component, field, source))
        return true;
    const QVariant fieldValue = component->property("DataField");
    if (!fieldValue.isValid())
        return false;
    field = fieldValue.toString();
    const QVariant sourceValue = component->property("DataSource");
    // An absent DataSource property, or one that holds no QObject pointer, leaves source null.
    source = sourceValue.isValid() ? qvariant_cast<QObject*>(sourceValue) : nullptr;
    return true;
}

const QObject* DataSourceOf(const QObject* component)
{
    QString field;
    const QObject* source = nullptr;
    return BindingOf(component, field, source) ? source : nullptr;
}

// Makes the pages that hold the control the current ones, outermost first.
void ShowPages(QWidget* control)
{
    // Stacks are met innermost first and prepended, so the loop below switches outer pages before
    // inner ones. Each pair holds the stack and its direct child on the path to the control.
    QVector<QPair<QStackedWidget*, QWidget*>> pages;
    QWidget* child = control;
    for (QWidget* parent = control->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(parent))
            pages.prepend({stack, child});
    }
    for (const auto& [stack, page] : pages) {
        // A stack whose parent is a QTabWidget is switched through the tab widget's index, which
        // also moves its tab bar. A bare stack is switched directly.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                tabs->setCurrentIndex(index);
        } else {
            stack->setCurrentWidget(page);
        }
    }
}

void FocusField(QWidget* form, const QString& fieldName, const QObject* dataSource)
{
    if (!form || fieldName.isEmpty())
        return;
    // Names are compared in upper case, as GetDataFieldName returns them, so case does not matter.
    // The data source must be the very same object.
    const QString wanted = fieldName.toUpper();
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (GetDataFieldName(control) != wanted || DataSourceOf(control) != dataSource)
            continue;
        // Disabled, hidden or unfocusable matches are skipped, and only the first remaining one in
        // findChildren order is focused. With none, the focus stays where it is.
        if (!control->isEnabled() || control->isHidden() || control->focusPolicy() == Qt::NoFocus)
            continue;
        ShowPages(control);
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
}

} // namespace KxErrorCheckImpl

ErrorCheck ExtraiErrorCheck(const QString& line)
{
    ErrorCheck check;
    // Example: "Nome obrigatório [NOME,Nome,Error]" gives Message "Nome obrigatório " (trailing
    // space kept), FieldName "NOME", DisplayName "Nome", Severity "Error". Without "[", every part
    // is empty. A missing comma or "]" empties that part and every part after it.
    const int bracket = line.indexOf(QLatin1Char('['));
    if (bracket < 0)
        return check;
    check.Message = line.left(bracket);
    QString rest = line.mid(bracket + 1, 100);
    check.FieldName = KxErrorCheckImpl::TakePart(rest, QLatin1Char(','));
    check.DisplayName = KxErrorCheckImpl::TakePart(rest, QLatin1Char(','));
    check.Severity = KxErrorCheckImpl::TakePart(rest, QLatin1Char(']'));
    return check;
}

QString GetDataFieldName(const QObject* component)
{
    QString field;
    const QObject* source = nullptr;
    if (!component || !KxErrorCheckImpl::BindingOf(component, field, source))
        return QString();
    return field.toUpper();
}

bool CheckErrorList(const QStringList& lines, QWidget* form, const QObject* dataSource)
{
    if (lines.isEmpty())
        return false;
    for (const QString& line : lines) {
        const ErrorCheck check = ExtraiErrorCheck(line);
        bool stop = false;
        // Severity must equal "Error" exactly, case included. Any other text, even the empty
        // severity of a malformed line, is handled as a warning and asked about.
        if (check.Severity == QLatin1String("Error")) {
            CaixaMensagem(check.Message, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
            stop = true;
        } else {
            // Any answer but IDNO stops the walk so the user can change the field.
            stop = Pergunta(check.Message + QLatin1Char('\r') + QStringLiteral("Deseja Alterar?")) != IDNO;
        }
        if (stop) {
            KxErrorCheckImpl::FocusField(form, check.FieldName, dataSource);
            return false;
        }
    }
    return true;
}
