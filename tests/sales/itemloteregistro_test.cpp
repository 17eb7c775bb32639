// The registrations an order or note item carries: linked and moved by their
// own keys (several lots listed together), the kinds of document moving them
// opposite ways, lot groups linked once, and one transaction for the whole.
#include "itemloteregistrohandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

namespace itemloteregistro_test {
namespace {

class ItemLoteRegistroTest : public ::testing::Test {
protected:
    // Runs before every test, so each test starts from these rows alone. Lot group 1 belongs to
    // product group 5, which is the group the group-mode test asks for.
    void SetUp() override
    {
        // Documents 1 and 2 of client 100, item 11 and 21; product P1 has two
        // lots, the first with registrations 101 and 102, the second 201-203.
        m_db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (2, 100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (11, 1, 'P1')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (21, 2, 'P1')",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, DATAENTRADA) VALUES (1, 'P1', '2026-01-01')",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, DATAENTRADA) VALUES (2, 'P1', '2026-02-01')",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (101, 1, 'A1')",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (102, 1, 'A2')",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (201, 2, 'B1')",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (202, 2, 'B2')",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO) VALUES (203, 2, 'B3')",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA) VALUES (1, 5, '2026-01-01')",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, FK_GRUPOLOTE, REGISTRO) VALUES (301, 1, 'G1')",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, FK_GRUPOLOTE, REGISTRO) VALUES (302, 1, 'G2')",
        });
    }

    // Renders every row of a registration table as key=status, ordered by key and joined by
    // spaces. For example, after an outgoing order links 102 and 201 it reads "101=1 102=2 201=2
    // 202=1 203=1". An untouched registration reads 1.
    QString Status(const QString& tabela)
    {
        QStringList linhas;
        // The table name picks the key column: GRUPOLOTEREGISTRO uses its own key, and any other
        // table uses PK_PRODUTOLOTEREGISTRO.
        const QString chave = tabela == QLatin1String("GRUPOLOTEREGISTRO") ? QStringLiteral("PK_GRUPOLOTEREGISTRO")
                                                                          : QStringLiteral("PK_PRODUTOLOTEREGISTRO");
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT %1, FK_PRODUTOLOTEREGISTROSTATUS FROM %2 ORDER BY 1")
                                                  .arg(chave, tabela)))
            linhas << linha[0].toString() + QLatin1Char('=') + linha[1].toString();
        return linhas.join(QLatin1Char(' '));
    }

    // Renders each row of a link table as item:registration, sorted by item and then registration.
    // An empty string means no link is left. The table and column names go into the SQL exactly as
    // given.
    QString Links(const QString& tabela, const QString& item, const QString& registro)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY 1, 2").arg(item, registro, tabela)))
            linhas << linha[0].toString() + QLatin1Char(':') + linha[1].toString();
        return linhas.join(QLatin1Char(' '));
    }

    // Database the handle reads and writes; the helpers above query it through its connection.
    TKxTestDatabase m_db;
    // Collects the texts of message boxes raised during the test, so tests can check whether the
    // handle warned and with what words.
    TKxScriptedMessageSink m_caixas;
};

// Registrations from two lots of one product appear in one available list. Linking one from each
// lot must touch only those two, and unlinking one of them must leave the other linked.
TEST_F(ItemLoteRegistroTest, RegistrationsOfTwoLotsListedTogetherMoveOnlyThemselves)
{
    // TipoPedidoSaida reports kind P, whose links go to ITEMPEDIDOPRODLOTEREGISTRO.
    TItemLoteRegistroHandle handle(TItemLoteRegistroHandle::TipoPedidoSaida);
    EXPECT_EQ(handle.Tipo(), QStringLiteral("P"));
    handle.CarregaRegistrosItem(11, 100, 1);
    // Product P1 with group 0 lists both lots' registrations together: 2 from the first lot plus 3
    // from the second gives 5 rows.
    handle.CarregaRegistrosDisponiveis(QStringLiteral("P1"), 0, 1);
    ASSERT_EQ(handle.RegistrosDisponiveis()->RecordCount(), 5);
    // Marks by registration key given as text, not by the REGISTRO code, so 102 and 201 pick one
    // row from each lot.
    handle.MarcaInclusao(QStringLiteral("102"), true);
    handle.MarcaInclusao(QStringLiteral("201"), true);
    handle.Grava(11);
    // Only the two marked keys change to 2, and 101, 202 and 203 keep 1.
    EXPECT_EQ(Status(QStringLiteral("PRODUTOLOTEREGISTRO")), QStringLiteral("101=1 102=2 201=2 202=1 203=1"));
    EXPECT_EQ(Links(QStringLiteral("ITEMPEDIDOPRODLOTEREGISTRO"), QStringLiteral("FK_ITEMPEDIDO"),
                    QStringLiteral("FK_PRODUTOLOTEREGISTRO")),
              QStringLiteral("11:102 11:201"));

    // Taking 201 off the item frees it alone.
    TItemLoteRegistroHandle saida(TItemLoteRegistroHandle::TipoPedidoSaida);
    // A fresh handle reloads from the database, so it must find the two links written by the first
    // save.
    saida.CarregaRegistrosItem(11, 100, 1);
    ASSERT_EQ(saida.RegistrosItem()->RecordCount(), 2);
    saida.CarregaRegistrosDisponiveis(QStringLiteral("P1"), 0, 1);
    // Only 201 is marked for removal, so 102 keeps its link and its status 2.
    saida.MarcaExclusao(QStringLiteral("201"), true);
    saida.Grava(11);
    EXPECT_EQ(Status(QStringLiteral("PRODUTOLOTEREGISTRO")), QStringLiteral("101=1 102=2 201=1 202=1 203=1"));
    EXPECT_EQ(Links(QStringLiteral("ITEMPEDIDOPRODLOTEREGISTRO"), QStringLiteral("FK_ITEMPEDIDO"),
                    QStringLiteral("FK_PRODUTOLOTEREGISTRO")),
              QStringLiteral("11:102"));
    // Neither save raised a message box.
    EXPECT_EQ(m_caixas.Count(), 0);
}

