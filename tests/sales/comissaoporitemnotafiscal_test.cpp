// The sellers' shares of single items: the cost-range percentage by the
// item's markup over the average cost (logged at every lookup), marking every
// item for every seller, copying one share's parameters and marks to the
// seller's other shares, and the store of shares and marks under their keys.
#include "comissaoporitemnotafiscaldao.h"
#include "comissaoporitemnotafiscalhandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QStrings as quoted text in failure messages.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace comissaoporitem_test {
namespace {

// The date of every lookup; the log rows record it as 2026-06-15.
const QDate kData(2026, 6, 15);

// Client 100 with sellers 10 ANA and 11 BRUNO. Note 1 has items 21 (P1,
// 100,00 less 10 %, cost 60), 22 (P2, 78,00, cost 60), 23 (P3, 78,01, cost
// 60), 24 (P4, 200,00, cost 60) and 25 (P5, 50,00, no cost). Ranges 0-30
// give 2 %, 30,01-60 give 3 %.
class ComissaoPorItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList comandos{
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (10, 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (11, 'BRUNO', '1', 'A')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (1, 100, 10)",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (2, 100, 11)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
            "INSERT INTO FAIXACOMISS (PK_FAIXACOMISS, MINIMO, MAXIMO, PERCCOMISSAO) VALUES (1, 0, 30, 2)",
            "INSERT INTO FAIXACOMISS (PK_FAIXACOMISS, MINIMO, MAXIMO, PERCCOMISSAO) VALUES (2, 30.01, 60, 3)",
            "ALTER SEQUENCE ITEMPEDIDONOTAVENDEDOR RESTART WITH 100",
            "ALTER SEQUENCE ITEMPEDIDONOTAVENDEDORPARC RESTART WITH 100",
        };
        // Item key minus 20 gives the product number (P1 to P5) and the cost row key 70 + n (71 to
        // 74). Item 25 gets no cost row.
        const struct {
            int Item;
            const char* Unitario;
            const char* Desconto;
            bool Custo;
        } itens[] = {{21, "100", "10", true}, {22, "78", "0", true}, {23, "78.01", "0", true},
                     {24, "200", "0", true}, {25, "50", "0", false}};
        for (const auto& item : itens) {
            const int n = item.Item - 20;
            comandos << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) "
                                       "VALUES ('P%1', 'PRODUTO %1', 'P')")
                            .arg(n)
                     << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                       "VLRUNITARIO, PERCDESCONTO) VALUES (%1, 1, 'P%2', %3, %4)")
                            .arg(item.Item)
                            .arg(n)
                            .arg(QString::fromLatin1(item.Unitario), QString::fromLatin1(item.Desconto));
            if (item.Custo)
                comandos << QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, "
                                           "TIPOTABELA, TIPO, DATA, CUSTOMEDIOUNIT) "
                                           "VALUES (%1, 1, 'P%2', 'PERM', 'CO', '2026-06-01', 60)")
                                .arg(70 + n)
                                .arg(n);
        }
        m_db.Execute(comandos);
        // Company 1 matches FK_EMPRESAS of the cost rows and the preferences key loaded below.
        RunTimeSession()->SetCompany(1);
        // Each test starts with the cost-range preference off.
        Preferencia(false);
    }

    // Updates every FATPREFERENCIA row, then reloads the company's commercial preferences with key
    // 1 so the in-memory values match the table.
    void Preferencia(bool faixaCusto)
    {
        kxsql::Exec(GetDefaultConnection(), QStringLiteral("UPDATE FATPREFERENCIA SET COMISSAOFAIXACUSTO = :VALOR"),
                    {{QStringLiteral("VALOR"), faixaCusto ? QStringLiteral("1") : QStringLiteral("0")}});
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        preferencias->LoadByPk(1);
    }

    // Each row becomes its trimmed field texts joined by '|', with null written as "null". Row
    // order is whatever the SQL gives.
    QStringList Linhas(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql)) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor).trimmed());
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    // Moves to the seller, then filters the shares and refreshes the available items for that
    // seller. A failed ASSERT here returns only from this helper, not from the test.
    static void VaiParaVendedor(TComissaoPorItemNotaFiscalHandle& handle, qint64 vendedor)
    {
        ASSERT_TRUE(handle.VendedoresSelecionados()->Locate(QStringLiteral("PK_CLIFOR"), vendedor));
        handle.FiltraVendedorAtual();
        handle.AtualizaItensDisponiveis();
    }

    static void VaiParaItem(TComissaoPorItemNotaFiscalHandle& handle, qint64 item)
    {
        ASSERT_TRUE(handle.ItensDisponiveis()->Locate(QStringLiteral("PK_ITEMPEDIDONOTA"), item));
    }

    // Saves inside a transaction committed at once, so the queries that follow see the rows.
    static void Grava(TComissaoPorItemNotaFiscalHandle& handle)
    {
        TKxTransacao tx(GetDefaultConnection());
        handle.Grava(1);
        tx.Commit();
    }

    // "seller|item" of every share stored for the note.
    QStringList Cotas()
    {
        return Linhas("SELECT FK_VENDEDOR, FK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTAVENDEDOR ORDER BY 1, 2");
    }

    TKxTestDatabase m_db;
};

