/*
 * Shared setup for the reservation tests. CadastrosReserva returns the statements for places,
 * products, the kit tree, operations, the order and preferences, plus one entry movement per
 * opening balance. Before each test, ReservasTest runs them, reloads the company preferences,
 * names the user and installs purchasing's services. TPedidoAberto loads sales order 1 and
 * positions its items dataset on a requested item, which is what the reservation handle receives.
 * Any FATPREFERENCIA change must be followed by a reload, which Preferencias does, and TearDown
 * drops a collected requisition so none carries into the next test.
 */
#pragma once

// Place 1 "DEPOSITO" of company 1 with 5 of P1, PN and PV in stock, 10 of A
// and 10 of B; P1 may not go negative, PN may, PV says nothing; SRV is a
// service; KIT (CX) is made of A (2 per kit, kept in KG) and B (1 per kit,
// in MT). Operation 1 leaves place 1; operation 2 has no place lines. Sales
// order 1 ("700", client 100 "CLIENTE") gets its items from the tests.
// Normal reservations, no requisitions for short items, requisitions with
// purpose 1 and cost centre 10; purchasing's services installed.
#include "reservaprodutohandle.h"

#include "compras.h"
#include "cooperador.h"
#include "empresa.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Googletest printers, so that failing comparisons of QString and TKxDecimal show readable text.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace reservas {

inline TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Only EKxError is caught and turned into its message; a run with no exception gives the marker
// text, so a test states either outcome as one expected string. Any other exception type passes
// through.
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

inline QStringList CadastrosReserva()
{
    QStringList sql{
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
        "VALUES ('P1', 'PARAFUSO SEXTAVADO', 'PARAFUSO', 'UN', '0')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
        "VALUES ('PN', 'PORCA', 'PORCA', 'UN', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
        "VALUES ('PV', 'ARRUELA', 'ARRUELA', 'UN', '')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, PRODUTOSERVICO, "
        "QUANTIDADENEGAT) VALUES ('SRV', 'MONTAGEM', 'MONTAGEM', 'UN', 'S', '0')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, QUANTIDADENEGAT) "
        "VALUES ('KIT', 'KIT MONTADO', 'KIT', 'CX', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
        "VALUES ('A', 'CHAPA DE ACO', 'CHAPA', 'KG')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
        "VALUES ('B', 'FIO DE COBRE', 'FIO', 'MT')",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (1, 'KIT', 'A', 1, 2)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (2, 'KIT', 'B', 2, 1)",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (2, 'SEM ESTOQUE', 1)",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (11, 1, 1, 'S', 'N')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (1, '700', 100, 1, '2')",
        "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (1)",
        "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (1, 1)",
        "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, DESCRICAO, FK_EMPRESAS) VALUES (10, 'COMERCIAL', 1)",
        "UPDATE FATPREFERENCIA SET RESERVAPRODUTO = '2', GERARMITEMSEMSALDO = '0', GERARMPORQTDE = '0', "
        "GERARMTODAARVORE = '0', FK_FINALIDADERM = 1, FK_CENTROCUSTORM = 10",
    };
    // Each pair becomes one entry movement at place 1, keyed 1 to 5 in this order and dated
    // 2026-01-02; KIT and SRV get no stock.
    const char* saldos[][2] = {{"P1", "5"}, {"PN", "5"}, {"PV", "5"}, {"A", "10"}, {"B", "10"}};
    int chave = 1;
    for (const auto& saldo : saldos)
        sql << QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                              "QUANTENTRADA, TIPOLANCAMENTO) VALUES (%1, 1, '%2', '2026-01-02 08:00:00', %3, 'E')")
                   .arg(chave++)
                   .arg(QLatin1String(saldo[0]), QLatin1String(saldo[1]));
    return sql;
}

// The session company's preferences read again after a change.
inline void RecarregaPreferencias()
{
    // The preferences loaded are those of the company the session holds after SetCompany(1).
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
}

// Adds an item to order 1 with unit UN, description "ITEM <product>" and the product key as short
// description. The operation is 1 by default and 2 for the one without place lines. The quantity
// goes into the text unquoted, so it must be a numeric literal such as "8" or "0.5".
inline void AdicionaItem(TKxTestDatabase& db, qint64 item, const char* produto, const char* quantidade,
                         int operacao = 1)
{
    db.Execute({QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, "
                               "FK_OPERFISICA, FK_UNIDADEFISICA, DESCRICAO, DESCRICAORED) "
                               "VALUES (%1, 1, '%2', %3, %4, 'UN', 'ITEM %2', '%2')")
                    .arg(item)
                    .arg(QLatin1String(produto), QLatin1String(quantidade))
                    .arg(operacao)});
}

