#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// One validation line taken apart: message + " [" + field name + "," +
// display name + "," + severity + "]".
struct ErrorCheck {
    QString FieldName;
    QString DisplayName;
    QString Severity;
    QString Message;
};

ErrorCheck ExtraiErrorCheck(const QString& line);

// The control's DataField property in upper case, or "" when it has none.
QString GetDataFieldName(const QObject* component);

// Walks the entity's validation lines with the user before a save: an "Error"
// is shown and stops; any other severity asks "Deseja Alterar?" and goes on
// when answered No. Where the walk stops, the form's control bound to that
// field of dataSource is brought into view and focused. True only when every
// line was a warning the user chose to keep (no lines: false).
bool CheckErrorList(const QStringList& lines, QWidget* form, const QObject* dataSource);