// Markup is the item's net price over the average cost, minus 1, in percent. Item 21 nets 90.00,
// and 90 / 60 gives 50, which falls in 30.01-60 and pays 3 %. Item 22 gives 78 / 60 = 30.00, the
// first range's maximum, paying 2 %. Item 23 gives 30.0167, paying 3 %. Item 24 gives 233.33,
// outside every range, paying 0.
TEST_F(ComissaoPorItemTest, RangePercentageByMarkupOverTheAverageCostEachLookupLogged)
{
    const struct {
        int Item;
        const char* Percentual;
        const char* Custo;
        int LinhaCusto;
    } casos[] = {
        {21, "3", "60", 71},  // 100,00 less 10 % over 60,00: markup 50
        {22, "2", "60", 72},  // markup 30,00: the first range's maximum
        {23, "3", "60", 73},  // markup 30,02: the second range
        {24, "0", "60", 74},  // markup 233,33: no range
        {25, "0", "0", 0},    // no average cost: no markup, no range, no cost row
    };
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Item);
        VaiParaItem(handle, caso.Item);
        TKxDecimal esperado;
        TKxDecimal::TryParse(QString::fromLatin1(caso.Percentual), &esperado);
        EXPECT_EQ(handle.PercentualFaixaCusto(kData), esperado);
        // Exactly one log row per item after one lookup, holding the cost row key, the source
        // table, the average cost and the lookup date.
        EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_PRECOMEDIO, TABELAS, CAST(PRECOMEDIO AS NUMERIC(15,2)), DATA "
                                        "FROM LOGPRECOMEDIO WHERE FK_ITEM = %1")
                             .arg(caso.Item)),
                  (QStringList{QStringLiteral("%1|ItemPedidoNota|%2.00|2026-06-15")
                                   .arg(caso.LinhaCusto ? QString::number(caso.LinhaCusto) : QStringLiteral("null"))
                                   .arg(QString::fromLatin1(caso.Custo))}));
    }
}

TEST_F(ComissaoPorItemTest, RangeEndsAreInclusive)
{
    // A markup of exactly 30,01 (the second range's minimum) and of exactly 60.
    m_db.Execute({"UPDATE ITEMPEDIDONOTA SET VLRUNITARIO = 78.006 WHERE PK_ITEMPEDIDONOTA = 22",
                  "UPDATE ITEMPEDIDONOTA SET VLRUNITARIO = 96 WHERE PK_ITEMPEDIDONOTA = 23"});
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    VaiParaItem(handle, 22);
    EXPECT_EQ(handle.PercentualFaixaCusto(kData), TKxDecimal::FromInt(3));
    VaiParaItem(handle, 23);
    EXPECT_EQ(handle.PercentualFaixaCusto(kData), TKxDecimal::FromInt(3));
}

// With the preference on, AdicionaItem looks up the range (3 % for item 21) and logs it. With it
// off, the percentage stays null and nothing is logged.
TEST_F(ComissaoPorItemTest, NewShareTakesTheRangePercentageOnlyWithThePreferenceAndTheLogStaysOnCancel)
{
    for (bool faixa : {true, false}) {
        SCOPED_TRACE(faixa);
        Preferencia(faixa);
        // Clears the log so each pass counts only its own rows.
        kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM LOGPRECOMEDIO"));
        {
            TComissaoPorItemNotaFiscalHandle handle;
            handle.Abre(100, 1, kData, false);
            VaiParaVendedor(handle, 10);
            VaiParaItem(handle, 21);
            handle.AdicionaItem(kData);
            TKxField* percentual = handle.ItensSelecionados()->FieldByName(QStringLiteral("PERCCOMISSAO"));
            if (faixa)
                EXPECT_EQ(percentual->AsBCD(), TKxDecimal::FromInt(3));
            else
                EXPECT_TRUE(percentual->IsNull());
            // Cancelled: nothing stored.
        }
        // The handle goes out of scope without Grava, leaving no shares. The log row written at
        // lookup survives anyway.
        EXPECT_TRUE(Cotas().isEmpty());
        EXPECT_EQ(Linhas("SELECT COUNT(*) FROM LOGPRECOMEDIO"), (QStringList{faixa ? "1" : "0"}));
    }
}