// Each case clears all links, sets every registration to the offered status, links 102 through one
// document type and then unlinks it. Types 2 and 4 take 1 to 2, type 3 takes 2 to 1, and unlinking
// restores the offered value in every case.
TEST_F(ItemLoteRegistroTest, DocumentKindsMoveTheStatusTheirOwnWay)
{
    struct TCaso {
        // Code passed to the handle's constructor.
        const char* tipo;
        // Kind the handle must report: P writes order links and N writes note links.
        const char* kind;
        int oferecido;  // the status the screen offers
        // Fragment expected for 102 after linking.
        const char* depois;
        const char* tabela;
        const char* coluna;
    };
    const TCaso casos[] = {
        {"2", "P", 1, "102=2", "ITEMPEDIDOPRODLOTEREGISTRO", "FK_ITEMPEDIDO"},
        {"4", "N", 1, "102=2", "ITEMNOTAPRODLOTEREGISTRO", "FK_ITEMNOTA"},
        {"3", "N", 2, "102=1", "ITEMNOTAPRODLOTEREGISTRO", "FK_ITEMNOTA"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        // Clears both link tables and resets every status, so no link or status left by an earlier
        // case can change this case's expected "11:102".
        m_db.Execute({"DELETE FROM ITEMPEDIDOPRODLOTEREGISTRO", "DELETE FROM ITEMNOTAPRODLOTEREGISTRO",
                      QStringLiteral("UPDATE PRODUTOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = %1")
                          .arg(caso.oferecido)});
        TItemLoteRegistroHandle handle(QString::fromLatin1(caso.tipo));
        EXPECT_EQ(handle.Tipo(), QString::fromLatin1(caso.kind));
        handle.CarregaRegistrosItem(11, 100, 1);
        // Offering the same status every registration now has keeps 102 in the available list.
        handle.CarregaRegistrosDisponiveis(QStringLiteral("P1"), 0, caso.oferecido);
        handle.MarcaInclusao(QStringLiteral("102"), true);
        handle.Grava(11);
        // Uses contains because the other registrations keep the offered status and only 102's
        // fragment is checked.
        EXPECT_TRUE(Status(QStringLiteral("PRODUTOLOTEREGISTRO")).contains(QString::fromLatin1(caso.depois)));
        EXPECT_EQ(Links(QString::fromLatin1(caso.tabela), QString::fromLatin1(caso.coluna),
                        QStringLiteral("FK_PRODUTOLOTEREGISTRO")),
                  QStringLiteral("11:102"));

        // Taking it off again puts the status back.
        TItemLoteRegistroHandle volta(QString::fromLatin1(caso.tipo));
        volta.CarregaRegistrosItem(11, 100, 1);
        // Unlike the first test, the removal runs with only the item's own registrations loaded.
        ASSERT_EQ(volta.RegistrosItem()->RecordCount(), 1);
        volta.MarcaExclusao(QStringLiteral("102"), true);
        volta.Grava(11);
        EXPECT_TRUE(Status(QStringLiteral("PRODUTOLOTEREGISTRO"))
                        .contains(QStringLiteral("102=%1").arg(caso.oferecido)));
        EXPECT_TRUE(Links(QString::fromLatin1(caso.tabela), QString::fromLatin1(caso.coluna),
                          QStringLiteral("FK_PRODUTOLOTEREGISTRO"))
                        .isEmpty());
    }
}

// Code 9 maps to no kind. Saving shows one box naming the code and writes neither links nor
// statuses.
TEST_F(ItemLoteRegistroTest, UnhandledDocumentTypeIsToldAndWritesNothing)
{
    TItemLoteRegistroHandle handle(QStringLiteral("9"));
    handle.CarregaRegistrosItem(11, 100, 1);
    handle.CarregaRegistrosDisponiveis(QStringLiteral("P1"), 0, 1);
    handle.MarcaInclusao(QStringLiteral("101"), true);
    handle.Grava(11);
    EXPECT_EQ(m_caixas.Texts(), QStringList{QString::fromUtf8("Tipo de Documento: [9] não tratado!")});
    // The mark on 101 had no effect on the table.
    EXPECT_EQ(Status(QStringLiteral("PRODUTOLOTEREGISTRO")), QStringLiteral("101=1 102=1 201=1 202=1 203=1"));
}

// A trigger rejects any update of registration 201, so the save fails partway. Whichever of 102
// and 201 was written first is undone as well, which shows that Grava writes the whole item in one
// transaction.
TEST_F(ItemLoteRegistroTest, AFailureLeavesNoLinkAndNoStatusBehind)
{
    // Firebird exception plus a BEFORE UPDATE trigger, so the failure comes from 201's status
    // change.
    m_db.Execute({"CREATE EXCEPTION E_LOTE_TESTE 'registro travado'",
                  "CREATE TRIGGER T_LOTE_TESTE FOR PRODUTOLOTEREGISTRO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_PRODUTOLOTEREGISTRO = 201) THEN EXCEPTION E_LOTE_TESTE; END"});
    TItemLoteRegistroHandle handle(TItemLoteRegistroHandle::TipoPedidoSaida);
    handle.CarregaRegistrosItem(11, 100, 1);
    handle.CarregaRegistrosDisponiveis(QStringLiteral("P1"), 0, 1);
    handle.MarcaInclusao(QStringLiteral("102"), true);
    handle.MarcaInclusao(QStringLiteral("201"), true);
    // The failure reaches the caller as an exception rather than as a message box.
    EXPECT_ANY_THROW(handle.Grava(11));
    EXPECT_EQ(Status(QStringLiteral("PRODUTOLOTEREGISTRO")), QStringLiteral("101=1 102=1 201=1 202=1 203=1"));
    EXPECT_TRUE(Links(QStringLiteral("ITEMPEDIDOPRODLOTEREGISTRO"), QStringLiteral("FK_ITEMPEDIDO"),
                      QStringLiteral("FK_PRODUTOLOTEREGISTRO"))
                    .isEmpty());
}

// With REGISTROPORGRUPO on, links go to ITEMPEDIDOGRUPOLOTEREGISTRO. Saving the same two group
// registrations twice still leaves one link each for item 11. Unlinking 302 from item 11 keeps
// item 21's link to it.
TEST_F(ItemLoteRegistroTest, GroupModeLinksOnceAndUnlinksOnlyThisItem)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET REGISTROPORGRUPO = '1'",
                  // Registration 302 is also held by the other document's item.
                  "INSERT INTO ITEMPEDIDOGRUPOLOTEREGISTRO (PK_ITEMPEDIDOGRUPOLOTEREGISTRO, FK_ITEMPEDIDO, "
                  "FK_GRUPOLOTEREGISTRO) VALUES (900, 21, 302)"});
    // RegistroPorGrupo is static and reads the setting written just above.
    ASSERT_TRUE(TItemLoteRegistroHandle::RegistroPorGrupo());
    // Two identical rounds; the second must not add duplicate link rows.
    for (int vez = 0; vez < 2; ++vez) {
        TItemLoteRegistroHandle handle(TItemLoteRegistroHandle::TipoPedidoSaida);
        handle.CarregaRegistrosItem(11, 100, 1);
        // An empty product with group 5 lists the group registrations 301 and 302.
        handle.CarregaRegistrosDisponiveis(QString(), 5, 1);
        handle.MarcaInclusao(QStringLiteral("301"), true);
        handle.MarcaInclusao(QStringLiteral("302"), true);
        handle.Grava(11);
        // Puts both back to 1 so the next round is offered them again at status 1.
        m_db.Execute({"UPDATE GRUPOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 1"});
    }
    const QString links = Links(QStringLiteral("ITEMPEDIDOGRUPOLOTEREGISTRO"), QStringLiteral("FK_ITEMPEDIDO"),
                                QStringLiteral("FK_GRUPOLOTEREGISTRO"));
    // 21:302 is the link seeded above and is left untouched.
    EXPECT_EQ(links, QStringLiteral("11:301 11:302 21:302"));

    // Sets both to 2, the status a linked registration carries, before the removal.
    m_db.Execute({"UPDATE GRUPOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = 2"});
    TItemLoteRegistroHandle saida(TItemLoteRegistroHandle::TipoPedidoSaida);
    saida.CarregaRegistrosItem(11, 100, 1);
    // Only item 11's two links load; item 21's link to 302 is not counted.
    ASSERT_EQ(saida.RegistrosItem()->RecordCount(), 2);
    saida.MarcaExclusao(QStringLiteral("302"), true);
    saida.Grava(11);
    EXPECT_EQ(Links(QStringLiteral("ITEMPEDIDOGRUPOLOTEREGISTRO"), QStringLiteral("FK_ITEMPEDIDO"),
                    QStringLiteral("FK_GRUPOLOTEREGISTRO")),
              QStringLiteral("11:301 21:302"));
    // Only 302 returns to 1, and 301 stays at 2.
    EXPECT_EQ(Status(QStringLiteral("GRUPOLOTEREGISTRO")), QStringLiteral("301=2 302=1"));
}

} // namespace
} // namespace itemloteregistro_test
