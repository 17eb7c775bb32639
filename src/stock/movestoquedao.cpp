/*
 * Holds the SQL of stock movements: reading a product's direct components, deleting a note's
 * movements with the rows that hang from them, building the lookups for inactive places and
 * equivalent products, and posting the average cost through SP_PRECOMEDIO and SP_PRECOMEDIORECALC.
 * Every statement goes through the default connection. A document's cost rows go through the
 * single-row call when there is one, or through EXECUTE BLOCK texts that repeat the same call per
 * row with the same argument order.
 */
#include "movestoquedao.h"

#include "empresa.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

#include <iterator>

namespace {

TKxConnection* Conexao()
{
    return GetDefaultConnection();
}

// A zero key becomes SQL NULL: clifor 0 reaches the procedure as NULL, any other value as the
// number.
QVariant ChaveOuNulo(qint64 chave)
{
    return chave == 0 ? QVariant() : QVariant(chave);
}

} // namespace

std::unique_ptr<TKxDataSet> TMovEstoqueDAO::ArvoreProduto(const QString& produto)
{
    // Inner joins on both sides drop a tree row whose parent or component has no FATPRODUTO row;
    // A.ORDEM sets the order and the row key breaks ties.
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT A.FK_PRODUTOFILHO, A.QUANTIDADE, P.FK_UNIDADEESTOQUE, F.PRODATIVO, "
        "COALESCE(A.FK_OPERFISICA, 0) AS FK_OPERFISICA, F.FK_UNIDADEESTOQUE AS FK_UNIDADEESTOQUEFILHO "
        "FROM FATARVOREPROD A "
        "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = A.FK_PRODUTO) "
        "INNER JOIN FATPRODUTO F ON (F.PK_PRODUTO = A.FK_PRODUTOFILHO) "
        "WHERE A.FK_PRODUTO = :PRODUTO "
        "ORDER BY A.ORDEM, A.PK_ARVOREPRODUTO")));
    query->SetParamByName(QStringLiteral("PRODUTO"), produto);
    query->Open();
    return query;
}

bool TMovEstoqueDAO::ExcluiMovimentos(const QString& tabelaNota, qint64 nota)
{
    // tabelaNota is one of the two fixed names of this file, never outside input.
    const QVector<kxsql::TRow> linhas = kxsql::Select(Conexao(),
        QStringLiteral("SELECT DISTINCT L.FK_MOVESTOQUE FROM ITEMNOTAMOVESTOQUELINK L "
                       "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA) "
                       "INNER JOIN %1 N ON (N.PK_PEDIDONOTA = I.FK_PEDIDONOTA) "
                       "WHERE N.PK_PEDIDONOTA = :NOTA").arg(tabelaNota),
        {{QStringLiteral("NOTA"), nota}});
    // DISTINCT gives each linked movement key once; the result stays false when the note has no
    // links or none of its movements was still there to delete.
    bool excluiu = false;
    for (const kxsql::TRow& linha : linhas) {
        const QVariantMap chave{{QStringLiteral("MOV"), linha[0]}};
        // Rows that point at the movement go before the movement itself: its average-cost rows
        // first, then its links.
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE = :MOV"), chave);
        // A link left behind would point at a movement that no longer exists.
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM ITEMNOTAMOVESTOQUELINK WHERE FK_MOVESTOQUE = :MOV"), chave);
        // Only the movement's own delete decides the result; the cost and link deletes may find
        // nothing.
        if (kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = :MOV"), chave) > 0)
            excluiu = true;
    }
    return excluiu;
}

bool TMovEstoqueDAO::ExcluiMovimentosNotaEntrada(qint64 nota)
{
    return ExcluiMovimentos(QStringLiteral("NOTAENTRADA"), nota);
}

bool TMovEstoqueDAO::ExcluiMovimentosNotaSaida(qint64 nota)
{
    // The lot-movement delete runs even when no stock movement was found, and its count does not
    // change the result.
    const bool excluiu = ExcluiMovimentos(QStringLiteral("NOTASAIDA"), nota);
    kxsql::Exec(Conexao(),
        QStringLiteral("DELETE FROM FATMOVCTRLLOTE WHERE ID = :NOTA AND DOCUMENTO IN ('NS', 'PV')"),
        {{QStringLiteral("NOTA"), nota}});
    return excluiu;
}

TSqlComando TMovEstoqueDAO::SQLLocaisInativosProduto(const QString& produto)
{
    TSqlComando comando;
    // Only places that still exist in FATLOCALESTOQUE and whose product link has ATIVO '0' come
    // back; the caller runs the command.
    comando.Sql = QStringLiteral("SELECT L.FK_LOCALESTOQUE FROM FATPRODLOCALEST L "
                         "INNER JOIN FATLOCALESTOQUE E ON (E.PK_LOCALESTOQUE = L.FK_LOCALESTOQUE) "
                         "WHERE L.ATIVO = '0' AND L.FK_PRODUTO = :PRODUTO");
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

TSqlComando TMovEstoqueDAO::SQLProdutosEquivalentes(const QString& produto)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT FK_PRODUTOEQUIVALENTE AS CODEQUIVALENTE FROM PRODUTOLINKEQUIVALENTE "
                         "WHERE FK_PRODUTO = :PRODUTO");
    comando.Params.insert(QStringLiteral("PRODUTO"), produto);
    return comando;
}