// The marks are stored against the share's stored key, taken from the sequences SetUp restarted at
// 100.
TEST_F(ComissaoPorItemTest, NewShareMarksAreStoredUnderItsStoredKey)
{
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    VaiParaVendedor(handle, 11);
    VaiParaItem(handle, 22);
    handle.AdicionaItem(kData);
    TKxDataSet* cotas = handle.ItensSelecionados();
    cotas->Edit();
    cotas->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(QStringLiteral("2"));
    cotas->Post();
    handle.MarcaParcela(2);
    handle.MarcaParcela(4);
    Grava(handle);
    EXPECT_EQ(Linhas("SELECT v.FK_VENDEDOR, v.FK_ITEMPEDIDONOTA, v.ESCOPOCOMISSAO, p.PARCELA "
                     "FROM ITEMPEDIDONOTAVENDEDORPARC p JOIN ITEMPEDIDONOTAVENDEDOR v "
                     "ON v.PK_PEDIDONOTAVENDEDOR = p.FK_ITEMPEDIDONOTAVENDEDOR ORDER BY p.PARCELA"),
              (QStringList{"11|22|2|2", "11|22|2|4"}));
    // The working share took the stored key: storing again changes nothing.
    const QStringList antes = Linhas("SELECT * FROM ITEMPEDIDONOTAVENDEDORPARC ORDER BY 1");
    Grava(handle);
    EXPECT_EQ(Linhas("SELECT * FROM ITEMPEDIDONOTAVENDEDORPARC ORDER BY 1"), antes);
    EXPECT_EQ(Cotas(), (QStringList{"11|22"}));
}

// CopiaValores copies from the current share, here the last one, to every share of the seller.
// This replaces mark 9 on the first share with 2, 4 and 6.
TEST_F(ComissaoPorItemTest, CopyingValuesGivesEveryShareOfTheSellerTheSameParametersAndMarks)
{
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    VaiParaVendedor(handle, 10);
    for (int item : {21, 22, 23}) {
        VaiParaItem(handle, item);
        handle.AdicionaItem(kData);
        // Refreshing after each add takes the added item out of the available list before the next
        // Locate.
        handle.AtualizaItensDisponiveis();
    }
    TKxDataSet* cotas = handle.ItensSelecionados();
    ASSERT_EQ(cotas->RecordCount(), 3);
    cotas->First();
    handle.MarcaParcela(9);  // on the first share: replaced by the copy
    cotas->Last();
    cotas->Edit();
    cotas->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->SetValue(QStringLiteral("2"));
    cotas->FieldByName(QStringLiteral("PERCCOMISSAO"))->SetAsString(QStringLiteral("5"));
    cotas->FieldByName(QStringLiteral("VALORITEM"))->SetValue(QStringLiteral("1"));
    cotas->Post();
    for (int parcela : {2, 4, 6})
        handle.MarcaParcela(parcela);

    {
        // The sink answers the question with IDNO. CopiaValores then returns false and copies
        // nothing.
        TKxScriptedMessageSink caixas{IDNO};
        EXPECT_FALSE(handle.CopiaValores());
        EXPECT_EQ(caixas.Texts(), (QStringList{"Deseja informar estes mesmos parâmetros para todos os ítens ?"}));
    }
    {
        TKxScriptedMessageSink caixas{IDYES};
        EXPECT_TRUE(handle.CopiaValores());
    }
    Grava(handle);
    // LIST over the subquery ordered by PARCELA gives the marks as "2,4,6".
    EXPECT_EQ(Linhas("SELECT v.FK_ITEMPEDIDONOTA, v.ESCOPOCOMISSAO, CAST(v.PERCCOMISSAO AS NUMERIC(15,2)), "
                     "v.VALORITEM, LIST(p.PARCELA, ',') FROM ITEMPEDIDONOTAVENDEDOR v "
                     "LEFT JOIN (SELECT * FROM ITEMPEDIDONOTAVENDEDORPARC ORDER BY PARCELA) p "
                     "ON p.FK_ITEMPEDIDONOTAVENDEDOR = v.PK_PEDIDONOTAVENDEDOR "
                     "GROUP BY 1, 2, 3, 4 ORDER BY 1"),
              (QStringList{"21|2|5.00|1|2,4,6", "22|2|5.00|1|2,4,6", "23|2|5.00|1|2,4,6"}));
}

// With a single share there is nothing to copy to: no question is shown and the result is false.
TEST_F(ComissaoPorItemTest, CopyingValuesWithOneShareAsksNothing)
{
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    VaiParaVendedor(handle, 10);
    VaiParaItem(handle, 21);
    handle.AdicionaItem(kData);
    TKxScriptedMessageSink caixas{IDYES};
    EXPECT_FALSE(handle.CopiaValores());
    EXPECT_EQ(caixas.Count(), 0);
}

