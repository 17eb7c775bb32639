#pragma once

#include <QString>

class TKxDataSet;

// What the appropriation register calls: its search and its definition files.
// The screen asks for the file name; these write or read it.
class TApropFinanFacade final {
public:
    TApropFinanFacade() = delete;

    static QString GetSQLPesquisa();
    // One appropriation's file.
    static void SalvaApropriacao(qint64 apropriacao, const QString& fileName);
    // Copies the file's rows into the screen's data set, left for its Save.
    static void CarregaApropriacao(TKxDataSet* dataSet, const QString& fileName);
    static void SalvaLista(const QString& fileName);
    // Imports the file through the data set and writes it in one transaction:
    // every row or none. The data set gets its own statement back, closed.
    static void CarregaLista(TKxDataSet* dataSet, const QString& fileName);
};

// The same for appropriation groups.
class TApropFinanGrupoFacade final {
public:
    TApropFinanGrupoFacade() = delete;

    static QString GetSQLPesquisa();
    static void SalvaLista(const QString& fileName);
    static void CarregaLista(TKxDataSet* dataSet, const QString& fileName);
};
