#pragma once

#include <QString>

class TKxClientDataSet;
class TKxDataSet;

// The list file of the tax situations: every row and column of the table as
// a self-describing data packet, so that one installation hands its codes to
// another. The CFOP list works the same way.
class TFatSitTributariaHandle final {
public:
    // Closes the data set and fills it with the file's fields and rows.
    static void AbreArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    // Inserts every row of the file into the open target, keys included, and
    // writes them in one go: a row that cannot be copied or stored leaves the
    // table as it was, and the apply errors reach the caller listed together.
    static void CarregaArquivo(TKxDataSet* target, const QString& fileName);
    static void SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
};
