/*
 * Connects the appropriation and group registers to their DAOs and file handlers. Saving runs a
 * statement into a new query and writes that query to the file. Loading a list imports the file
 * into a separate list of the whole table, then applies it and moves the table's generator in one
 * transaction. Loading a single appropriation only fills the screen's data set, without applying
 * anything or touching the generator.
 */
#include "apropfinanfacade.h"

#include "apropfinandao.h"
#include "apropfinangrupodao.h"
#include "apropfinangrupohandle.h"
#include "apropfinanhandle.h"
#include "kxconnection.h"
#include "kxdataset.h"

#include <functional>
#include <memory>

namespace apropfinanfacade {

// Falls back to the default connection when the data set has none, so the list, the transaction
// and the generator adjustment all use the same connection.
TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

void SalvaConsulta(const TSqlComando& comando, const QString& fileName)
{
    // The query is owned here and released on return, after the file has been written.
    std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
    consulta->Open();
    TApropFinanHandle::SalvaArquivo(consulta.get(), fileName);
}

// The file's rows are taken into a list of the whole table (not the
// screen's own data set, whose controls read columns the list lacks) and
// written with the table's generator moved past them, in one transaction.
// The screen's data set is left closed.
void ImportaLista(TKxDataSet* dataSet, const QString& sqlLista, const QString& fileName, const QString& tabela,
                  const QString& chave, const std::function<void(TKxDataSet*, const QString&)>& importa)
{
    dataSet->Close();
    TKxDataSet lista;
    lista.SetConnection(Conexao(dataSet));
    // Imported rows keep the keys of their file.
    lista.SetRefreshCache(false);
    lista.SetCommandText(sqlLista);
    lista.Open();
    importa(&lista, fileName);
    // The transaction starts only after the import into memory has finished, so a failing file row
    // never opens it. ApplyChanges and the generator move are committed together, and an exception
    // before Commit skips the commit.
    TKxTransacao transacao(Conexao(dataSet));
    lista.ApplyChanges();
    TApropFinanHandle::AjustaGerador(Conexao(dataSet), tabela, chave);
    transacao.Commit();
}

}  // namespace apropfinanfacade

QString TApropFinanFacade::GetSQLPesquisa()
{
    return TApropFinanDAO::SqlPesquisa().Sql;
}

void TApropFinanFacade::SalvaApropriacao(qint64 apropriacao, const QString& fileName)
{
    apropfinanfacade::SalvaConsulta(TApropFinanDAO::SqlApropriacao(apropriacao), fileName);
}

void TApropFinanFacade::CarregaApropriacao(TKxDataSet* dataSet, const QString& fileName)
{
    TApropFinanHandle::ImportaArquivo(dataSet, fileName);
}

void TApropFinanFacade::SalvaLista(const QString& fileName)
{
    apropfinanfacade::SalvaConsulta(TApropFinanDAO::SqlListaApropriacoes(), fileName);
}

void TApropFinanFacade::CarregaLista(TKxDataSet* dataSet, const QString& fileName)
{
    apropfinanfacade::ImportaLista(dataSet, TApropFinanDAO::SqlListaApropriacoes().Sql, fileName,
                                   QStringLiteral("FINAPROPFINAN"), QStringLiteral("PK_APROPFINAN"),
                                   &TApropFinanHandle::ImportaArquivo);
}

QString TApropFinanGrupoFacade::GetSQLPesquisa()
{
    return TApropFinanGrupoDAO::GetSQLPesquisa();
}

void TApropFinanGrupoFacade::SalvaLista(const QString& fileName)
{
    // Groups have no TSqlComando of their own, so the plain statement is wrapped with an empty
    // parameter map.
    apropfinanfacade::SalvaConsulta({TApropFinanGrupoDAO::GetSQLTodos(), {}}, fileName);
}

void TApropFinanGrupoFacade::CarregaLista(TKxDataSet* dataSet, const QString& fileName)
{
    apropfinanfacade::ImportaLista(dataSet, TApropFinanGrupoDAO::GetSQLTodos(), fileName,
                                   QStringLiteral("FINAPROPFINANGRUPO"), QStringLiteral("PK_APROPFINANGRUPO"),
                                   &TApropFinanGrupoHandle::ImportaArquivo);
}
