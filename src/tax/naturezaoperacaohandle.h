#pragma once

#include <QString>

class TKxClientDataSet;
class TKxDataSet;

// The list file of the CFOPs, kept as the tax situations' list is: the whole
// table as a data packet, loaded all or nothing.
class TNaturezaOperacaoHandle final {
public:
    static void AbreArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    static void CarregaArquivo(TKxDataSet* target, const QString& fileName);
    static void SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
};
