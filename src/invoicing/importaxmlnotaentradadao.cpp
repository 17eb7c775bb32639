/*
 * Database look-ups and one insert used while importing a supplier's NF-e XML into an incoming
 * note. Each method runs a single statement on the default connection and turns "no row" into an
 * empty value: an empty string, 0, an empty pair or an empty optional. Access keys are trimmed and
 * upper-cased before binding, and product codes before case-insensitive matches, so the import's
 * checks agree with the key that RegistraChave stores.
 */
#include "importaxmlnotaentradadao.h"

#include "atendimentopedidocompraxml.h"

#include "kxconnection.h"
#include "kxsql.h"

qint64 TImportaXMLNotaEntradaDao::GetCliForPorCPF(const QString& documento)
{
    // Passes the document to the purchase-order XML service unchanged, so its rules for masked and
    // unmasked documents apply here.
    return TAtendimentoPedidoCompraXml::CliForPorDocumento(documento);
}

QString TImportaXMLNotaEntradaDao::NotaComChave(int empresa, const QString& chave)
{
    // A blank key never matches a note, so no query is run for it.
    if (chave.trimmed().isEmpty())
        return QString();
    // Both sides are compared upper-cased, so a key stored in lower case still counts. Notes whose
    // status is 5 are left out; a missing status is read as 0 and counts.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 P.NUMERO FROM NOTAENTRADA E "
                       "INNER JOIN NOTA N ON (N.PK_PEDIDONOTA = E.PK_PEDIDONOTA) "
                       "INNER JOIN PEDIDONOTA P ON (P.PK_PEDIDONOTA = E.PK_PEDIDONOTA) "
                       "WHERE P.FK_EMPRESA = :EMPRESA AND UPPER(N.ID_NFE) = :CHAVE "
                       "AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) <> 5"),
        {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CHAVE"), chave.trimmed().toUpper()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

void TImportaXMLNotaEntradaDao::RegistraChave(int empresa, const QString& chave, qint64 nota)
{
    // The key is stored trimmed and upper-cased, the same form NotaDaChaveRegistrada binds when it
    // looks the key up again.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO NOTAENTRADACHAVENFE (FK_EMPRESA, ID_NFE, FK_PEDIDONOTA) VALUES (:E, :C, :N)"),
                {{QStringLiteral("E"), empresa}, {QStringLiteral("C"), chave.trimmed().toUpper()}, {QStringLiteral("N"), nota}});
}

QString TImportaXMLNotaEntradaDao::NotaDaChaveRegistrada(int empresa, const QString& chave)
{
    // The match is exact on the stored upper-cased key, which is the form RegistraChave wrote.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT P.NUMERO FROM NOTAENTRADACHAVENFE K "
                       "INNER JOIN PEDIDONOTA P ON (P.PK_PEDIDONOTA = K.FK_PEDIDONOTA) "
                       "WHERE K.FK_EMPRESA = :E AND K.ID_NFE = :C"),
        {{QStringLiteral("E"), empresa}, {QStringLiteral("C"), chave.trimmed().toUpper()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

QString TImportaXMLNotaEntradaDao::ProdutoDoFornecedor(qint64 fornecedor, const QString& codigo)
{
    // Several relations may carry the same supplier code. Ordering by the relation's key makes the
    // oldest one win every time.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 FK_PRODUTO FROM FATFORNECEDORPRODUTO WHERE FK_CLIFOR = :F "
                       "AND UPPER(CODPRODFORNECEDOR) = :C ORDER BY PK_FORNECEDORPRODUTO"),
        {{QStringLiteral("F"), fornecedor}, {QStringLiteral("C"), codigo.trimmed().toUpper()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

bool TImportaXMLNotaEntradaDao::ProdutoExiste(const QString& produto)
{
    // The match is exact on the trimmed code with no case folding, so "abc" does not find the
    // product "ABC".
    return !kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT 1 FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                          {{QStringLiteral("P"), produto.trimmed()}})
                .isEmpty();
}

QString TImportaXMLNotaEntradaDao::ProdutoPorDescricao(const QString& descricao)
{
    QString texto = descricao;
    // The double quotes are replaced before the blank check, so a description made only of quotes
    // still runs the query.
    texto.replace(QLatin1Char('"'), QLatin1String("``"));
    if (texto.trimmed().isEmpty())
        return QString();
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_PRODUTO FROM FATPRODUTO WHERE DESCRICAORED = :D OR DESCRICAO = :D "
                       "ORDER BY PK_PRODUTO"),
        {{QStringLiteral("D"), texto}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

qint64 TImportaXMLNotaEntradaDao::ItemPedidoDoProduto(qint64 pedido, const QString& produto)
{
    // When the order holds the product more than once, the lowest item number is chosen, and the
    // item key breaks a tie.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :P "
                       "AND UPPER(FK_PRODUTO) = :PR ORDER BY NUMEROITEM, PK_ITEMPEDIDONOTA"),
        {{QStringLiteral("P"), pedido}, {QStringLiteral("PR"), produto.trimmed().toUpper()}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

std::optional<TKxDecimal> TImportaXMLNotaEntradaDao::UnitarioEstado(qint64 itemPedido, const QString& uf)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 VLRUNITARIO FROM ITEMUNITARIOESTADO WHERE FK_ITEMPEDIDONOTA = :I "
                       "AND UPPER(FK_UF) = :U ORDER BY PK_UNITARIOESTADO"),
        {{QStringLiteral("I"), itemPedido}, {QStringLiteral("U"), uf.trimmed().toUpper()}});
    // A row whose price is NULL is treated the same as no row, so the caller cannot tell the two
    // apart.
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return std::nullopt;
    return linhas[0][0].value<TKxDecimal>();
}

std::pair<QString, QString> TImportaXMLNotaEntradaDao::BanhoECamada(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 FK_BANHO, CAMADA FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto.trimmed()}});
    // With no such product the result is a pair of empty texts.
    if (linhas.isEmpty())
        return {};
    return {kxsql::Text(linhas[0][0]).trimmed(), kxsql::Text(linhas[0][1]).trimmed()};
}

qint64 TImportaXMLNotaEntradaDao::MunicipioPorIbge(const QString& codigo)
{
    // A blank code returns 0 without reaching the database.
    if (codigo.trimmed().isEmpty())
        return 0;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = :C ORDER BY PK_MUNICIPIO"),
        {{QStringLiteral("C"), codigo.trimmed()}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}
