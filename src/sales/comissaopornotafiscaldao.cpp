/*
 * Builds the SQL text and named parameters that load sellers, a document's seller rows and their
 * instalment marks, each returned as a TSqlComando of text and parameter list. A contrato flag
 * picks, through the small name helpers, between the contract tables and the order/note tables, so
 * one template serves both. Seller lists arrive as comma-separated keys such as "12,40,7,", which
 * ChavesDaLista parses and ExcluiChaves turns into a NOT IN filter.
 */
#include "comissaopornotafiscaldao.h"

#include "kxexception.h"

#include <QStringList>

// Empty pieces are skipped, so the trailing comma of "12,40,7," yields three keys and an empty
// list yields none; spaces around a key are trimmed. Any piece that is not a whole number throws
// EKxError naming that piece, so nothing partial is returned.
QList<qint64> TComissaoPorNotaFiscalDAO::ChavesDaLista(const QString& lista)
{
    QList<qint64> chaves;
    const QStringList pedacos = lista.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& pedaco : pedacos) {
        bool ok = false;
        const qint64 chave = pedaco.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("Código de vendedor inválido: \"%1\".").arg(pedaco.trimmed()));
        chaves.append(chave);
    }
    return chaves;
}

// The keys are written back from their parsed numbers, not from the caller's text, so only digits
// and a sign reach the SQL. With no keys the result is empty and the query keeps every seller;
// with "12,40," it is " AND PK_CLIFOR NOT IN (12,40) ".
QString TComissaoPorNotaFiscalDAO::ExcluiChaves(const QString& coluna, const QString& lista)
{
    const QList<qint64> chaves = ChavesDaLista(lista);
    if (chaves.isEmpty())
        return QString();
    QStringList textos;
    for (qint64 chave : chaves)
        textos << QString::number(chave);
    return QStringLiteral(" AND %1 NOT IN (%2) ").arg(coluna, textos.join(QLatin1Char(',')));
}

// Each helper returns the contract name when contrato is true and the order/note name otherwise,
// so a query built from several of them with one flag always addresses one family of tables.
QString TComissaoPorNotaFiscalDAO::TabelaVendedor(bool contrato)
{
    return contrato ? QStringLiteral("CONTRATOVENDEDOR") : QStringLiteral("PEDIDONOTAVENDEDOR");
}

QString TComissaoPorNotaFiscalDAO::ChaveVendedor(bool contrato)
{
    return contrato ? QStringLiteral("PK_CONTRATOVENDEDOR") : QStringLiteral("PK_PEDIDONOTAVENDEDOR");
}

QString TComissaoPorNotaFiscalDAO::ChaveDocumento(bool contrato)
{
    return contrato ? QStringLiteral("FK_CONTRATO") : QStringLiteral("FK_PEDIDONOTA");
}

QString TComissaoPorNotaFiscalDAO::TabelaParcela(bool contrato)
{
    return contrato ? QStringLiteral("CONTRATOVENDEDORPARC") : QStringLiteral("PEDIDONOTAVENDEDORPARC");
}

QString TComissaoPorNotaFiscalDAO::ChaveParcela(bool contrato)
{
    return contrato ? QStringLiteral("PK_CONTRATOVENDEDORPARC") : QStringLiteral("PK_PEDIDONOTAVENDEDORPARC");
}

QString TComissaoPorNotaFiscalDAO::VendedorDaParcela(bool contrato)
{
    return contrato ? QStringLiteral("FK_CONTRATOVENDEDOR") : QStringLiteral("FK_PEDIDONOTAVENDEDOR");
}

// Active sellers only (VENDEDOR '1' and SITUACAO 'A'), by name, with no parameters.
TSqlComando TComissaoPorNotaFiscalDAO::SQLVendedores()
{
    return {QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE (VENDEDOR = '1') AND (SITUACAO = 'A') "
                           "ORDER BY NOME "),
            {}};
}

// The same filter with the listed sellers left out; ExcluiChaves brings its own surrounding
// spaces, and the text before it ends in a space, so ORDER BY joins cleanly whether or not a
// filter is added.
TSqlComando TComissaoPorNotaFiscalDAO::SQLVendedoresDisponiveis(const QString& lista)
{
    return {QStringLiteral("SELECT PK_CLIFOR, NOME FROM ALLCLIFOR WHERE (VENDEDOR = '1') AND (SITUACAO = 'A') ") +
                ExcluiChaves(QStringLiteral("PK_CLIFOR"), lista) + QStringLiteral("ORDER BY NOME "),
            {}};
}

