// Who may use a report (the users-and-cells frame), a report file catalogued
// under a group, and the ordered list frame of the generator's editors.
#include "grselecao_fixture.h"

#include "dmgeramod.h"
#include "frmimportarel.h"
#include "geradorrelatorio.h"
#include "grfralistview.h"
#include "manautorizacaodest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// CARLA is inserted with STATUS '1', and the first test shows she is not offered in the users
// list, while BRUNO with STATUS '0' is.
class RelCatalogoTest : public RelSelecaoTest {
protected:
    RelCatalogoTest()
    {
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'BRUNO', 'BRUNO', '0')",
                      "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'CARLA', 'CARLA', '1')"});
    }
    // This resets the reports folder so that later tests do not point at a temporary folder that
    // is gone.
    ~RelCatalogoTest() override { TGeradorRelatorio::SetPastaRelatorios(QString()); }

    // The users of the fixture (the fresh database's administrator aside), "*" when ticked.
    static QStringList Marcados(QListWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() != QLatin1String("ADMINISTRADOR"))
                names << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "*" : "");
        return names;
    }
    // This returns null when BRUNO is not listed, so callers assert on it before using it.
    static QListWidgetItem* Bruno(QListWidget* list)
    {
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("BRUNO"), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(RelCatalogoTest, ConcessoesCarregadasESubstituidasComOAutor)
{
    TmanAutorizacaoDest frame;
    frame.DocumentId = QStringLiteral("5");
    // Report 5 starts with no grants for BRUNO.
    frame.Load();
    // Active users but the logged one; nobody else holds report 5 yet.
    EXPECT_EQ(Marcados(frame.lstColaboradores), QStringList({"BRUNO"}));
    ASSERT_TRUE(Bruno(frame.lstColaboradores));
    Bruno(frame.lstColaboradores)->setCheckState(Qt::Checked);
    frame.Save();

    // A new frame reloads from the database, so the tick shows that Save persisted the grant.
    TmanAutorizacaoDest again;
    again.DocumentId = QStringLiteral("5");
    again.Load();
    EXPECT_EQ(Marcados(again.lstColaboradores), QStringList({"BRUNO*"}));
    // The author keeps access whatever was ticked.
    QList<qint64> docs;
    // User 10 keeps report 5 after each save, ticked or unticked.
    CheckAutorizacao()->DocumentosAutorizados(docs, 10, QStringLiteral("actGRImpRel"));
    EXPECT_EQ(docs, QList<qint64>({5}));

    // Unticked and saved: BRUNO loses it, the author does not.
    Bruno(again.lstColaboradores)->setCheckState(Qt::Unchecked);
    again.Save();
    TmanAutorizacaoDest third;
    third.DocumentId = QStringLiteral("5");
    third.Load();
    EXPECT_EQ(Marcados(third.lstColaboradores), QStringList({"BRUNO"}));
    CheckAutorizacao()->DocumentosAutorizados(docs, 10, QStringLiteral("actGRImpRel"));
    EXPECT_EQ(docs, QList<qint64>({5}));

    // An unknown activity is refused and the grants stay as they were.
    third.Activity = QStringLiteral("actNenhuma");
    Bruno(third.lstColaboradores)->setCheckState(Qt::Checked);
    try {
        third.Save();
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Atividade actNenhuma, não foi encontrada! (TCheckAutorizacao)"));
    }
    CheckAutorizacao()->DocumentosAutorizados(docs, 10, QStringLiteral("actGRImpRel"));
    EXPECT_EQ(docs, QList<qint64>({5}));
}

TEST_F(RelCatalogoTest, ArquivoForaDaPastaRecusadoEDentroCatalogadoEmNegrito)
{
    // Both folders sit under the test work directory, and each gets its own "estoque.kr".
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("relatorios-XXXXXX")));
    QTemporaryDir fora(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("fora-XXXXXX")));
    TGeradorRelatorio::SetPastaRelatorios(pasta.path());
    for (const QString& file : {pasta.filePath(QStringLiteral("estoque.kr")), fora.filePath(QStringLiteral("estoque.kr"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kr");
    }
    TFrmImportaRel form;
    form.CarregaGrupos();
    form.edNome->setText(QStringLiteral("Estoque"));
    form.Fk_Grupo->setCurrentIndex(form.Fk_Grupo->findText(QStringLiteral("Compras")));
    // A file in another folder, a path that climbs out of the reports folder with "..", and an
    // absolute path outside it are all refused with the same message.
    for (const QString& file : {fora.filePath(QStringLiteral("estoque.kr")), pasta.filePath(QStringLiteral("../x.kr")),
                                QStringLiteral("C:\\Relatorios\\estoque.kr")}) {
        form.edArquivo->setText(file);
        try {
            form.Salva();
            ADD_FAILURE() << file.toStdString();
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("-O modelo de relatório desta consulta não está na pasta de relatórios do sistema."));
        }
    }
    // No key means none of the refused saves wrote a row.
    EXPECT_TRUE(form.Key().isEmpty());
    form.edArquivo->setText(pasta.filePath(QStringLiteral("estoque.kr")));
    const QString key = form.Salva();
    const QVector<kxsql::TRow> rows = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT DESCRIP, DATA, FK_GRP, FK_CAT, WFID FROM GRQUERY WHERE PK_QUERY = :K"),
        {{QStringLiteral("K"), key}});
    ASSERT_EQ(rows.size(), 1);
    // Kept relative to the reports folder.
    EXPECT_EQ(kxsql::Text(rows[0][1]), QStringLiteral("estoque.kr"));
    // The group key is trimmed because the column keeps padding. Choosing "Compras" stores G2.
    EXPECT_EQ(kxsql::Text(rows[0][2]).trimmed(), QStringLiteral("G2"));
    EXPECT_TRUE(rows[0][3].isNull());
    EXPECT_GT(rows[0][4].toInt(), 0);
    // Saved again: the same row.
    form.edNome->setText(QStringLiteral("Estoque atual"));
    EXPECT_EQ(form.Salva(), key);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE FK_GRP = 'G2'"))
                  .value(0)
                  .value(0)
                  .toInt(),
              1);

    TFraQueryTree tree;
    // ShowAll lists the catalogued file under its group, and the row is drawn in bold.
    tree.ShowAll = true;
    tree.LoadGroups();
    QTreeWidgetItem* node = No(tree, QStringLiteral("Estoque atual"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent()->text(0), QStringLiteral("Compras"));
    EXPECT_TRUE(node->font(0).bold());
}