QString TMovEstoqueDAO::TipoTabela()
{
    // A missing session, company or preferences object, or preferences closed or empty, all end in
    // the default.
    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao ? sessao->GetEmpresa() : nullptr;
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    // The value is trimmed, so one made only of spaces counts as not set.
    const QString metodo = pref && pref->Active() && !pref->IsEmpty()
        ? pref->GetFieldAsString(TPrefComercial::MetodoEstoque).trimmed()
        : QString();
    // Only "PERM" rows are ever read back: a posting under an empty table would be lost.
    return metodo.isEmpty() ? QStringLiteral("PERM") : metodo;
}

void TMovEstoqueDAO::ExecutaPrecoMedio(qint64 empresa, qint64 clifor, const QDate& data, qint64 documento,
                                       qint64 segundaChave, const QString& produto, const QString& tipo,
                                       const TKxDecimal& quantidade, const TKxDecimal& valorUnitario,
                                       qint64 movEstoque)
{
    // Run once per movement of every note: the statement is kept by the
    // driver and bound by position, with no names to resolve per call.
    static const QString sql =
        QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO(?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");
    // Bound in this order to the eleven markers; the tenth procedure argument is the literal NULL,
    // so the unit value is the eleventh argument and movEstoque the twelfth.
    const QVariant valores[] = {
        TipoTabela(), data, empresa, ChaveOuNulo(clifor), documento, segundaChave, produto, tipo,
        QVariant::fromValue(quantidade), QVariant::fromValue(valorUnitario.Rescaled(4)), movEstoque,
    };
    TKxConnection* conexao = Conexao();
    conexao->RunInTransaction([&](TFbTransaction& transaction) {
        TFbDatabase& database = conexao->Database();
        // The prepared statement for this text is taken from the database and handed back after it
        // runs; if Execute throws it is not handed back and the unique_ptr deletes it.
        std::unique_ptr<TFbStatement> statement = database.TakeStatement(sql, transaction);
        for (int i = 0; i < int(std::size(valores)); ++i)
            statement->SetParam(i, valores[i]);
        statement->Execute();
        database.KeepStatement(std::move(statement));
    });
}

namespace {

// Rows sent to one statement: a note's lines at once, with few texts for the
// driver to keep prepared (one per count up to this).
constexpr int LinhasPorBloco = 16;

// The block that posts `linhas` rows in turn: the document's values first,
// then each row's, bound by position.
QString BlocoPrecoMedio(int linhas)
{
    // The five document values come first, declared once and shared by every call in the block.
    QString parametros = QStringLiteral("T VARCHAR(4) = ?, E INTEGER = ?, C INTEGER = ?, N INTEGER = ?, O INTEGER = ?");
    QString corpo;
    for (int i = 0; i < linhas; ++i) {
        const QString n = QString::number(i);
        // Each row adds six parameters suffixed with its index; for 2 rows that is 5 + 12 = 17
        // markers, and the SetParam calls must follow this order.
        parametros += QStringLiteral(", D%1 DATE = ?, P%1 VARCHAR(30) = ?, K%1 VARCHAR(2) = ?, Q%1 NUMERIC(18,6) = ?, "
                                     "U%1 NUMERIC(18,4) = ?, M%1 INTEGER = ?").arg(n);
        // The arguments keep the single-row call's order: table, date, company, clifor, note,
        // second key, product, kind, quantity, NULL, unit value, movement.
        corpo += QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO(:T, :D%1, :E, :C, :N, :O, :P%1, :K%1, :Q%1, NULL, "
                                ":U%1, :M%1); ").arg(n);
    }
    return QStringLiteral("EXECUTE BLOCK (") + parametros + QStringLiteral(") AS BEGIN ") + corpo +
           QStringLiteral("END");
}

} // namespace

void TMovEstoqueDAO::ExecutaPrecoMedio(qint64 empresa, qint64 clifor, qint64 documento, qint64 segundaChave,
                                       const QVector<TLinhaPrecoMedio>& linhas)
{
    // An empty list opens no transaction.
    if (linhas.isEmpty())
        return;
    // A single row goes through the plain procedure call instead of a block.
    if (linhas.size() == 1) {
        const TLinhaPrecoMedio& linha = linhas.first();
        ExecutaPrecoMedio(empresa, clifor, linha.Data, documento, segundaChave, linha.Produto, linha.Tipo,
                          linha.Quantidade, linha.ValorUnitario, linha.MovEstoque);
        return;
    }
    // The shared values in the block's declared order T, E, C, N, O; the table is read once for
    // the whole document.
    const QVariant documentoValores[] = {TipoTabela(), empresa, ChaveOuNulo(clifor), documento, segundaChave};
    TKxConnection* conexao = Conexao();
    conexao->RunInTransaction([&](TFbTransaction& transaction) {
        TFbDatabase& database = conexao->Database();
        // The texts of every block size, built once for the program's life:
        // they depend on the count alone.
        static const QVector<QString> blocos = [] {
            // Index 0 stays empty; every block holds at least one row, so that entry is never
            // taken.
            QVector<QString> textos(LinhasPorBloco + 1);
            for (int n = 1; n <= LinhasPorBloco; ++n)
                textos[n] = BlocoPrecoMedio(n);
            return textos;
        }();
        // Example: 40 rows make blocks of 16, 16 and 8, using the texts at indexes 16 and 8, all
        // inside the one transaction.
        for (int inicio = 0; inicio < linhas.size(); inicio += LinhasPorBloco) {
            const int quantas = qMin(LinhasPorBloco, int(linhas.size()) - inicio);
            std::unique_ptr<TFbStatement> statement = database.TakeStatement(blocos[quantas], transaction);
            int parametro = 0;
            for (const QVariant& valor : documentoValores)
                statement->SetParam(parametro++, valor);
            // Each row's values follow the document's, six per row in the order D, P, K, Q, U, M.
            for (int i = inicio; i < inicio + quantas; ++i) {
                const TLinhaPrecoMedio& linha = linhas[i];
                statement->SetParam(parametro++, linha.Data);
                statement->SetParam(parametro++, linha.Produto);
                statement->SetParam(parametro++, linha.Tipo);
                statement->SetParam(parametro++, QVariant::fromValue(linha.Quantidade));
                statement->SetParam(parametro++, QVariant::fromValue(linha.ValorUnitario.Rescaled(4)));
                statement->SetParam(parametro++, linha.MovEstoque);
            }
            statement->Execute();
            database.KeepStatement(std::move(statement));
        }
    });
}

void TMovEstoqueDAO::ExecutaPrecoMedioRecalc(qint64 empresa, qint64 documento, const QString& produto,
                                             const TKxDecimal& quantidade)
{
    // The first argument is passed as the literal 0; the table comes from TipoTabela, as it does
    // for the postings.
    kxsql::Exec(Conexao(),
        QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIORECALC(0, :TIPOTABELA, :EMPRESA, :NOTA, :PRODUTO, :QTDE)"),
        {{QStringLiteral("TIPOTABELA"), TipoTabela()},
         {QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("NOTA"), documento},
         {QStringLiteral("PRODUTO"), produto},
         {QStringLiteral("QTDE"), QVariant::fromValue(quantidade)}});
}
