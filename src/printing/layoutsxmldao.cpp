/*
 * Adds, updates, deletes and reads layouts stored as XML rows of the LAYOUTSXML table through the
 * default connection. Adiciona takes its key from a new layout object and inserts it as type
 * 'NFS'. The other methods refuse a blank key before any SQL runs, and they report a row that is
 * no longer there.
 */
#include "layoutsxmldao.h"

#include "kxconnection.h"
#include "kxsql.h"
#include "xmllayout.h"

namespace layoutsxmldao {

// Counted in QString characters, the same measure as nome.size().
constexpr int kNomeMaximo = 100;

QString ChaveDaLinha(const QString& key)
{
    if (key.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Selecione um layout."));
    return key;
}

} // namespace layoutsxmldao

QString TLayoutsXMLDAO::Adiciona(const QString& nome, const QString& xmlText)
{
    if (nome.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o nome do layout."));
    if (nome.size() > layoutsxmldao::kNomeMaximo)
        throw EKxError(QStringLiteral("-O nome do layout não pode passar de %1 caracteres.").arg(layoutsxmldao::kNomeMaximo));
    TXMLLayout layout;
    // The new row's key is the ID of a newly created layout object, and it is returned to the
    // caller.
    const QString key = layout.GetLayoutID();
    // A null text stores the new empty layout; otherwise the text is loaded and written again as
    // the layout itself serializes it.
    if (!xmlText.isNull())
        layout.LoadFromXML(xmlText);
    TKxConnection* connection = TKxConnection::GetDefault();
    kxsql::Grava(connection, [&] {
        kxsql::Exec(connection,
                    QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                                   "VALUES (:PK, :NOME, 'NFS', :XML)"),
                    {{QStringLiteral("PK"), key}, {QStringLiteral("NOME"), nome}, {QStringLiteral("XML"), layout.SaveToXML()}});
    });
    return key;
}

void TLayoutsXMLDAO::GravaXML(const QString& key, const QString& xmlText)
{
    TKxConnection* connection = TKxConnection::GetDefault();
    kxsql::Grava(connection, [&] {
        const qint64 rows = kxsql::Exec(connection,
                                        QStringLiteral("UPDATE LAYOUTSXML SET XML = :XML WHERE PK_LAYOUTSXML = :PK"),
                                        {{QStringLiteral("PK"), layoutsxmldao::ChaveDaLinha(key)}, {QStringLiteral("XML"), xmlText}});
        // No updated row means the key matched nothing, which is reported as a layout deleted
        // elsewhere.
        if (rows == 0)
            throw EKxError(QStringLiteral("-O layout não existe mais: outra estação pode tê-lo excluído."));
    });
}

void TLayoutsXMLDAO::Exclui(const QString& key)
{
    TKxConnection* connection = TKxConnection::GetDefault();
    kxsql::Grava(connection, [&] {
        kxsql::Exec(connection, QStringLiteral("DELETE FROM LAYOUTSXML WHERE PK_LAYOUTSXML = :PK"),
                    {{QStringLiteral("PK"), layoutsxmldao::ChaveDaLinha(key)}});
    });
}

QString TLayoutsXMLDAO::XML(const QString& key)
{
    const auto rows = kxsql::Select(TKxConnection::GetDefault(),
                                    QStringLiteral("SELECT XML FROM LAYOUTSXML WHERE PK_LAYOUTSXML = :PK"),
                                    {{QStringLiteral("PK"), layoutsxmldao::ChaveDaLinha(key)}});
    // A missing row gets the same refusal that GravaXML gives.
    if (rows.isEmpty())
        throw EKxError(QStringLiteral("-O layout não existe mais: outra estação pode tê-lo excluído."));
    return kxsql::Text(rows.first().value(0));
}
