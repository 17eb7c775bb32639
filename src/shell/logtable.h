#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class TKxConnection;
class TKxDataSet;

// One entry of the change log as the report generator asks for it.
struct TLogInfo {
    QString Tabela;
    QString Chave;
    QString Usuario;   // the user's name
    QString Info;      // the operation ("Inclusão", "Alteração", ...)
    QDateTime DataHora;
};

// Reads the change log of one record: the table name and the record key are
// set by the caller, then the first, the last or the whole history is asked.
class TLogTable {
public:
    explicit TLogTable(TKxConnection* connection = nullptr);

    void SetTableName(const QString& name) { m_tableName = name; }
    QString TableName() const { return m_tableName; }
    QString Chave;

    // "first": the first entry; "last": the latest; anything else: the whole
    // history, oldest first. Columns "Código", "Cooperador", "Data", "Operação".
    std::unique_ptr<TKxDataSet> CriaConsulta(const QString& kind);
    // Fills info from the entry of that kind; false when the record has no log.
    bool GetInfo(const QString& kind, TLogInfo& info);
    bool GetUltimo(TLogInfo& info) { return GetInfo(QStringLiteral("last"), info); }
    // The whole history in the viewer "Log de Dados".
    void Exibe();
    // The viewer's panel text: the table's dictionary description + " - Chave " + key.
    QString TituloExibicao() const;

private:
    TKxConnection* m_connection;
    QString m_tableName;
};

// The program-wide reader, made on first use.
TLogTable* GetLogTable();
void FreeLogTable();