// A fresh database has the model tables, the report selection's menu leaf
// and the document kinds of reports and categories.
TEST_F(RelCatalogoTest, ModelosDeDocumentoEMenuNumBancoNovo)
{
    // Both document kinds must already exist in a fresh database, with no inserts from the test.
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT PK_TIPODOC FROM WFTIPODOC WHERE PK_TIPODOC IN "
                                                              "(10, 11) ORDER BY 1"))
                  .size(),
              2);
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT NOME FROM WFATIVIDADE WHERE APELIDO = "
                                                              "'ACTCONRELMODRELGER'"))
                  .value(0)
                  .value(0)
                  .toString()
                  .trimmed(),
              QStringLiteral("Relatórios"));
    // These rows create system 2, model type 1 and model 7 linked to both, which the model query's
    // three parameters filter on.
    m_db.Execute({"INSERT INTO ALLSISTEMAS (PK_SISTEMAS, NOMESISTEMA) VALUES (2, 'Kova')",
                  "INSERT INTO MODMODELOTIPO (PK_MODELOTIPO, DESCRICAO) VALUES (1, 'Documento')",
                  "INSERT INTO MODMODELO (PK_MODELO, TABELABANCO, NOMETABELA) VALUES (7, 'FATPRODUTO', 'Produtos')",
                  "INSERT INTO MODMODELOSISTEMAS (FK_MODELO, FK_SISTEMAS) VALUES (7, 2)",
                  "INSERT INTO MODMODELORELTIPO (FK_MODELO, FK_MODELOTIPO) VALUES (7, 1)"});
    TDmGeraMod dm;
    dm.qModelo->SetParamByName(QStringLiteral("SISTEMA"), 2);
    dm.qModelo->SetParamByName(QStringLiteral("TIPOMODELO"), 1);
    dm.qModelo->SetParamByName(QStringLiteral("PK_MODELO"), 7);
    dm.qModelo->Open();
    ASSERT_EQ(dm.qModelo->RecordCount(), 1);
    dm.qModeloCampo->Open();
    // A new field belongs to the model and takes the next key of its generator.
    dm.qModeloCampo->Append();
    EXPECT_EQ(dm.qModeloCampo->FieldByName(QStringLiteral("FK_MODELO"))->AsInteger(), 7);
    EXPECT_GT(dm.qModeloCampo->FieldByName(QStringLiteral("PK_MODELOCAMPO"))->AsInteger(), 0);
    dm.qModeloCampo->FieldByName(QStringLiteral("CAMPOBANCO"))->SetAsString(QStringLiteral("DESCRICAO"));
    dm.qModeloCampo->FieldByName(QStringLiteral("NOMECAMPO"))->SetAsString(QStringLiteral("Descrição"));
    // Post alone does not reach the table; ApplyChanges writes the new field so the count below
    // sees it.
    dm.qModeloCampo->Post();
    dm.qModeloCampo->ApplyChanges();
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT NOMECAMPO, CAMPOLOOP FROM MODMODELOCAMPO WHERE "
                                                              "FK_MODELO = 7"))
                  .size(),
              1);
    dm.qSistemas->Open();
    EXPECT_EQ(dm.qSistemas->RecordCount(), 1);
}

TEST(RelListaOrdenada, SobeDesceNasPontasNaoMuda)
{
    TGRfraListView frame;
    // Each item is created with the tree as parent, so the tree takes ownership of it.
    for (const char* caption : {"A", "B", "C"})
        new QTreeWidgetItem(frame.List, {QString::fromLatin1(caption)});
    const auto ordem = [&] {
        QString out;
        for (int i = 0; i < frame.List->topLevelItemCount(); ++i)
            out += frame.List->topLevelItem(i)->text(0);
        return out;
    };
    // With no current item, Up is disabled. On the first row Up is still off, and Move(-1) leaves
    // the order unchanged.
    EXPECT_FALSE(frame.btnUp->isEnabled());
    frame.List->setCurrentItem(frame.List->topLevelItem(0));
    EXPECT_FALSE(frame.btnUp->isEnabled());
    EXPECT_TRUE(frame.btnDown->isEnabled());
    frame.Move(-1);
    EXPECT_EQ(ordem(), QStringLiteral("ABC"));
    // Moving down swaps A with B and keeps A as the current item.
    frame.btnDown->click();
    EXPECT_EQ(ordem(), QStringLiteral("BAC"));
    EXPECT_EQ(frame.List->currentItem()->text(0), QStringLiteral("A"));
    frame.List->setCurrentItem(frame.List->topLevelItem(2));
    EXPECT_FALSE(frame.btnDown->isEnabled());
    // On the last row Down is disabled, and Move(1) does not wrap around.
    frame.Move(1);
    EXPECT_EQ(ordem(), QStringLiteral("BAC"));
    // Remove drops the current item, C, and leaves the rest in order.
    frame.btnRemovParam->click();
    EXPECT_EQ(ordem(), QStringLiteral("BA"));
}

} // namespace
