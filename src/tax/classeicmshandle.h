#pragma once

#include <QString>

class TKxClientDataSet;
class TKxDataSet;

// The list file of the ICMS classes: three data packets side by side, the
// classes under the chosen name, their rates with the extension ".ic1" and
// their origin/destination exceptions with ".ic2". Every column is kept, so
// one installation hands its classes to another.
class TClasseICMSHandle final {
public:
    TClasseICMSHandle() = delete;

    // The names of the rate and exception files beside the class file.
    static QString ArquivoAliquotas(const QString& fileName);
    static QString ArquivoOrigDest(const QString& fileName);

    static void SalvaArquivo(TKxClientDataSet* classes, TKxClientDataSet* aliquotas, TKxClientDataSet* excecoes,
                             const QString& fileName);
    // Inserts each class of the file as a new class (a new key), with the
    // rates and exceptions that belonged to it in the file tied to the new
    // key, and writes the three tables in one transaction: a load that fails
    // stores nothing.
    static void CarregaArquivo(TKxDataSet* classes, TKxDataSet* aliquotas, TKxDataSet* excecoes,
                               const QString& fileName);
};
