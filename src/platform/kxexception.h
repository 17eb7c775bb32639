#pragma once

#include <QString>
#include <QVector>
#include <exception>

// The three kinds of failure the program knows:
// - a business refusal: an EKxError whose message begins with "-", shown as it stands;
// - a silent abort (EKxAbort): stops the action and shows nothing;
// - any other error: shown with its text.
class EKxError : public std::exception {
public:
    explicit EKxError(const QString& message);
    ~EKxError() override = default;

    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    bool IsRefusal() const { return m_message.startsWith(QLatin1Char('-')); }

protected:
    void SetMessage(const QString& message);

private:
    QString m_message;
    QByteArray m_utf8;
};

// Stops the current action without a message (the user cancelled, or the
// refusal was already shown).
class EKxAbort : public EKxError {
public:
    EKxAbort() : EKxError(QString()) {}
};

// An error reported by the database server or its client library. The status
// vector's codes are kept so that callers can tell a foreign-key violation or
// an update conflict from other failures.
class EKxDatabaseError : public EKxError {
public:
    EKxDatabaseError(const QString& message, const QString& serverMessage,
                     const QVector<qint64>& gdsCodes, int sqlCode, const QString& sqlState);

    // Text as the server gave it (lines joined by "\n"), without our context.
    const QString& ServerMessage() const { return m_serverMessage; }
    // Every error code of the status vector, in order (isc_* numbers).
    const QVector<qint64>& GdsCodes() const { return m_gdsCodes; }
    // The first code, or 0.
    qint64 GdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    bool HasGdsCode(qint64 code) const { return m_gdsCodes.contains(code); }
    int SqlCode() const { return m_sqlCode; }
    const QString& SqlState() const { return m_sqlState; }

    bool IsForeignKeyViolation() const;
    bool IsUniqueViolation() const;
    // Another transaction changed or locked the row (update conflict, deadlock, lock conflict).
    bool IsUpdateConflict() const;
    // The database could not be reached: bad path, locked file, server down, login refused.
    bool IsConnectionFailure() const;

    // What the user reads for the failures the program knows (another
    // workstation's change or lock, a record in use, a repeated value, a lost
    // connection, a database that cannot be opened), in Portuguese and saying
    // what to do; empty for the others, whose server text is all there is.
    QString UserMessage() const;
    // The message of a failed call: the known failures read as UserMessage
    // (after `context` when it says which database could not be opened), the
    // others as `context` followed by the server's text. The server's text
    // stays in ServerMessage for the logs.
    static QString ComposeMessage(const QString& context, const QString& serverMessage,
                                  const QVector<qint64>& gdsCodes);

private:
    QString m_serverMessage;
    QVector<qint64> m_gdsCodes;
    int m_sqlCode = 0;
    QString m_sqlState;
};
