#pragma once

#include <QString>

class TKxClientDataSet;
class TKxDataSet;

// The mesh file: four table files sharing one base name (the meshes under the
// chosen name, appropriation rows ".mc1", entry lines ".mc2", formulas
// ".mc3"). Loading gives the meshes, their rows and lines new keys and keeps
// the formulas' keys, all in one transaction.
class TMalhaContabilHandle final {
public:
    static void SalvaMalha(TKxDataSet* malha, TKxDataSet* aprop, TKxDataSet* configAprop, TKxDataSet* formula,
                           const QString& fileName);
    // The targets are open and empty, on one connection; on any failure
    // nothing is written and the targets keep no pending rows.
    static void CarregaMalha(TKxDataSet* malha, TKxDataSet* aprop, TKxDataSet* configAprop, TKxDataSet* formula,
                             const QString& fileName);
    static void LeArquivo(TKxClientDataSet* dataSet, const QString& fileName);

    // The name of one of the other three files: the extension replaced, or
    // appended when the name has none.
    static QString NomeArquivo(const QString& fileName, const QString& extensao);
};
