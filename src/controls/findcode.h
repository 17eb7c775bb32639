#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QLineEdit;
class TKxClientDataSet;
class TKxConnection;
class TKxDBEditCustom;

// What a code lookup asks of the search form: the statement, the column
// searched first with the typed text, the column handed back and the titles.
struct TKxLookupRequest {
    QString Sql;
    QString DefaultColumn;
    QString DefaultSearch;
    QString ReturnColumn;
    QString ColumnTitles;
    bool AutoSearch = true;
    TKxConnection* Connection = nullptr;
};

// Resolves a description typed beside a code edit: the cache first, then the
// table; one match sets the key, several (or no text) open the search form.
// The typed text always reaches the server as a bound parameter; Where and
// CommandText are the screen's own SQL.
class TFindCode : public QObject {
    Q_OBJECT
public:
    explicit TFindCode(QObject* owner = nullptr);

    QPointer<TKxConnection> Connection;
    TKxClientDataSet* QueryUse = nullptr;
    QPointer<QLineEdit> FieldFind;
    QPointer<TKxDBEditCustom> FieldReturn;
    QString TableUse;
    QString FieldTable;
    QString ColumnTable;
    QString Where;
    QString PKTable;
    QString AliasPk = QStringLiteral("Código");
    QString CommandText;
    QString ColumnTitles;
    std::function<void(QObject*)> AfterSetField;

    // Runs the resolution; throws EKxAbort when a text matched nothing and the
    // edit does not accept it (its message already shown).
    void Executa();

    // The search form of the program. Answers false when the user cancelled;
    // the program's TLookUpForm unless replaced (tests replace it).
    using TLookupFormHook = std::function<bool(const TKxLookupRequest& request, QVariant& result)>;
    static TLookupFormHook& LookupFormHook();

    // Set by Executa: the search form was opened (for the screens that care).
    bool SearchFormOpened() const { return m_searchFormOpened; }

private:
    QString KeyColumn() const;
    void SetReturnValue(const QVariant& value);

    bool m_searchFormOpened = false;
};