// The same set for a search, with the key column captioned "Código".
TSqlComando TComissaoPorNotaFiscalDAO::SQLPesquisaVendedores(const QString& lista)
{
    return {QStringLiteral("SELECT PK_CLIFOR AS \"Código\", NOME FROM ALLCLIFOR "
                           "WHERE (VENDEDOR = '1') AND (SITUACAO = 'A') ") +
                ExcluiChaves(QStringLiteral("PK_CLIFOR"), lista) + QStringLiteral(" ORDER BY NOME "),
            {}};
}

// Every seller row of the document, ordered by the seller's name, plus an AdicionadoPeloSistema
// column fixed at '0' on each loaded row.
TSqlComando TComissaoPorNotaFiscalDAO::SQLVendedoresSelecionados(qint64 documento, bool contrato)
{
    const QString sql =
        contrato ? QStringLiteral("SELECT cv.*, CAST('0' AS CHAR(1)) AS \"AdicionadoPeloSistema\" "
                                  "FROM CONTRATOVENDEDOR cv "
                                  "INNER JOIN CONTRATO c ON (c.PK_CONTRATO = cv.FK_CONTRATO) "
                                  "INNER JOIN ALLCLIFOR cf ON (cf.PK_CLIFOR = cv.FK_VENDEDOR) "
                                  "WHERE cv.FK_CONTRATO = :DOCUMENTO ORDER BY cf.NOME")
                 : QStringLiteral("SELECT pnv.*, CAST('0' AS CHAR(1)) AS \"AdicionadoPeloSistema\" "
                                  "FROM PEDIDONOTAVENDEDOR pnv "
                                  "INNER JOIN PEDIDONOTA pn ON (pn.PK_PEDIDONOTA = pnv.FK_PEDIDONOTA) "
                                  "INNER JOIN ALLCLIFOR cf ON (cf.PK_CLIFOR = pnv.FK_VENDEDOR) "
                                  "WHERE pnv.FK_PEDIDONOTA = :DOCUMENTO ORDER BY cf.NOME");
    return {sql, {{QStringLiteral("DOCUMENTO"), documento}}};
}

TSqlComando TComissaoPorNotaFiscalDAO::SQLVendedoresCliente(qint64 cliente)
{
    return {QStringLiteral("SELECT * FROM FATVENDEDORCLIENTE WHERE FK_CLIFOR = :CLIENTE ORDER BY PK_VENDEDORCLIENTE"),
            {{QStringLiteral("CLIENTE"), cliente}}};
}

// The document key column fills both the select list and the WHERE, and the seller key both the
// select list and the ORDER BY, so rows come in key order.
TSqlComando TComissaoPorNotaFiscalDAO::SQLVendedoresDocumento(qint64 documento, bool contrato)
{
    return {QStringLiteral("SELECT %1, FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO, "
                           "VALORFIXOCOMISSAO, %2, OBSERVACAO FROM %3 WHERE %1 = :DOCUMENTO ORDER BY %2")
                .arg(ChaveDocumento(contrato), ChaveVendedor(contrato), TabelaVendedor(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

// Marks are matched through the document's seller rows in a subquery and come ordered by the mark
// key.
TSqlComando TComissaoPorNotaFiscalDAO::SQLParcelasVendedores(qint64 documento, bool contrato)
{
    // The marks' own table stands alone in the FROM, so that they can be written back.
    return {QStringLiteral("SELECT p.* FROM %1 p WHERE p.%2 IN (SELECT v.%3 FROM %4 v WHERE v.%5 = :DOCUMENTO) "
                           "ORDER BY p.%6")
                .arg(TabelaParcela(contrato), VendedorDaParcela(contrato), ChaveVendedor(contrato),
                     TabelaVendedor(contrato), ChaveDocumento(contrato), ChaveParcela(contrato)),
            {{QStringLiteral("DOCUMENTO"), documento}}};
}

// Relationships of type 3 in force on the date: a null start or end leaves that side open and both
// bounds are inclusive; the related party's name comes from ALLCLIFOR.
TSqlComando TComissaoPorNotaFiscalDAO::SQLRelacionamentos(const QDate& data)
{
    return {QStringLiteral("SELECT vr.*, cf.NOME FROM ALLCLIFORRELACIONADOS vr "
                           "INNER JOIN ALLCLIFOR cf ON (cf.PK_CLIFOR = vr.FK_CLIFORRELACIONADOS) "
                           "WHERE vr.FK_TIPORELACIONAMENTO = 3 "
                           "AND (vr.DATAINICIO IS NULL OR vr.DATAINICIO <= :DATA) "
                           "AND (vr.DATATERMINO IS NULL OR vr.DATATERMINO >= :DATA) "
                           "ORDER BY vr.PK_CLIFORRELACIONADOS"),
            {{QStringLiteral("DATA"), data}}};
}
