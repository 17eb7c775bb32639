#pragma once

#include <QString>

class TKxClientDataSet;

// The definition file of appropriation groups; reads and writes as the
// appropriations' files do.
class TApropFinanGrupoHandle final {
public:
    TApropFinanGrupoHandle() = delete;

    static void SalvaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    static void CarregaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
    // Copies the file's rows into the data set; a failing row leaves nothing
    // of the import pending (see TApropFinanHandle::ImportaArquivo).
    static void ImportaArquivo(TKxClientDataSet* dataSet, const QString& fileName);
};
