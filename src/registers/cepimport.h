#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QIODevice;
class TKxConnection;

// Keeps the local postal-code tables (CEP, CIDADE) in step with the file
// "KovaCep.mdb": when the file is newer than the last load, its two tables are
// read through mdb-export (mdbtools) and replace the rows, in one transaction,
// under the wait box.
class TCepImport final {
public:
    explicit TCepImport(TKxConnection* connection = nullptr);

    // The file beside the executable, else in the user's data folder; empty
    // when neither holds it.
    static QString Arquivo();
    // Puts the file elsewhere (tests); an empty name restores the rule.
    static void SetArquivo(const QString& fileName);

    // Writes one table of the file, as mdb-export's comma-separated text with
    // its header line, into `destino`. Runs mdb-export unless replaced (tests).
    using TExportador = std::function<void(const QString& arquivo, const QString& tabela, const QString& destino)>;
    static TExportador Exportador;
    static void ExportaComMdbTools(const QString& arquivo, const QString& tabela, const QString& destino);

    // Loads the file when it exists and is newer than the last load; true when
    // it loaded. A file that cannot be read raises EKxError and leaves the rows
    // as they were.
    bool Atualiza();

    // Replaces the rows with those of the two texts (mdb-export's form) and
    // records the load of `arquivo` dated `data`, all in one transaction.
    void Importa(QIODevice& ceps, QIODevice& cidades, const QString& arquivo, const QDateTime& data);

    // Rows loaded by the last Importa, and rows it skipped (a CEP that is not
    // eight digits, a city without a key or with a key seen before).
    int Ceps() const { return m_ceps; }
    int Cidades() const { return m_cidades; }
    int Ignorados() const { return m_ignorados; }

    static const QString NomeArquivo; // "KovaCep.mdb"

private:
    TKxConnection* m_connection;
    int m_ceps = 0;
    int m_cidades = 0;
    int m_ignorados = 0;
};
