// The catalogue of model tables offscreen: the search lists the tables of the
// generator's system and model type, the systems and types move between
// their two lists and are saved as one row each, in the table's own
// transaction, and a deleted table takes its rows with it.
#include "mantabelascampos.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>

#include <gtest/gtest.h>

namespace {

// Drives the table-catalogue form offscreen against a test database, checking both what its lists
// show and the rows a save or delete leaves behind. The fixture constructor seeds three systems,
// two model types and two tables, 7 tied to system 2 and type 1 with one field and 8 tied to
// system 1, then creates, shows and activates the form. AbreTabela runs the lookup search, locates
// a key and enters the data page, which each test needing a stored table calls before editing.
// Linhas and Relacoes read the database directly, so every outcome is checked against stored rows
// rather than the form's own datasets. The destructor cancels any pending edit before the form is
// destroyed.
QStringList Textos(const QListWidget* lista)
{
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i)
        textos << lista->item(i)->text();
    return textos;
}

// Returns the first exact match or nullptr; callers dereference the result at once, so the text
// must be in the list.
QListWidgetItem* Item(QListWidget* lista, const QString& texto)
{
    const QList<QListWidgetItem*> achados = lista->findItems(texto, Qt::MatchExactly);
    return achados.isEmpty() ? nullptr : achados.first();
}

// m_db is declared before tela, so the connection exists while the constructor body runs and is
// destroyed only after the form.
class TabelasCamposTela : public ::testing::Test {
protected:
    TabelasCamposTela()
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        // The meta manager works on the test database's own connection, so the form's queries see
        // the rows seeded below.
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        // The expected lists follow from these rows: table 7 holds system 2 and type 1, so
        // Financeiro and Fiscal start as available systems and Etiqueta as the only available
        // type.
        m_db.Execute({"INSERT INTO ALLSISTEMAS (PK_SISTEMAS, NOMESISTEMA) VALUES (1, 'Financeiro')",
                      "INSERT INTO ALLSISTEMAS (PK_SISTEMAS, NOMESISTEMA) VALUES (2, 'Kova')",
                      "INSERT INTO ALLSISTEMAS (PK_SISTEMAS, NOMESISTEMA) VALUES (3, 'Fiscal')",
                      "INSERT INTO MODMODELOTIPO (PK_MODELOTIPO, DESCRICAO) VALUES (1, 'Documento')",
                      "INSERT INTO MODMODELOTIPO (PK_MODELOTIPO, DESCRICAO) VALUES (2, 'Etiqueta')",
                      "INSERT INTO MODMODELO (PK_MODELO, TABELABANCO, NOMETABELA) VALUES (7, 'FATPRODUTO', 'Produtos')",
                      "INSERT INTO MODMODELOSISTEMAS (FK_MODELO, FK_SISTEMAS) VALUES (7, 2)",
                      "INSERT INTO MODMODELORELTIPO (FK_MODELO, FK_MODELOTIPO) VALUES (7, 1)",
                      "INSERT INTO MODMODELOCAMPO (PK_MODELOCAMPO, FK_MODELO, CAMPOBANCO, NOMECAMPO, CAMPOLOOP) "
                      "VALUES (70, 7, 'DESCRICAO', 'Descrição', 'S')",
                      // Another system's table: not in this catalogue's search.
                      "INSERT INTO MODMODELO (PK_MODELO, TABELABANCO, NOMETABELA) VALUES (8, 'FINCREC', 'Receber')",
                      "INSERT INTO MODMODELOSISTEMAS (FK_MODELO, FK_SISTEMAS) VALUES (8, 1)",
                      "INSERT INTO MODMODELORELTIPO (FK_MODELO, FK_MODELOTIPO) VALUES (8, 1)"});
        // Create, show, then activate: the tests read LookUpForm1->Form() only after this sequence
        // has run.
        tela = std::make_unique<TmanTabelasCampos>();
        tela->CreateForm();
        tela->show();
        tela->FormActivate();
    }
    ~TabelasCamposTela() override
    {
        // Active() is tested first so State() is read only on an open dataset; an open insert or
        // edit is dropped without a prompt so teardown has nothing pending.
        if (tela->qModelo->Active() && tela->qModelo->State() != dsBrowse)
            tela->ToolNavigator1->CancelaSemPerguntar();
        tela->hide();
        tela->DestroyForm();
    }

    // The search run, the table chosen and the data page entered.
    void AbreTabela(int chave)
    {
        ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
        tela->LookUpForm1->Form()->Search();
        // Locate moves the lookup's cursor; the assertions after the page switch check that
        // entering the data page leaves qModelo open on that same key.
        ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_MODELO"), chave));
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        ASSERT_TRUE(tela->qModelo->Active());
        ASSERT_EQ(tela->qModelo->FieldByName(QStringLiteral("PK_MODELO"))->AsInteger(), chave);
    }

    // Gives an empty list when nothing matches, so a chained .value(0).value(0) yields an invalid
    // variant and an empty string rather than failing.
    QList<QVector<QVariant>> Linhas(const char* sql)
    {
        QList<QVector<QVariant>> linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), QString::fromLatin1(sql)))
            linhas << linha;
        return linhas;
    }
    // For ("MODMODELOSISTEMAS", "FK_SISTEMAS", 7) the query is "SELECT FK_SISTEMAS FROM
    // MODMODELOSISTEMAS WHERE FK_MODELO = 7 ORDER BY 1"; the ordering makes the result comparable
    // to a fixed QStringList such as {"2", "3"}.
    QStringList Relacoes(const char* tabela, const char* coluna, int modelo)
    {
        QStringList chaves;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT %1 FROM %2 WHERE FK_MODELO = %3 ORDER BY 1")
                                                  .arg(QLatin1String(coluna), QLatin1String(tabela))
                                                  .arg(modelo)))
            chaves << linha.value(0).toString();
        return chaves;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TmanTabelasCampos> tela;
};

