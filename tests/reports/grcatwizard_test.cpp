// The category wizard offscreen: each page's check, the save of the category
// with its grants in one transaction, editing, and the parameter editor.
#include "grgrupos_fixture.h"

#include "grfralistview.h"
#include "grfraparamedit.h"
#include "geradorrelatorio.h"
#include "grfrmcatwizard.h"
#include "grgrupos.h"
#include "kxdataset.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "manautorizacaodest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Adds helpers for driving the category wizard offscreen on top of the RelGruposTest fixture.
class RelCatWizardTest : public RelGruposTest {
protected:
    // A new category over RGPEDIDO with the client's name, as far as the tree page.
    void Monta(TGRFrmCatWizard& wizard)
    {
        // OpenData has to run before ShowPage can fill the name page's combo with tables.
        wizard.SetMetaData(&m_meta);
        wizard.SetMode(QStringLiteral("ADICIONAR"));
        wizard.OpenData();
        wizard.ShowPage(wizard.tsName);
        wizard.fraCatCad->edDescrip->setText(QStringLiteral("Pedidos por cliente"));
        wizard.fraCatCad->SetGroupKey(QStringLiteral("G2"));
        wizard.fraCatCad->cbMaster->setCurrentIndex(wizard.fraCatCad->cbMaster->findText(QStringLiteral("RGPEDIDO")));
        // Fails the test at this point if the name page still has any problem, so the tree page is
        // only reached with a valid group, name and master table.
        ASSERT_EQ(wizard.PageProblems(wizard.tsName), QStringList());
        wizard.ShowPage(wizard.tsTree);
    }

    // DropNodes takes the selected nodes of the source tree, so the selection is reduced to this
    // one node first. Drops always land on the category's root.
    static void Solta(TGRFrmCatWizard& wizard, QTreeWidgetItem* node)
    {
        wizard.fraDBTree->Tree->clearSelection();
        node->setSelected(true);
        wizard.fraTreeCat->DropNodes(wizard.fraTreeCat->Tree->topLevelItem(0), wizard.fraDBTree->Tree);
    }

    // FK_CLIENTE must be expanded first, because its columns are loaded only on demand.
    static QTreeWidgetItem* NomeDoCliente(TGRFrmCatWizard& wizard)
    {
        QTreeWidgetItem* root = wizard.fraDBTree->Tree->topLevelItem(0);
        QTreeWidgetItem* fk = Filho(root, QStringLiteral("RGPEDIDO"), QStringLiteral("FK_CLIENTE"));
        wizard.fraDBTree->ExpandNode(fk);
        return Filho(fk, QStringLiteral("RGCLIENTE"), QStringLiteral("NOME"));
    }

    // Returns the document ids that TCheckAutorizacao grants for "actGRUsaCat". The tests use it
    // to see whether a category's WorkFlowID was granted.
    QList<qint64> Autorizados()
    {
        QList<qint64> ids;
        TCheckAutorizacao checker(m_db.Connection());
        checker.DocumentosAutorizados(ids, 11, QStringLiteral("actGRUsaCat"));
        return ids;
    }
};

