// The rows the designer writes (layouts and data-set groups) and the data
// preview of the group editor, on a fresh database.
#include "configuracaoinicial.h"
#include "datapreviewdataset.h"
#include "dataloadersdao.h"
#include "datasetgroup.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "layoutsxmldao.h"
#include "testdatabase.h"
#include "xmllayout.h"

#include <gtest/gtest.h>

namespace {

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

class LayoutStoreTest : public ::testing::Test {
protected:
    // The store's own rows only: without the layouts a new database ships.
    void SetUp() override { SemLayoutsIniciais(m_db); }

    QVector<kxsql::TRow> Rows(const QString& sql) { return kxsql::Select(m_db.Connection(), sql); }

    TKxTestDatabase m_db;
};

// ------------------------------------------------------------------ groups

TEST_F(LayoutStoreTest, GroupsNamedAlikeInTheirFirstTwentyCharactersKeepTheirOwnRows)
{
    TDataSetGroup primeiro;
    primeiro.SetName("NF SAIDA (COMPLETO) - MATRIZ");
    primeiro.AddDataSet("CAB")->SQL = "SELECT 1 FROM RDB$DATABASE";
    TDataSetGroup segundo;
    segundo.SetName("NF SAIDA (COMPLETO) - FILIAL");
    segundo.AddDataSet("CAB")->SQL = "SELECT 2 FROM RDB$DATABASE";
    TDataLoadersDAO::Grava(primeiro);
    TDataLoadersDAO::Grava(segundo);
    // Saved again after an edit: its own row changes, the other stays.
    primeiro.GetDataSet(0)->SQL = "SELECT 3 FROM RDB$DATABASE";
    TDataLoadersDAO::Grava(primeiro);

    const auto rows = Rows("SELECT NOME, XML FROM DATALOADERS ORDER BY NOME");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "NF SAIDA (COMPLETO) - FILIAL");
    EXPECT_EQ(rows[0][1].toString(), segundo.ToXML());
    EXPECT_EQ(rows[1][0].toString(), "NF SAIDA (COMPLETO) - MATRIZ");
    EXPECT_EQ(rows[1][1].toString(), primeiro.ToXML());
}

TEST_F(LayoutStoreTest, GroupNamesThatDoNotFitTheColumnAreRefused)
{
    const struct {
        QString nome;
        const char* trecho;
    } cases[] = {{QString(101, 'A'), "100 caracteres"}, {QString(101, 'A') + "  ", "100 caracteres"}};
    for (const auto& c : cases) {
        TDataSetGroup group;
        group.SetName(c.nome);
        const QString message = MessageOf([&] { TDataLoadersDAO::Grava(group); });
        EXPECT_TRUE(message.startsWith('-') && message.contains(c.trecho)) << message.toStdString();
    }
    TDataSetGroup cem;
    cem.SetName(QString(100, 'B'));
    TDataLoadersDAO::Grava(cem);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DATALOADERS")[0][0].toInt(), 1);
}

TEST_F(LayoutStoreTest, GroupDeletedByItsWholeName)
{
    for (const char* nome : {"PEDIDO_VENDA", "PEDIDO_VENDA RESUMIDO"}) {
        TDataSetGroup group;
        group.SetName(nome);
        TDataLoadersDAO::Grava(group);
    }
    TDataLoadersDAO::Exclui("PEDIDO_VENDA");
    const auto rows = Rows("SELECT NOME FROM DATALOADERS");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "PEDIDO_VENDA RESUMIDO");
}

// ------------------------------------------------------------------ layouts

TEST_F(LayoutStoreTest, ImportingTheSameTextTwiceGivesTwoRowsWithNewKeysAndTheSameXml)
{
    TXMLLayout original;
    original.SetBounds(0, 0, 80, 66);
    original.DataSetGroup = "NF SAIDA (COMPLETO)";
    original.Objects()->AddLabel()->SetText("Nota fiscal");
    const QString text = original.SaveToXML();

    const QString k1 = TLayoutsXMLDAO::Adiciona("Nota A", text);
    const QString k2 = TLayoutsXMLDAO::Adiciona("Nota B", text);
    EXPECT_NE(k1, k2);
    EXPECT_NE(k1, original.GetLayoutID());
    EXPECT_TRUE(k1.startsWith("ID_") && k1.size() == 35) << k1.toStdString();
    EXPECT_EQ(TLayoutsXMLDAO::XML(k1), text);
    EXPECT_EQ(TLayoutsXMLDAO::XML(k2), text);
    const auto rows = Rows("SELECT FK_TIPOLAYOUTXML, NOME FROM LAYOUTSXML ORDER BY NOME");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "NFS");
    EXPECT_EQ(rows[1][1].toString(), "Nota B");
}