TEST_F(TabelasCamposTela, SearchListsTheGeneratorsTablesAndTheListsSplitByTheModel)
{
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    tela->LookUpForm1->Form()->Search();
    TKxDataSet* busca = tela->LookUpForm1->Form()->Query;
    // Only one record: table 8 belongs to system 1 and is left out of this search.
    ASSERT_EQ(busca->RecordCount(), 1);
    EXPECT_EQ(busca->FieldByName(QStringLiteral("TABELA"))->AsString().trimmed(), QStringLiteral("Produtos"));

    AbreTabela(7);
    EXPECT_EQ(Textos(tela->lstSistemasAtuais), QStringList{QStringLiteral("Kova")});
    EXPECT_EQ(Textos(tela->lstSistemasDisponiveis), (QStringList{QStringLiteral("Financeiro"), QStringLiteral("Fiscal")}));
    EXPECT_EQ(Textos(tela->lstModelosAtuais), QStringList{QStringLiteral("Documento")});
    EXPECT_EQ(Textos(tela->lstModelosDisponiveis), QStringList{QStringLiteral("Etiqueta")});
    // The single field row seeded for table 7 (key 70).
    EXPECT_EQ(tela->qModeloCampo->RecordCount(), 1);
    // In browse state both edit panels stay disabled.
    EXPECT_FALSE(tela->pnlTabela->isEnabled());
    EXPECT_FALSE(tela->pnlSistemas->isEnabled());

    // Every type in use: the moves towards the current list have nothing to move.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(tela->pnlSistemas->isEnabled());
    // Editing an existing table unlocks the lists but keeps its database table name locked.
    EXPECT_FALSE(tela->ldbTabelaBanco->isEnabled());
    // With Etiqueta moved over, the available list is empty, so both include actions turn off
    // while removal stays on.
    tela->actIncluiTodosModelos->trigger();
    EXPECT_TRUE(tela->lstModelosDisponiveis->count() == 0);
    EXPECT_FALSE(tela->actIncluiModelo->isEnabled());
    EXPECT_FALSE(tela->actIncluiTodosModelos->isEnabled());
    EXPECT_TRUE(tela->actRetiraModelo->isEnabled());
    // Cancel puts the lists back as stored.
    tela->ToolNavigator1->CancelaSemPerguntar();
    EXPECT_EQ(Textos(tela->lstModelosAtuais), QStringList{QStringLiteral("Documento")});
    EXPECT_EQ(Textos(tela->lstModelosDisponiveis), QStringList{QStringLiteral("Etiqueta")});
}

