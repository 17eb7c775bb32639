#include "comissaopornotafiscalhandle.h"

#include "kxconnection.h"
#include "kxsql.h"

QVector<qint64> TComissaoPorNotaFiscalHandle::VendedoresCliente(qint64 cliente, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    QVector<qint64> vendedores;
    const QVector<kxsql::TRow> doCliente = kxsql::Select(
        conexao,
        QStringLiteral("SELECT vc.FK_VENDEDOR, v.VENDEDOR, v.SITUACAO FROM FATVENDEDORCLIENTE vc "
                       "LEFT JOIN ALLCLIFOR v ON (v.PK_CLIFOR = vc.FK_VENDEDOR) "
                       "WHERE vc.FK_CLIFOR = :CLIENTE ORDER BY vc.PK_VENDEDORCLIENTE"),
        {{QStringLiteral("CLIENTE"), cliente}});
    for (const kxsql::TRow& linha : doCliente) {
        const qint64 vendedor = kxsql::Key(linha.value(0));
        const bool ativo = kxsql::Text(linha.value(1)).trimmed() == QLatin1String("1") &&
                           kxsql::Text(linha.value(2)).trimmed() == QLatin1String("A");
        if (vendedor != 0 && ativo && !vendedores.contains(vendedor))
            vendedores.append(vendedor);
    }
    // Related sellers come from every seller of the client, active or not.
    for (const kxsql::TRow& linha : doCliente) {
        const QVector<kxsql::TRow> relacionados = kxsql::Select(
            conexao,
            QStringLiteral("SELECT r.FK_CLIFORRELACIONADOS FROM ALLCLIFORRELACIONADOS r "
                           "WHERE r.FK_CLIFORCENTRAL = :VENDEDOR AND r.FK_TIPORELACIONAMENTO = 3 "
                           "AND (r.DATAINICIO IS NULL OR r.DATAINICIO <= :DATA) "
                           "AND (r.DATATERMINO IS NULL OR r.DATATERMINO >= :DATA) "
                           "ORDER BY r.PK_CLIFORRELACIONADOS"),
            {{QStringLiteral("VENDEDOR"), kxsql::Key(linha.value(0))}, {QStringLiteral("DATA"), data}});
        for (const kxsql::TRow& relacionado : relacionados) {
            const qint64 vendedor = kxsql::Key(relacionado.value(0));
            if (vendedor != 0 && !vendedores.contains(vendedor))
                vendedores.append(vendedor);
        }
    }
    return vendedores;
}

void TComissaoPorNotaFiscalHandle::GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> gravados =
        kxsql::Select(conexao, QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = :DOC"),
                      {{QStringLiteral("DOC"), documento}});
    if (!gravados.isEmpty())
        return;
    for (qint64 vendedor : VendedoresCliente(cliente, data)) {
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, "
                                   "ESCOPOCOMISSAO) VALUES (:PK, :DOC, :VENDEDOR, '0')"),
                    {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("PEDIDONOTAVENDEDOR"), true)},
                     {QStringLiteral("DOC"), documento},
                     {QStringLiteral("VENDEDOR"), vendedor}});
    }
}