TEST_F(RelCatWizardTest, ChecagemDasPaginas)
{
    TGRFrmCatWizard wizard;
    wizard.SetMetaData(&m_meta);
    wizard.SetMode(QStringLiteral("ADICIONAR"));
    wizard.OpenData();
    wizard.ShowPage(wizard.tsName);
    EXPECT_GE(wizard.fraCatCad->cbMaster->findText(QStringLiteral("RGPEDIDO")), 0);
    // On an empty page the problems come back in this order: group, name, master table.
    EXPECT_EQ(wizard.PageProblems(wizard.tsName),
              QStringList({"A categoria deve pertencer a um grupo. \rInforme um grupo para esta categoria.",
                           "O nome para a categoria não foi informado.",
                           "A tabela mestre da categoria não foi selecionada."}));
    // The check shows every line in one box.
    {
        // The sink captures message boxes. Validate returns false and shows all the lines in a
        // single message.
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(wizard.fraCatCad->Validate());
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("O nome para a categoria não foi informado.")));
    }
    // A name made only of spaces still counts as missing. With the group now set, two lines
    // remain: the name and the master table.
    wizard.fraCatCad->edDescrip->setText(QStringLiteral("  "));
    wizard.fraCatCad->SetGroupKey(QStringLiteral("G1"));
    EXPECT_EQ(wizard.PageProblems(wizard.tsName).size(), 2);
    wizard.fraCatCad->edDescrip->setText(QStringLiteral("Pedidos"));
    wizard.fraCatCad->cbMaster->setCurrentIndex(wizard.fraCatCad->cbMaster->findText(QStringLiteral("RGPEDIDO")));
    EXPECT_EQ(wizard.PageProblems(wizard.tsName), QStringList());
    wizard.ShowPage(wizard.tsTree);
    // Only the root: the tree page cannot be left.
    ASSERT_EQ(wizard.PageProblems(wizard.tsTree).size(), 1);
    EXPECT_TRUE(wizard.PageProblems(wizard.tsTree).first().startsWith(
        QStringLiteral("A categoria deve conter pelo menos um campo.")));
    Solta(wizard, NomeDoCliente(wizard));
    EXPECT_EQ(wizard.PageProblems(wizard.tsTree), QStringList());
}

TEST(RelParamRegrasTest, ValoresPorTipoDeParametro)
{
    struct TCaso {
        int tipo;
        QStringList valores;
        const char* regra;
    };
    const TCaso casos[] = {
        {0, {}, "para parametros do tipo NORMAL deve ser informado um valor."},
        {0, {"1"}, nullptr},
        {1, {"1"}, "para parametros do tipo ESCOPO, deve ser informado dois valores."},
        {1, {"1", "2", "3"}, "para parametros do tipo ESCOPO, deve ser informado dois valores."},
        {1, {"1", "2"}, nullptr},
        {2, {}, "para parametros do tipo LISTA deve ser informado pelo menos um valor."},
        {2, {"1", "2", "3"}, nullptr},
    };
    for (const TCaso& caso : casos) {
        TGRQueryParamList params;
        TGRQueryParam* param = params.AddParam();
        param->Caption = QStringLiteral("Cliente");
        param->ParamType = quint8(caso.tipo);
        param->Values()->AddStrings(caso.valores);
        // ParamProblems returns nothing when every parameter is valid. Otherwise it returns a
        // header line plus one line per bad parameter, in the form "  Caption: rule". By the
        // rules, type 0 needs one value, type 1 exactly two (one or three fail) and type 2 at
        // least one.
        const QStringList lines = TGRFrmCatWizard::ParamProblems(&params);
        if (!caso.regra) {
            EXPECT_EQ(lines, QStringList()) << caso.tipo;
            continue;
        }
        EXPECT_EQ(lines, QStringList({"O(s) seguinte(s) parametro(s) está(ão) com o(s) valor(es) incorreto(s).",
                                      QStringLiteral("  Cliente: ") + QString::fromUtf8(caso.regra)}))
            << caso.tipo;
    }
}

