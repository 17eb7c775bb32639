#pragma once

#include <QString>

class TKxClientDataSet;
class TKxConnection;

// The definition files of appropriations (a data packet per file): one
// appropriation or the whole chart, with their keys, so that a chart is
// carried from one database into another.
class TApropFinanHandle final {
public:
    TApropFinanHandle() = delete;

    // Writes the open data set's rows to the file, whole or not at all.
    static void SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    // Closes the data set and loads it from the file.
    static void CarregaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    // Copies every row of the file into the data set (the columns both have,
    // keys included) and posts it. A row that fails drops every change the
    // data set had pending, so that an import is written whole or not at all,
    // and the error goes on to the caller.
    static void ImportaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    // Moves the table's generator past the largest key in the table, so that
    // a key taken after an import never repeats an imported one. `tabela`
    // names the generator too; both names are checked as identifiers.
    static void AjustaGerador(TKxConnection* conexao, const QString& tabela, const QString& campoChave);
};
