#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;
class TBusiness;
class TKxClientDataSet;
class TKxDataSource;

// Shows a business object's refused row as a list of its validation messages
// and brings the control of the chosen message's field into view.
class TErrorManageHandle {
public:
    // The list for the screen form; the control of the chosen message takes the focus.
    static void ShowErros(TBusiness* business, QWidget* form);
    // The first data-aware control among owner's descendants (depth first, in
    // creation order) bound to fieldName through dataSource; nullptr when none.
    static QWidget* FindControl(const QString& fieldName, TKxDataSource* dataSource, QObject* owner);
    // The same, for any data source over that data set (business objects
    // reach their screens through the data set they own).
    static QWidget* FindControl(const QString& fieldName, TKxClientDataSet* dataSet, QObject* owner);
    // Finds the control, shows every page that encloses it and focuses it.
    static QWidget* FocusField(const QString& fieldName, TKxDataSource* dataSource, QObject* owner);
    static QWidget* FocusField(const QString& fieldName, TKxClientDataSet* dataSet, QObject* owner);
    // Makes every tab page or stacked page enclosing the control the current one.
    static void ShowControlPage(QWidget* control);
};

// The required fields of a register screen: every one of `controls` (only
// `control` when one is given) without a value (empty, an edit showing nothing
// but its mask, or zero unless the control is bound to a text column) is told
// in one message, a line each: its own validation message, or "O campo " + its
// caption + " não pode estar em branco!". The first of them is brought into
// view and focused, and the action stops with a silent abort (EKxAbort).
void CheckRequiredControls(const QList<QWidget*>& controls, QWidget* control = nullptr);