TEST_F(LayoutStoreTest, ATextThatIsNoLayoutIsNotStored)
{
    for (const char* text : {"<DataSetGroup Name=\"X\"/>", "isto não é xml", "<Layout Left=\"x\"/>"}) {
        const QString message = MessageOf([&] { TLayoutsXMLDAO::Adiciona("Lixo", QString::fromUtf8(text)); });
        EXPECT_NE(message, "<sem erro>") << text;
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM LAYOUTSXML")[0][0].toInt(), 0);
}

TEST_F(LayoutStoreTest, NewLayoutIsStoredUnderItsLayoutIdAndEditedAndDeletedByKey)
{
    const QString key = TLayoutsXMLDAO::Adiciona("Pedido");
    TXMLLayout layout;
    layout.LoadFromXML(TLayoutsXMLDAO::XML(key));
    EXPECT_EQ(layout.GetLayoutID(), key);
    layout.DataSetGroup = "PEDIDO_VENDA";
    TLayoutsXMLDAO::GravaXML(key, layout.SaveToXML());
    EXPECT_EQ(TLayoutsXMLDAO::XML(key), layout.SaveToXML());
    TLayoutsXMLDAO::Exclui(key);
    EXPECT_TRUE(MessageOf([&] { TLayoutsXMLDAO::GravaXML(key, layout.SaveToXML()); }).startsWith('-'));
}

// ------------------------------------------------------------------ preview

TEST_F(LayoutStoreTest, PreviewGivesEveryParameterZero)
{
    m_db.Execute({"CREATE TABLE TST_PREVIA (ID INTEGER, NOME VARCHAR(20))"});
    m_db.Execute({"INSERT INTO TST_PREVIA VALUES (0, 'zero')", "INSERT INTO TST_PREVIA VALUES (1, 'um')"});
    TDataPreviewDataSet preview;
    preview.Run("SELECT ID, NOME FROM TST_PREVIA WHERE ID = :PK OR ID = :OUTRO");
    ASSERT_EQ(preview.RecordCount(), 1);
    EXPECT_EQ(preview.FieldByName("NOME")->AsString(), "zero");
}

TEST_F(LayoutStoreTest, PreviewRefusesWhatIsNotASelectAndChangesNothing)
{
    m_db.Execute({"CREATE TABLE TST_PREVIA (ID INTEGER, NOME VARCHAR(20))"});
    m_db.Execute({"INSERT INTO TST_PREVIA VALUES (1, 'um')"});
    const char* statements[] = {
        "UPDATE TST_PREVIA SET NOME = 'mudou'",
        "DELETE FROM TST_PREVIA",
        "UPDATE TST_PREVIA SET NOME = 'mudou' RETURNING ID",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN UPDATE TST_PREVIA SET NOME = 'mudou'; N = 1; SUSPEND; END",
        "SELECT * FROM TABELA_QUE_NAO_EXISTE",
    };
    for (const char* sql : statements) {
        TDataPreviewDataSet preview;
        const QString message = MessageOf([&] { preview.Run(QString::fromUtf8(sql)); });
        EXPECT_TRUE(message.startsWith("-Ocorreu um erro ao executar o comando SQL: \r\r")) << sql << " -> "
                                                                                           << message.toStdString();
        EXPECT_FALSE(preview.Active());
    }
    const auto rows = Rows("SELECT NOME FROM TST_PREVIA");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "um");
}

TEST_F(LayoutStoreTest, PreviewStaysReadOnlyInsideTheCallersTransaction)
{
    m_db.Execute({"CREATE TABLE TST_PREVIA (ID INTEGER, NOME VARCHAR(20))"});
    m_db.Execute({"INSERT INTO TST_PREVIA VALUES (1, 'um')"});
    m_db.Connection()->StartTransaction();
    TDataPreviewDataSet preview;
    const QString message = MessageOf([&] {
        preview.Run("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN DELETE FROM TST_PREVIA; N = 1; SUSPEND; END");
    });
    m_db.Connection()->Commit();
    EXPECT_TRUE(message.startsWith("-Ocorreu um erro")) << message.toStdString();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TST_PREVIA")[0][0].toInt(), 1);
}

} // namespace