// With automatiza true, every seller (10, 11) gets a share of every item (21-25), 10 rows in all.
// With false, none are made.
TEST_F(ComissaoPorItemTest, MarkingAllGivesEverySellerEveryItemWhenTheSettingAsks)
{
    for (bool automatiza : {false, true}) {
        SCOPED_TRACE(automatiza);
        TComissaoPorItemNotaFiscalHandle handle;
        handle.Abre(100, 1, kData, false);
        handle.MostraItens(kData, automatiza);
        Grava(handle);
        if (!automatiza) {
            EXPECT_TRUE(Cotas().isEmpty());
            continue;
        }
        QStringList esperadas;
        for (int vendedor : {10, 11})
            for (int item = 21; item <= 25; ++item)
                esperadas << QStringLiteral("%1|%2").arg(vendedor).arg(item);
        EXPECT_EQ(Cotas(), esperadas);
        // The first seller's shares are shown, and he lacks no item.
        EXPECT_EQ(handle.VendedorAtual(), 10);
        EXPECT_EQ(handle.ItensSelecionados()->RecordCount(), 5);
        EXPECT_TRUE(handle.ItensDisponiveis()->IsEmpty());
    }
}

// Share 50 has three stored marks and share 51 has none. Removing share 50 and saving deletes it
// together with all its marks.
TEST_F(ComissaoPorItemTest, RemovingAShareDeletesItWithAllItsStoredMarks)
{
    m_db.Execute({"INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR, "
                  "ESCOPOCOMISSAO, VALORITEM) VALUES (50, 21, 10, '2', '0')",
                  "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR, "
                  "ESCOPOCOMISSAO, VALORITEM) VALUES (51, 22, 10, '0', '0')",
                  "INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                  "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (60, 50, 1)",
                  "INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                  "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (61, 50, 2)",
                  "INSERT INTO ITEMPEDIDONOTAVENDEDORPARC (PK_ITEMPEDIDONOTAVENDEDORPARC, "
                  "FK_ITEMPEDIDONOTAVENDEDOR, PARCELA) VALUES (62, 50, 3)"});
    TComissaoPorItemNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    // Stored shares win over the client's proposal: only ANA, confirmed.
    EXPECT_EQ(handle.ListaVendedoresSelecionados(), QStringLiteral("10,"));
    VaiParaVendedor(handle, 10);
    ASSERT_TRUE(handle.ItensSelecionados()->Locate(QStringLiteral("PK_PEDIDONOTAVENDEDOR"), 50));
    EXPECT_EQ(handle.ParcelasMarcadas(), (QSet<int>{1, 2, 3}));
    handle.RemoveItem();
    Grava(handle);
    EXPECT_EQ(Linhas("SELECT PK_PEDIDONOTAVENDEDOR FROM ITEMPEDIDONOTAVENDEDOR"), (QStringList{"51"}));
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ITEMPEDIDONOTAVENDEDORPARC"), (QStringList{"0"}));
}

// With the last argument true, the statements read the contract tables and use the contract item
// keys.
TEST(ComissaoPorItemDAOTest, ContractStatementsAndTheBoundMarkup)
{
    // The key list "3,4," loses its trailing comma inside NOT IN.
    const QString itens = TComissaoPorItemNotaFiscalDAO::SQLItensDisponiveis(7, QStringLiteral("3,4,"), true).Sql;
    EXPECT_TRUE(itens.contains(QLatin1String("FROM CONTRATOITEM ci WHERE ci.FK_CONTRATO = :DOCUMENTO AND "
                                             "ci.SITUACAO = 'A'")));
    EXPECT_TRUE(itens.contains(QLatin1String("ci.PK_CONTRATOITEM NOT IN (3,4)")));
    EXPECT_TRUE(TComissaoPorItemNotaFiscalDAO::SQLParcelasItens(7, true)
                    .Sql.contains(QLatin1String("FROM CONTRATOITEMVENDEDORPARC p WHERE p.FK_CONTRATOITEMVENDEDOR IN")));
    EXPECT_TRUE(TComissaoPorItemNotaFiscalDAO::SQLItensVendedorDocumento(7, true)
                    .Sql.contains(QLatin1String("iv.PK_CONTRATOITEMVENDEDOR, iv.OBSERVACAO, iv.VALORITEM FROM "
                                                "CONTRATOITEMVENDEDOR iv")));
    // The markup travels as a bound value, never pasted into the text.
    const TSqlComando faixa = TComissaoPorItemNotaFiscalDAO::SQLFaixaComissao(TKxDecimal(5000, 2));
    EXPECT_FALSE(faixa.Sql.contains(QLatin1String("50")));
    EXPECT_EQ(faixa.Params.value(QStringLiteral("MARKUP")).value<TKxDecimal>(), TKxDecimal(5000, 2));
}

} // namespace
} // namespace comissaoporitem_test