TEST_F(TabelasCamposTela, SystemsAndTypesMovedBetweenListsAreSavedAsRows)
{
    AbreTabela(7);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    // By the action on the selection, by double click, and all at once.
    Item(tela->lstSistemasDisponiveis, QStringLiteral("Fiscal"))->setSelected(true);
    // Fiscal moves by the action on the selection, then a double click on Kova in the current list
    // sends it back to available.
    tela->actIncluiSistema->trigger();
    emit tela->lstSistemasAtuais->itemDoubleClicked(Item(tela->lstSistemasAtuais, QStringLiteral("Kova")));
    EXPECT_EQ(Textos(tela->lstSistemasAtuais), QStringList{QStringLiteral("Fiscal")});
    EXPECT_EQ(Textos(tela->lstSistemasDisponiveis), (QStringList{QStringLiteral("Financeiro"), QStringLiteral("Kova")}));
    emit tela->lstSistemasDisponiveis->itemDoubleClicked(Item(tela->lstSistemasDisponiveis, QStringLiteral("Kova")));
    tela->actIncluiTodosModelos->trigger();
    tela->qModelo->FieldByName(QStringLiteral("NOMETABELA"))->SetAsString(QStringLiteral("Produtos vendidos"));
    // The save writes one relation row per current entry: systems 2 and 3, types 1 and 2, together
    // with the new name.
    tela->ToolNavigator1->ButtonClick(nbGravar);

    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 7), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Relacoes("MODMODELORELTIPO", "FK_MODELOTIPO", 7), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The other table's rows stay as they were.
    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 8), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Linhas("SELECT NOMETABELA FROM MODMODELO WHERE PK_MODELO = 7").value(0).value(0).toString().trimmed(),
              QStringLiteral("Produtos vendidos"));
    // After a save the form is back in browse and the panel locks again.
    EXPECT_FALSE(tela->pnlSistemas->isEnabled());

    // A system taken away again leaves its row no more.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_EQ(Textos(tela->lstSistemasAtuais), (QStringList{QStringLiteral("Fiscal"), QStringLiteral("Kova")}));
    // Reopening for edit leaves no item selected in the current list.
    EXPECT_TRUE(tela->lstSistemasAtuais->selectedItems().isEmpty());
    Item(tela->lstSistemasAtuais, QStringLiteral("Fiscal"))->setSelected(true);
    tela->actRetiraSistema->trigger();
    tela->ToolNavigator1->ButtonClick(nbGravar);
    // Only Kova (system 2) stays, so the row for Fiscal (3) was deleted.
    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 7), QStringList{QStringLiteral("2")});
}

