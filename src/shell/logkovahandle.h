#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class TKxConnection;
class TKxDataSet;

// Writes the change log (LogTable): one row per saved insert, update or delete
// of a table listed in TABELASLOG. Call it after the data set's changes were
// applied and before they are merged: inside a transaction the row is written
// only once that transaction commits, and never after a rollback.
class TLogKovaHandle : public QObject {
    Q_OBJECT
public:
    // Reads the logged tables; the user is the session's logged user unless given.
    explicit TLogKovaHandle(TKxConnection* connection = nullptr, int usuario = 0, bool usuarioDado = false);

    // Operation: 1 (or 0) insert, 2 update, 3 delete. Force logs a table that
    // is not listed; an empty table name takes the data set's own table.
    void Grava(TKxDataSet* dataSet, int operacao, bool force = false, const QString& tableName = QString());

    // One log row taken from the data set's current record, to be written
    // later (a detail row saved only with its parent). Empty when the table
    // is not logged.
    struct TLinha {
        QString TableName;
        QString Operacao;
        QString PK;
        QString CamposAlterados;
    };
    std::optional<TLinha> Prepara(TKxDataSet* dataSet, int operacao, bool force = false,
                                  const QString& tableName = QString()) const;
    // Writes a prepared row; inside a transaction it waits for the commit.
    void GravaLinha(const TLinha& linha, TKxConnection* connection = nullptr);
    bool TabelaLogada(const QString& name) const;
    int Usuario() const { return m_usuario; }
    QStringList Tabelas() const { return m_tabelas; }

    // The logged user's key, installed by the shell's start-up (0 when none).
    static int UsuarioSessao();

private:
    void Escreve(const TLinha& linha);
    TKxConnection* Connection() const;

    TKxConnection* m_connection;
    QStringList m_tabelas;
    int m_usuario;
};

// The program-wide writer, made on first use.
TLogKovaHandle* LogKovaHandle();
void FreeLogKovaHandle();
