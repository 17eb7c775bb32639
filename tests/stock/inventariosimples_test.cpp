// Simple inventories: processed only by a superior of the user who launched
// them, each product adjusted to its count in one transaction, and imported
// from a sheet whole or not at all.
#include "contagemestoque.h"
#include "contagemestoqueitem.h"
#include "contagemestoquesimpleshandle.h"

#include "empresa.h"
#include "erpinfo.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest show a QString in a failed expectation as quoted text rather than raw bytes; gtest
// finds this overload next to the type.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Reads a decimal from text for arguments and expected values; the result of TryParse is ignored,
// so a literal that fails to parse leaves whatever a default TKxDecimal holds.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Users 10 (launcher) and 20 (his superior); place 1 of type 3 and place 2
// of type 0 in company 1, place 9 of company 2. P1 holds 10 at 1 and at 2, at
// cost 2.
class InventarioSimplesTest : public ::testing::Test {
protected:
    // Inserts the second company, both users with 20 set over 10, the three places and both
    // products, then gives P1 its opening stock.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial', 1, 1, 'SP')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (20, 'BIA', 'BIA', '0')",
            "INSERT INTO WFCOOPERADORSUB (PK_COOPERADORSUB, FK_COOPERADOR, FK_COOPERADORSUB) VALUES (1, 20, 10)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (1, 'PDR', 1, '3')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (2, 'DEP', 1, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (9, 'FIL', 2, '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'P1', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'P2', 'UN')",
        });
        // The stock code the tests call runs under company 1 with its commercial preferences
        // loaded.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // One transaction for both places: each gets an entry of 10 units of P1 at unit value 2,
        // keyed 9000 plus the place, and the average-cost posting of type CO for that same key. P1
        // thus starts at 10 at places 1 and 2, the balances the counts are compared against.
        TKxTransacao transacao;
        for (int local : {1, 2}) {
            kxsql::Exec(GetDefaultConnection(),
                        "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                        "TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (:K, :L, 'P1', '2026-01-02 08:00:00', 10, 'E', 2)",
                        {{"K", 9000 + local}, {"L", local}});
            TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, QStringLiteral("P1"),
                                              QStringLiteral("CO"), Dec("10"), Dec("2"), 9000 + local);
        }
        transacao.Commit();
    }

    // IdCooperador lives in the shared session, so it is reset after each test to keep the next
    // one from running as the last user set.
    void TearDown() override { RunTimeSession()->GetERPInfo()->IdCooperador = 0; }

    // Sets the user the code under test acts as.
    static void Usuario(int chave) { RunTimeSession()->GetERPInfo()->IdCooperador = chave; }

    // A released inventory of user 10 at the place, counting P1.
    int Inventario(int local, const char* contagem)
    {
        // Each call takes the next key and uses it for both the inventory and its single item,
        // which is why the item's primary and foreign keys share %1. STATUS 2 is the released
        // state. The count is spliced into the SQL unquoted, so it must be a numeric literal such
        // as "7".
        m_db.Execute({QStringLiteral("INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, STATUS, "
                                     "FK_LOCALESTQ, FK_COOPERADOR, DATAGERACAO) VALUES (%1, 'INV', 2, %2, 10, "
                                     "CURRENT_TIMESTAMP)")
                          .arg(++m_ultimo)
                          .arg(local),
                      QStringLiteral("INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, "
                                     "FK_PRODUTO, CONTAGEM1) VALUES (%1, %1, 'P1', %2)")
                          .arg(m_ultimo)
                          .arg(QLatin1String(contagem))});
        return m_ultimo;
    }

    // Loads the inventory in inventory mode and returns the lines the handler reports; a failed
    // load is only recorded, so the processing still runs.
    static QStringList Processa(int chave)
    {
        TContagemEstoque inventario;
        inventario.SetModo(TContagemEstoque::ModoInventario);
        EXPECT_TRUE(inventario.LoadByPk(chave));
        QStringList linhas;
        TContagemEstoqueSimplesHandle::ProcessarInventario(&inventario, &linhas);
        return linhas;
    }

    // Lists only movements that carry a document, which leaves out the fixture's two entries. Each
    // is shown as "place +entry -exit description" in key order, with quantities cast to integers.
    static QStringList Movimentos()
    {
        QStringList linhas;
        for (const kxsql::TRow& r :
             kxsql::Select(GetDefaultConnection(),
                           "SELECT FK_LOCALESTOQUE, CAST(QUANTENTRADA AS INTEGER), CAST(QUANTSAIDA AS INTEGER), "
                           "DESCRICAO FROM FATMOVESTOQUE WHERE DOCUMENTO IS NOT NULL ORDER BY PK_MOVESTOQUE"))
            linhas << QStringLiteral("%1 +%2 -%3 %4")
                          .arg(kxsql::Text(r[0]), kxsql::Text(r[1]), kxsql::Text(r[2]), kxsql::Text(r[3]));
        return linhas;
    }

    // Counts the rows the query returns, not a COUNT column, so callers select a constant for each
    // matching row.
    static int Quantos(const char* sql) { return kxsql::Select(GetDefaultConnection(), QString::fromLatin1(sql)).size(); }

    // Writes the sheet to inventario.csv in the test's temporary folder, replacing it on each
    // call; the QFile closes when it goes out of scope. The file name reappears in the imported
    // inventories' description.
    QString Planilha(const QByteArray& conteudo)
    {
        const QString arquivo = m_pasta.filePath(QStringLiteral("inventario.csv"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return arquivo;
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    // Last key handed out by Inventario; keys start at 1 in each test.
    int m_ultimo = 0;
};

// The launcher, user 10, is refused and nothing moves; his superior, user 20, processes it. P1 at
// place 1 goes from 10 to the count of 7, the item's OBS names the movement key stored in
// FK_MOVESTQ, and the inventory reaches STATUS 3.
TEST_F(InventarioSimplesTest, OnlyASuperiorOfTheLauncherProcesses)
{
    const int chave = Inventario(1, "7");
    Usuario(10);
    // The expected text is compared character for character with what the handler writes.
    EXPECT_EQ(Processa(chave), QStringList({"Usuario não tem direito de processsar o inventário."}));
    EXPECT_TRUE(Movimentos().isEmpty());
    Usuario(20);
    EXPECT_EQ(Processa(chave), QStringList({QStringLiteral("Invetário: %1, Procedimento concluído com sucesso!")
                                                .arg(chave)}));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, QDate::currentDate()), Dec("7"));
    const kxsql::TRow item = kxsql::Select(GetDefaultConnection(),
                                           "SELECT FK_MOVESTQ, OBS FROM CONTAGEMESTOQUEITEM WHERE FK_CONTAGEMESTOQUE = :C",
                                           {{"C", chave}})
                                 .first();
    EXPECT_EQ(kxsql::Text(item[1]), QStringLiteral("Item Processado Mov. Estq: ") + kxsql::Text(item[0]));
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUE WHERE STATUS = 3"), 1);
}

