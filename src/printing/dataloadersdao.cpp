/*
 * Saves, deletes and reads data-set groups as XML rows of the DATALOADERS table, matched by their
 * exact name, through the default connection. Writes run inside kxsql::Grava, and reading returns
 * the first matching row's XML.
 */
#include "dataloadersdao.h"

#include "datasetgroup.h"
#include "kxconnection.h"
#include "kxsql.h"

namespace dataloadersdao {

constexpr int kNomeMaximo = 100;

} // namespace dataloadersdao

void TDataLoadersDAO::Grava(const TDataSetGroup& group)
{
    const QString nome = group.GetName();
    // A name made only of spaces is refused, but any other name is stored as given, surrounding
    // spaces included.
    if (nome.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o nome do grupo de dados."));
    // The length counts QString characters, so a name of exactly 100 passes.
    if (nome.size() > dataloadersdao::kNomeMaximo)
        throw EKxError(QStringLiteral("-O nome do grupo de dados não pode passar de %1 caracteres.").arg(dataloadersdao::kNomeMaximo));
    const QString xml = group.ToXML();
    TKxConnection* connection = TKxConnection::GetDefault();
    kxsql::Grava(connection, [&] {
        const QVariantMap params{{QStringLiteral("NOME"), nome}, {QStringLiteral("XML"), xml}};
        // The update runs first, and the insert only when no row matched. Both run inside the same
        // callback given to kxsql::Grava.
        const qint64 rows =
            kxsql::Exec(connection, QStringLiteral("UPDATE DATALOADERS SET XML = :XML WHERE NOME = :NOME"), params);
        if (rows == 0)
            kxsql::Exec(connection, QStringLiteral("INSERT INTO DATALOADERS (NOME, XML) VALUES (:NOME, :XML)"), params);
    });
}

void TDataLoadersDAO::Exclui(const QString& nome)
{
    TKxConnection* connection = TKxConnection::GetDefault();
    kxsql::Grava(connection, [&] {
        kxsql::Exec(connection, QStringLiteral("DELETE FROM DATALOADERS WHERE NOME = :NOME"),
                    {{QStringLiteral("NOME"), nome}});
    });
}

QString TDataLoadersDAO::XML(const QString& nome)
{
    const auto rows = kxsql::Select(TKxConnection::GetDefault(),
                                    QStringLiteral("SELECT XML FROM DATALOADERS WHERE NOME = :NOME"),
                                    {{QStringLiteral("NOME"), nome}});
    if (rows.isEmpty())
        throw EKxError(QStringLiteral("-Grupo de dados \"%1\" não encontrado.").arg(nome));
    // When several rows match, only the first row's XML is returned.
    return kxsql::Text(rows.first().value(0));
}