TEST_F(TabelasCamposTela, ANewTableIsSavedWithItsFieldsSystemsAndTypes)
{
    // The data page is entered before Novo, with no table located.
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->lstSistemasAtuais->count() == 0);
    EXPECT_EQ(tela->lstSistemasDisponiveis->count(), 3);
    // A positive key is assigned as soon as the insert starts, before anything is written; it
    // filters every check below.
    const qint64 chave = tela->qModelo->FieldByName(QStringLiteral("PK_MODELO"))->AsLargeInt();
    ASSERT_GT(chave, 0);
    tela->qModelo->FieldByName(QStringLiteral("TABELABANCO"))->SetAsString(QStringLiteral("ALLCLIFOR"));

    // "Nome Usual" is required: nothing is written.
    {
        // The scripted sink collects the message boxes raised inside this scope; the failed save
        // leaves qModelo in dsInsert.
        TKxScriptedMessageSink caixas;
        tela->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("O campo Nome Usual não pode estar em branco!")});
    }
    EXPECT_EQ(tela->qModelo->State(), dsInsert);
    tela->qModelo->FieldByName(QStringLiteral("NOMETABELA"))->SetAsString(QStringLiteral("Clientes"));

    // tnCampos drives the field dataset of the table being inserted; its required "Nome do Campo"
    // is checked the same way.
    tela->tnCampos->ButtonClick(nbNovo);
    EXPECT_TRUE(tela->pnlCampo->isEnabled());
    {
        TKxScriptedMessageSink caixas;
        tela->tnCampos->ButtonClick(nbGravar);
        EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("O campo Nome do Campo não pode estar em branco!")});
    }
    tela->qModeloCampo->FieldByName(QStringLiteral("CAMPOBANCO"))->SetAsString(QStringLiteral("NOME"));
    tela->qModeloCampo->FieldByName(QStringLiteral("NOMECAMPO"))->SetAsString(QStringLiteral("Nome"));
    tela->tnCampos->ButtonClick(nbGravar);
    EXPECT_FALSE(tela->pnlCampo->isEnabled());

    Item(tela->lstSistemasDisponiveis, QStringLiteral("Kova"))->setSelected(true);
    tela->actIncluiSistema->trigger();
    Item(tela->lstModelosDisponiveis, QStringLiteral("Documento"))->setSelected(true);
    tela->actIncluiModelo->trigger();
    tela->ToolNavigator1->ButtonClick(nbGravar);

    const QString filtro = QStringLiteral(" WHERE FK_MODELO = %1").arg(chave);
    const auto campos = kxsql::Select(m_db.Connection(),
                                      QStringLiteral("SELECT CAMPOBANCO, NOMECAMPO, CAMPOLOOP FROM MODMODELOCAMPO") + filtro);
    // One field row is expected, bound to the new key.
    ASSERT_EQ(campos.size(), 1);
    EXPECT_EQ(campos[0].value(0).toString().trimmed(), QStringLiteral("NOME"));
    EXPECT_EQ(campos[0].value(2).toString().trimmed(), QStringLiteral("N"));
    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", chave), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Relacoes("MODMODELORELTIPO", "FK_MODELOTIPO", chave), QStringList{QStringLiteral("1")});
    tela->LookUpForm1->Form()->Search();
    EXPECT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_MODELO"), chave));
}

TEST_F(TabelasCamposTela, ARowThatCannotBeWrittenUndoesTheWholeSave)
{
    AbreTabela(7);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    // All available systems move over, adding rows for systems 1 and 3.
    tela->actIncluiTodosSistemas->trigger();
    tela->qModelo->FieldByName(QStringLiteral("NOMETABELA"))->SetAsString(QStringLiteral("Alterada"));
    // The system went away meanwhile: its row breaks the reference.
    m_db.Execute({"DELETE FROM ALLSISTEMAS WHERE PK_SISTEMAS = 3"});
    // The save throws; the checks after it expect the name update and the relation rows rolled
    // back together, leaving "Produtos" and system 2 only.
    EXPECT_ANY_THROW(tela->ToolNavigator1->ButtonClick(nbGravar));
    EXPECT_EQ(Linhas("SELECT NOMETABELA FROM MODMODELO WHERE PK_MODELO = 7").value(0).value(0).toString().trimmed(),
              QStringLiteral("Produtos"));
    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 7), QStringList{QStringLiteral("2")});
}

TEST_F(TabelasCamposTela, DeleteAsksAndTakesTheTablesRows)
{
    AbreTabela(7);
    {
        // IDNO answers the delete prompt, so the table stays.
        TKxScriptedMessageSink caixas{IDNO};
        tela->ToolNavigator1->ButtonClick(nbDeletar);
    }
    EXPECT_EQ(Linhas("SELECT 1 FROM MODMODELO WHERE PK_MODELO = 7").size(), 1);
    {
        // IDYES confirms: the table goes with its system, type and field rows, table 8's row
        // stays, and the current systems list is emptied.
        TKxScriptedMessageSink caixas{IDYES};
        tela->ToolNavigator1->ButtonClick(nbDeletar);
    }
    EXPECT_TRUE(Linhas("SELECT 1 FROM MODMODELO WHERE PK_MODELO = 7").isEmpty());
    EXPECT_TRUE(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 7).isEmpty());
    EXPECT_TRUE(Relacoes("MODMODELORELTIPO", "FK_MODELOTIPO", 7).isEmpty());
    EXPECT_TRUE(Linhas("SELECT 1 FROM MODMODELOCAMPO WHERE FK_MODELO = 7").isEmpty());
    EXPECT_EQ(Relacoes("MODMODELOSISTEMAS", "FK_SISTEMAS", 8), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(tela->lstSistemasAtuais->count() == 0);
}

} // namespace
