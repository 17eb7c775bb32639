#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TKxConnection;

// The backup of the company database by Firebird's own backup (online: other
// workstations may go on working), through the service manager, as the
// connection's user. The file goes into the folder "Backup" beside the
// database: "BKP_" + the day as ddmmyyyy + ".gbk".
//
// With the embedded engine the folder is made when missing and the file is
// written under a temporary name, renamed when the backup has ended well, and
// removed when it failed: a file under the backup's name is always a whole
// backup, readable by whoever may read the database and nobody else. On a server the folder and the file live on the server's machine;
// Firebird removes its partial file itself when a backup fails.
class TBackupKovaHandle final {
public:
    // Nil: the default connection.
    explicit TBackupKovaHandle(TKxConnection* connection = nullptr);

    // The database's folder as its own path writes it, with the separator.
    static QString PastaBanco(const QString& database);
    static QString ArquivoBackup(const QString& database, const QDate& data);

    bool Embarcado() const;
    QString PastaBanco() const;
    QString ArquivoBackup(const QDate& data) const;

    // Runs the backup of the day, handing each line the backup writes to
    // onLinha; answers the file. Raises when the backup failed.
    QString Executa(const std::function<void(const QString& linha)>& onLinha,
                    const QDate& data = QDate::currentDate());

private:
    TKxConnection* Connection() const;

    TKxConnection* m_connection;
};