// Place 1 is of type 3 and place 2 of type 0. Counting 7 against 10 at place 1 posts an exit of 3
// as a loss, and counting 12 at place 2 posts an entry of 2. Counting 11 there, against the 12 now
// held, posts an exit of 1 as a debit rather than a loss.
TEST_F(InventarioSimplesTest, AShortageIsALossOnlyAtAnOwnSalesPoint)
{
    Usuario(20);
    Processa(Inventario(1, "7"));
    Processa(Inventario(2, "12"));
    Processa(Inventario(2, "11"));
    EXPECT_EQ(Movimentos(), QStringList({"1 +0 -3 Inventário Rotativo - Perda.", "2 +2 -0 Inventário Rotativo 2",
                                         "2 +0 -1 Inventário Rotativo - Débito"}));
}

// The three rows name two places, so two inventories are made: place 1 with P1 and P2, and place 2
// with P1. Both start at STATUS 1 under the importing user. P1, which holds 10 at each place,
// carries 10 in CONTAGEM2 on both of its items.
TEST_F(InventarioSimplesTest, ImportMakesOneInventoryPerPlace)
{
    Usuario(10);
    const int feitos = TContagemEstoqueSimplesHandle::ImportarPlanilha(
        Planilha("ID;Local;Produto;Data;Qtde;Resp\n1;1;P1;01/03/2026;8;ANA\n2;1;P2;01/03/2026;1;ANA\n"
                 "3;2;P1;02/03/2026;9;BIA\n"));
    EXPECT_EQ(feitos, 2);
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUE WHERE FK_COOPERADOR = 10 AND STATUS = 1 AND DESCRICAO = "
                      "'Contagem de Estoque Importada do Excel: inventario.csv'"),
              2);
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUEITEM I JOIN CONTAGEMESTOQUE C ON C.PK_CONTAGEMESTOQUE = "
                      "I.FK_CONTAGEMESTOQUE WHERE C.FK_LOCALESTQ = 1"),
              2);
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUEITEM WHERE FK_PRODUTO = 'P1' AND CONTAGEM2 = 10"), 2);
}

// A read error used to keep the inventories made before the bad row, so the
// corrected file made them twice.
TEST_F(InventarioSimplesTest, ABadCellOrAPlaceOfAnotherCompanyImportsNothing)
{
    Usuario(10);
    try {
        TContagemEstoqueSimplesHandle::ImportarPlanilha(
            Planilha("ID;Local;Produto;Data;Qtde;Resp\n1;1;P1;01/03/2026;8;ANA\n2;2;P1;99/03/2026;1;ANA\n"));
        ADD_FAILURE() << "the bad date was accepted";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().startsWith(QLatin1String("-Linha 3, coluna 4"))) << erro.Message().toStdString();
    }
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUE"), 0);

    // Collects the messages shown while it exists, so their count and text can be checked without
    // a dialog.
    TKxScriptedMessageSink caixas;
    // Place 9 belongs to company 2, so the import returns 0 and writes no inventory, not even for
    // the valid line naming place 1. It shows one message naming company 2.
    EXPECT_EQ(TContagemEstoqueSimplesHandle::ImportarPlanilha(
                  Planilha("ID;Local;Produto;Data;Qtde;Resp\n1;1;P1;01/03/2026;8;ANA\n2;9;P1;01/03/2026;1;ANA\n")),
              0);
    EXPECT_EQ(Quantos("SELECT 1 FROM CONTAGEMESTOQUE"), 0);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("\"Um ou mais Locais de Estoque informados na planilha não pertence a "
                                                 "Empresa em uso no sistema.\n\rNenhum inventário foi importado\n\r"
                                                 "Importe a planilha na empresa: \",\"2\n\r\""));
}

}  // namespace