TEST_F(RelCatWizardTest, FinalizarGravaCategoriaEAutorizacoes)
{
    // The wizard lives in an inner block, so it is destroyed before the database is read back.
    QString key;
    int wfid = 0;
    {
        TGRFrmCatWizard wizard;
        Monta(wizard);
        QTreeWidgetItem* nome = NomeDoCliente(wizard);
        Solta(wizard, nome);
        // RenameSelected acts on the current item, so the first dropped field (the client's name)
        // is made current first.
        wizard.fraTreeCat->Tree->setCurrentItem(wizard.fraTreeCat->Tree->topLevelItem(0)->child(0));
        wizard.RenameSelected(QStringLiteral("Cliente"));
        Solta(wizard, Filho(wizard.fraDBTree->Tree->topLevelItem(0), QStringLiteral("RGPEDIDO"), QStringLiteral("VALOR")));
        // Back and forth with the same table keeps the work.
        wizard.ShowPage(wizard.tsName);
        wizard.ShowPage(wizard.tsTree);
        ASSERT_EQ(wizard.fraTreeCat->Tree->topLevelItem(0)->childCount(), 2);
        wizard.ShowPage(wizard.tsParams);
        // Child 1 of the fields tree is VALOR, the second field dropped. Parameters added from
        // this page come out Fixed.
        TGRQueryParam* param = wizard.fraParams->AddParamFor(wizard.fraParams->TreeDB->topLevelItem(0)->child(1));
        ASSERT_NE(param, nullptr);
        EXPECT_TRUE(param->Fixed);
        // With no values the page reports two lines: the header plus the line for this parameter.
        EXPECT_EQ(wizard.PageProblems(wizard.tsParams).size(), 2);
        param->Values()->AddStrings({QStringLiteral("10")});
        EXPECT_EQ(wizard.PageProblems(wizard.tsParams), QStringList());
        // Showing the rights page gives the category a positive WorkFlowID and passes it, as text,
        // to the rights frame as DocumentId.
        wizard.ShowPage(wizard.tsRights);
        wfid = wizard.Categorie()->WorkFlowID;
        EXPECT_GT(wfid, 0);
        EXPECT_EQ(wizard.fraAut->DocumentId, QString::number(wfid));
        key = wizard.Categorie()->CatID;
        TKxScriptedMessageSink sink;
        // Finish saves the category and its grants without showing any message.
        EXPECT_TRUE(wizard.Finish());
        EXPECT_EQ(sink.Count(), 0);
    }
    const auto row = kxsql::Select(m_db.Connection(),
                                   QStringLiteral("SELECT DESCRIP, MASTERTABLE, FK_GRP, WFID, DATA FROM GRCAT WHERE PK_CAT = :K"),
                                   {{QStringLiteral("K"), key}});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].value(0).toString(), QStringLiteral("Pedidos por cliente"));
    EXPECT_EQ(row[0].value(1).toString().trimmed(), QStringLiteral("RGPEDIDO"));
    EXPECT_EQ(row[0].value(2).toString().trimmed(), QStringLiteral("G2"));
    EXPECT_EQ(row[0].value(3).toInt(), wfid);
    EXPECT_TRUE(Autorizados().contains(wfid));

    // A query on the saved category joins the client by the stored path.
    TGRQuery query;
    query.SetMetaData(&m_meta);
    query.CatID = key;
    query.SetActive(true);
    ASSERT_EQ(query.Categorie()->Columns()->Count(), 2);
    ASSERT_EQ(query.Categorie()->FixedParams()->Count(), 1);
    for (int i = 0; i < 2; ++i)
        query.Orders()->AddOrderColumn()->Column = ColumnInfoAt(query.Categorie()->Columns(), i);
    query.SyncBreaks();
    const QString sql = query.GetSQL();
    // The master table takes alias T0 and the client is joined as T1 through the saved relation.
    EXPECT_TRUE(sql.contains(QStringLiteral("RGCLIENTE T1 ON (T1.PK_CLIENTE = T0.FK_CLIENTE)"))) << sql.toStdString();
    // The fixed parameter on VALOR turns into a WHERE condition bound to :P1.
    EXPECT_TRUE(sql.contains(QStringLiteral("WHERE T0.VALOR = :P1"))) << sql.toStdString();

    // Editing: the master table is locked and the field comes back bound.
    TGRFrmCatWizard edit;
    edit.SetMetaData(&m_meta);
    // The key and the saved DATA are set before SetMode("EDITAR"), because that call is where the
    // master combo gets disabled.
    edit.CategoryKey = key;
    edit.CategoryData = row[0].value(4).toString();
    edit.SetMode(QStringLiteral("EDITAR"));
    EXPECT_FALSE(edit.fraCatCad->cbMaster->isEnabled());
    EXPECT_TRUE(edit.lblFinish->text().startsWith(QStringLiteral("Pronto.")));
    edit.OpenData();
    edit.ShowPage(edit.tsName);
    EXPECT_EQ(edit.fraCatCad->MasterTable(), QStringLiteral("RGPEDIDO"));
    EXPECT_EQ(edit.fraCatCad->GroupKey(), QStringLiteral("G2"));
    edit.ShowPage(edit.tsTree);
    QTreeWidgetItem* top = edit.fraTreeCat->Tree->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Cliente"));
    TGRNodeInfo* info = NodeInfoOf(top->child(0));
    ASSERT_NE(info, nullptr);
    // After loading, the saved field is bound again to a node of the database tree.
    EXPECT_NE(info->DBNode, nullptr);
    edit.fraCatCad->edDescrip->setText(QStringLiteral("Pedidos e clientes"));
    EXPECT_TRUE(edit.Finish());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT DESCRIP FROM GRCAT WHERE PK_CAT = '%1'").arg(key)),
              QStringList({"Pedidos e clientes"}));
}