// Sales order 1 as the order handles hold it, standing on one of its items.
class TPedidoAberto {
public:
    TPedidoAberto() { m_pedido.LoadByPk(1); }

    // Returns the items dataset itself, with its current row moved to the requested key; the
    // handle works on that current row. A missing item is recorded as a test failure, but the
    // pointer is still returned, and it is null when the cast fails.
    TItemPedidoSaida* Item(qint64 chave)
    {
        auto* itens = qobject_cast<TItemPedidoSaida*>(m_pedido.GetItems());
        EXPECT_NE(itens, nullptr);
        if (!itens || !itens->LocatePK(chave))
            ADD_FAILURE() << "item " << chave << " not loaded";
        return itens;
    }

    TPedidoSaida& Pedido() { return m_pedido; }

private:
    TPedidoSaida m_pedido;
};

class ReservasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute(CadastrosReserva());
        RecarregaPreferencias();
        // The user's name and login. Requisitions made at once are signed with the name VENDEDOR
        // and the collected one with the login VEND, as the tree-mode cases expect.
        RunTimeSession()->GetERPInfo()->NomeCooperador = QStringLiteral("VENDEDOR");
        RunTimeSession()->GetSession()->GetCooperador()->SetLogin(QStringLiteral("VEND"));
        InstalaCompras();
    }

    // The handle keeps the collected requisition across calls, so dropping it here keeps it out of
    // the next test.
    void TearDown() override { TReservaProdutoHandle::DescartaRMGerada(); }

    // The text is appended to the UPDATE as given, for example "GERARMITEMSEMSALDO = '1'", and
    // applies to every FATPREFERENCIA row.
    void Preferencias(const QString& atribuicoes)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET ") + atribuicoes});
        RecarregaPreferencias();
    }

    QVector<kxsql::TRow> Linhas(const QString& sql, const QVariantMap& params = {})
    {
        return kxsql::Select(m_db.Connection(), sql, params);
    }

    qint64 Valor(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> linhas = Linhas(sql, params);
        // Returns -1 when there is no row or the first column is null, so a count of 0 stays
        // distinct from no answer.
        return linhas.isEmpty() || linhas[0][0].isNull() ? -1 : linhas[0][0].toLongLong();
    }

    // Fields are trimmed and joined by a space, and rows by " | ", for example "A 6.000000
    // 0.000000 | B 3.000000 0.000000". No rows give an empty string.
    QString Texto(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> linhas = Linhas(sql, params);
        QStringList partes;
        for (const kxsql::TRow& linha : linhas) {
            QStringList campos;
            for (const QVariant& campo : linha)
                campos << kxsql::Text(campo).trimmed();
            partes << campos.join(QLatin1Char(' '));
        }
        return partes.join(QStringLiteral(" | "));
    }

    // "product quantity-reserved consumed" of every reservation row, by product.
    QString Reservas()
    {
        return Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(QTDRESERVA AS VARCHAR(30)), "
                                    "CAST(QTDBAIXADO AS VARCHAR(30)) FROM PRODUTORESERVAITEM ORDER BY FK_PRODUTO"));
    }

    // The database-kept totals agree with the rows' open quantities.
    void ConfereTotais()
    {
        // For each product, the non-zero total in PRODUTORESERVA must equal the sum over its rows
        // of reserved minus consumed, each row counted as at least 0. A row with 8 reserved and 8
        // consumed adds 0, so that product must have no non-zero total. Both sides are cast to the
        // same six-decimal text so that they compare as strings.
        EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA "
                                       "WHERE QTDRESERVA <> 0 ORDER BY FK_PRODUTO")),
                  Texto(QStringLiteral("SELECT FK_PRODUTO, CAST(CAST(SUM(MAXVALUE(0, QTDRESERVA - QTDBAIXADO)) "
                                       "AS NUMERIC(18,6)) AS VARCHAR(30)) FROM PRODUTORESERVAITEM GROUP BY FK_PRODUTO "
                                       "HAVING SUM(MAXVALUE(0, QTDRESERVA - QTDBAIXADO)) <> 0 ORDER BY FK_PRODUTO")));
    }

    // Runs the action in a transaction of its own, committed when it ends.
    static void EmTransacao(const std::function<void()>& acao)
    {
        // Commit is reached only when the action returns; a throw leaves the transaction
        // uncommitted and passes out to the caller.
        TKxTransacao transacao;
        acao();
        transacao.Commit();
    }

    TKxTestDatabase m_db;
};

} // namespace reservas
