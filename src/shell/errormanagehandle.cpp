#include "errormanagehandle.h"

#include "business.h"
#include "businessvalidationmessage.h"
#include "frmshowerros.h"
#include "kxdbcheckboxcustom.h"
#include "kxdbcomboboxcustom.h"
#include "kxdbeditcustom.h"
#include "kxdblookupcombobox.h"
#include "kxdbmemo.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <functional>

namespace errormanagehandle {

// The binding a data-aware control publishes; false for any other widget.
bool BindingOf(QObject* object, QString& field, TKxDataSource*& source)
{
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
    const QString wanted = fieldName.trimmed().toUpper();
    for (QObject* child : owner->children()) {
        QString field;
        TKxDataSource* source = nullptr;
        auto* widget = qobject_cast<QWidget*>(child);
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
    TErrorManageHandle::ShowControlPage(control);
    if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
    return control;
}

} // namespace errormanagehandle

QWidget* TErrorManageHandle::FindControl(const QString& fieldName, TKxDataSource* dataSource, QObject* owner)
{
    return errormanagehandle::Find(
        fieldName, [dataSource](TKxDataSource* source) { return source == dataSource; }, owner);
}

QWidget* TErrorManageHandle::FindControl(const QString& fieldName, TKxClientDataSet* dataSet, QObject* owner)
{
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
    if (TBusinessValidationMessage* chosen = TfrmShowErros::Execute(business, form))
        FocusField(chosen->FieldName(), business->GetInternalDataSet(), form);
}