TEST_F(RelCatWizardTest, FalhaAoGravarNaoDeixaCategoriaNemAutorizacao)
{
    // The fixture makes an insert into GRCAT fail, so Finish breaks down partway through saving.
    Falha(QStringLiteral("GRCAT"), QStringLiteral("BEFORE INSERT"));
    TGRFrmCatWizard wizard;
    Monta(wizard);
    Solta(wizard, NomeDoCliente(wizard));
    wizard.ShowPage(wizard.tsRights);
    const int wfid = wizard.Categorie()->WorkFlowID;
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(wizard.Finish());
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Ocorreu um erro ao gravar a categoria no banco de dados."));
    // GRCAT still holds only C1, C2 and C3, and the grant for wfid is missing too. The category
    // row and its authorization are therefore undone together.
    EXPECT_EQ(Chaves("SELECT PK_CAT FROM GRCAT ORDER BY 1"), QStringList({"C1", "C2", "C3"}));
    EXPECT_FALSE(Autorizados().contains(wfid));
}

TEST_F(RelCatWizardTest, OutraTabelaMestreRefazAsArvores)
{
    TGRFrmCatWizard wizard;
    Monta(wizard);
    Solta(wizard, NomeDoCliente(wizard));
    wizard.ShowPage(wizard.tsName);
    // After a drop on RGPEDIDO, choosing a different master table empties the category tree and
    // rebuilds the database tree from RGITEM.
    wizard.fraCatCad->cbMaster->setCurrentIndex(wizard.fraCatCad->cbMaster->findText(QStringLiteral("RGITEM")));
    wizard.ShowPage(wizard.tsTree);
    EXPECT_EQ(wizard.fraTreeCat->Tree->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(wizard.fraDBTree->Tree->topLevelItem(0)->text(0).startsWith(QStringLiteral("RGITEM (")));
    // The tables viewer follows the fields' paths.
    Solta(wizard, FindNodeByPath(wizard.fraDBTree->Tree->topLevelItem(0),
                                 QStringLiteral("RGITEM.FK_PEDIDO||RGPEDIDO.FK_CLIENTE||RGCLIENTE.NOME||")));
    // The paths are refreshed before the viewer reads them. The viewer nests tables along the
    // dropped field's path: RGITEM, then RGPEDIDO, then RGCLIENTE.
    wizard.fraTreeCat->UpdateAllPaths();
    TGRFrmCatTables viewer;
    viewer.SetCategorie(wizard.Categorie());
    QTreeWidgetItem* t = viewer.Tree->topLevelItem(0);
    ASSERT_EQ(t->childCount(), 1);
    EXPECT_EQ(t->child(0)->text(0), QStringLiteral("RGITEM"));
    ASSERT_EQ(t->child(0)->childCount(), 1);
    EXPECT_EQ(t->child(0)->child(0)->text(0), QStringLiteral("RGPEDIDO"));
    EXPECT_EQ(t->child(0)->child(0)->child(0)->text(0), QStringLiteral("RGCLIENTE"));
}

TEST_F(RelCatWizardTest, EditorDeParametros)
{
    TGRFrmCatWizard wizard;
    Monta(wizard);
    QTreeWidgetItem* root = wizard.fraDBTree->Tree->topLevelItem(0);
    Solta(wizard, Filho(root, QStringLiteral("RGPEDIDO"), QStringLiteral("VALOR")));
    Solta(wizard, Filho(root, QStringLiteral("RGPEDIDO"), QStringLiteral("EMISSAO")));
    wizard.ShowPage(wizard.tsParams);
    TGRFraParamEdit* ed = wizard.fraParams;
    // The fields tree lists the two dropped columns in drop order: VALOR first, EMISSAO second.
    QTreeWidgetItem* campos = ed->TreeDB->topLevelItem(0);
    ASSERT_EQ(campos->childCount(), 2);
    TGRQueryParam* valor = ed->AddParamFor(campos->child(0));
    TGRQueryParam* emissao = ed->AddParamFor(campos->child(1));
    TGRQueryParamList* params = wizard.Categorie()->FixedParams();
    ASSERT_EQ(params->Count(), 2);

    // Making a row current shows that parameter. VALOR is not a date, so the date options stay
    // disabled.
    ed->fraLstParams->List->setCurrentItem(ed->fraLstParams->List->topLevelItem(0));
    EXPECT_EQ(ed->Shown(), valor);
    EXPECT_TRUE(ed->gbDados->isVisibleTo(ed));
    EXPECT_FALSE(ed->rgOpcData->isEnabled());
    // "Normal" to "Escopo": the condition empties and is stored as "Igual a".
    ed->cbCondType->setCurrentIndex(3);
    // StoreParam writes the combos back to the shown parameter; the combo index is stored
    // unchanged as CondictionType.
    ed->StoreParam();
    EXPECT_EQ(valor->CondictionType, 3);
    ed->cbType->setCurrentIndex(1);
    EXPECT_FALSE(ed->cbCondType->isEnabled());
    EXPECT_EQ(ed->cbCondType->currentIndex(), -1);
    ed->StoreParam();
    EXPECT_EQ(valor->ParamType, 1);
    EXPECT_EQ(valor->CondictionType, 0);
    // Values through "Parâmetros": the form sees this parameter alone.
    ed->ExecValues = [&](TGRQueryParamList* only) {
        ASSERT_EQ(only->Count(), 1);
        only->Item(0)->Values()->AddStrings({QStringLiteral("1"), QStringLiteral("9")});
    };
    ed->AddValues();
    // After the values form, the parameter is still at index 0 of the stored list and reports a
    // single holder.
    EXPECT_EQ(params->IndexOf(valor), 0);
    EXPECT_EQ(valor->HolderCount(), 1);
    ASSERT_EQ(ed->fraLstVal->List->topLevelItemCount(), 2);
    ed->fraLstVal->List->setCurrentItem(ed->fraLstVal->List->topLevelItem(0));
    // Row 0 holds "1", so removing it leaves only "9".
    ed->RemoveValue();
    EXPECT_EQ(valor->Values()->Count(), 1);
    EXPECT_EQ(valor->ValueText(0), QStringLiteral("9"));

    // A date column offers its options; selecting it stores the one shown.
    ed->fraLstParams->List->setCurrentItem(ed->fraLstParams->List->topLevelItem(1));
    EXPECT_EQ(ed->Shown(), emissao);
    EXPECT_TRUE(ed->rgOpcData->isEnabled());
    EXPECT_EQ(ed->rbData[1]->text(), QStringLiteral("Mes/Ano"));
    // Choosing option 2 ends up in DateOption, which is checked after the move below.
    ed->rbData[2]->setChecked(true);
    // Moving it up moves it in the stored list too.
    ed->MoveParam(-1);
    EXPECT_EQ(params->Item(0), emissao);
    EXPECT_EQ(params->Item(1), valor);
    EXPECT_EQ(emissao->DateOption, 2);
    // RemoveParam removes the parameter being shown, EMISSAO, which after the move sits at index
    // 0.
    ed->RemoveParam();
    EXPECT_EQ(params->Count(), 1);
    EXPECT_EQ(params->Item(0), valor);
}

// On the program's own tables: clients with their addresses (a table that
// points at the client) and the addresses' municipality, a fixed parameter,
// and a register screen that offers the group.
TEST_F(RelCatWizardTest, CategoriaDeClientesComEnderecoEMunicipio)
{
    QString key;
    {
        TGRFrmCatWizard wizard;
        wizard.SetMetaData(&m_meta);
        wizard.SetMode(QStringLiteral("ADICIONAR"));
        wizard.OpenData();
        wizard.ShowPage(wizard.tsName);
        wizard.fraCatCad->edDescrip->setText(QStringLiteral("Clientes"));
        wizard.fraCatCad->SetGroupKey(QStringLiteral("G1"));
        // ALLCLIFOR must exist among the program's tables for this test to mean anything, so it
        // stops here if the table is missing.
        const int master = wizard.fraCatCad->cbMaster->findText(QStringLiteral("ALLCLIFOR"));
        ASSERT_GE(master, 0);
        wizard.fraCatCad->cbMaster->setCurrentIndex(master);
        wizard.ShowPage(wizard.tsTree);
        QTreeWidgetItem* root = wizard.fraDBTree->Tree->topLevelItem(0);
        Solta(wizard, Filho(root, QStringLiteral("ALLCLIFOR"), QStringLiteral("NOME")));
        // The path starts at the reverse node for ALLENDCLIFOR, then follows the address's
        // FK_MUNICIPIO to the municipality name.
        QTreeWidgetItem* municipio = FindNodeByPath(
            root, QStringLiteral("ALLENDCLIFOR.FK_CLIFOR||ALLENDCLIFOR.FK_MUNICIPIO||ALLMUNICIPIO.MUNICIPIO||"));
        ASSERT_NE(municipio, nullptr);
        // The municipality hangs from the address's foreign key, under the
        // node of the table that points at the client.
        Solta(wizard, Filho(municipio->parent()->parent(), QStringLiteral("ALLENDCLIFOR"), QStringLiteral("ENDERECO")));
        Solta(wizard, municipio);
        ASSERT_EQ(wizard.fraTreeCat->Tree->topLevelItem(0)->childCount(), 3);
        wizard.ShowPage(wizard.tsParams);
        // Child 2 is the municipality, the third field dropped; the fixed parameter goes on it.
        TGRQueryParam* param = wizard.fraParams->AddParamFor(wizard.fraParams->TreeDB->topLevelItem(0)->child(2));
        ASSERT_NE(param, nullptr);
        param->Values()->AddStrings({QStringLiteral("Campinas")});
        EXPECT_EQ(wizard.PageProblems(wizard.tsParams), QStringList());
        wizard.ShowPage(wizard.tsRights);
        key = wizard.Categorie()->CatID;
        ASSERT_TRUE(wizard.Finish());
    }
    TGRQuery query;
    query.SetMetaData(&m_meta);
    query.CatID = key;
    query.SetActive(true);
    ASSERT_EQ(query.Categorie()->Columns()->Count(), 3);
    for (int i = 0; i < 3; ++i)
        query.Orders()->AddOrderColumn()->Column = ColumnInfoAt(query.Categorie()->Columns(), i);
    query.SyncBreaks();
    const QString sql = query.GetSQL();
    // Here the aliases follow the joins from the municipality outward: T0 is ALLMUNICIPIO, T1 the
    // address and T2 the master ALLCLIFOR.
    EXPECT_TRUE(sql.contains(QStringLiteral("FROM ALLCLIFOR T2"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("ALLENDCLIFOR T1 ON (T1.FK_CLIFOR = T2.PK_CLIFOR)"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("ALLMUNICIPIO T0 ON (T0.PK_MUNICIPIO = T1.FK_MUNICIPIO)")))
        << sql.toStdString();
    // The generated SQL runs with :P1 bound, and for "Campinas" it returns no rows.
    auto dados = m_meta.OpenSQL(sql, {{QStringLiteral("P1"), QStringLiteral("Campinas")}});
    EXPECT_TRUE(dados->IsEmpty());

    TManConfigGruposRelat grupos;
    grupos.SetFormClass(QStringLiteral("TFrmCadCliFor"));
    grupos.Selecionados() = {QStringLiteral("G1")};
    // Confirming saves G1 for the form class TFrmCadCliFor, and GruposDoFormulario then reads that
    // group back.
    ASSERT_TRUE(grupos.btnOKClick());
    EXPECT_EQ(TGeradorRelatorio::GruposDoFormulario(QStringLiteral("TFrmCadCliFor"), m_db.Connection()),
              QStringList({"G1"}));
}

} // namespace
