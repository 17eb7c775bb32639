/*
 * Drives the cell wizard TmanCelula, its list TmanCelulaList and the manager opened from a menu
 * action against a test database seeded in SetUp. Each test opens the wizard with Abre and moves
 * it forward with Avanca. Selection forms never run their own loop: the modal runner answers them
 * by ticking the keys last given to Marca. Database reads through Chaves and GetSQLValue then
 * check what the save wrote. TKxScriptedMessageSink collects every message and gives scripted
 * answers to questions, so confirmations and closings need no user. The checks show that the cell,
 * its users, companies and activity rights reach the database only when the last page is reached,
 * and all together or not at all.
 */
#include "mancelula.h"
#include "mancelulalist.h"
#include "mancelulamanager.h"
#include "mancooperadorlist.h"

#include "cadastro_fixture.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dm.h"
#include "formlauncher.h"
#include "manatividade.h"
#include "screenregistry.h"
#include "workflowscreens.h"

#include "grfrasel.h"
#include "kxboundedit.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "selpadrao.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using cadastro::Avanca;
using cadastro::Chaves;
using cadastro::Direitos;
using cadastro::Mostrado;

// Users ANA (9101), BRUNO (9102), the inactive IVO (9103) and a reserved user
// 0; a second company (9401); a register activity ACTMANCLI (9301) in the
// module 185; the cell COMPRAS (9001) holding ANA and company 1. The
// selection forms answer from a script instead of a modal loop.
class ManCelulaTest : public ::testing::Test {
protected:
    // Seeds the rows the tests rely on and routes every modal dialog through the fixture, so no
    // test blocks on a dialog's own event loop.
    void SetUp() override
    {
        // A start-up run earlier in the process may leave the grids a freed dictionary.
        TKxDbGrid::SetDictionaryManager(nullptr);
        // Company 9401 copies municipality, preference, state and person type from company 1, so
        // its row fills the same required columns. Activity 9301 hangs under 185 through
        // FK_ATIVIDADE. Cell 9001 gets ANA and the reserved user 0 as members, and company 1.
        db.Execute({
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (9101, 'ANA', 'Ana', '0')"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) "
                           "VALUES (9102, 'BRUNO', 'Bruno', '0')"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (9103, 'IVO', 'Ivo', '1')"),
            QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) "
                           "VALUES (0, 'SISTEMA', 'Sistema', '0')"),
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf, "
                           "tipoPessoa) SELECT 9401, 'Filial Sul', Fk_Municipio, Fk_Preferencia, fk_uf, tipoPessoa "
                           "FROM ALLEMPRESAS WHERE PK_Empresas = 1"),
            QStringLiteral("INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
                           "VALUES (185, NULL, 'actModTeste', 'Cadastros', '1', 20, '0')"),
            QStringLiteral("INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS, "
                           "PARAMETROS) VALUES (9301, 185, 'ACTMANCLI', 'Clientes', '0', 1, '0', "
                           "'<ROOT><Definicoes><Tipo ValueType=\"String\" Value=\"CAD\"/></Definicoes></ROOT>')"),
            QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME, STATUS) VALUES (9001, 'COMPRAS', '1')"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                           "VALUES (9001, 9001, 9101)"),
            QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                           "VALUES (9002, 9001, 0)"),
            QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) VALUES (9001, 9001, 1)"),
        });
        // Every dialog that would run modally while this runner is set comes here. Selection forms
        // go to RespondeSelecao, which ticks m_marcar and fills m_oferecidos and m_tituloSel with
        // what the form offered and its title; the tests read both afterwards.
        KxSetModalRunner([this](QDialog* dialog) {
            auto* sel = qobject_cast<TSelPadrao*>(dialog);
            if (!sel)
                return m_outro ? m_outro(dialog) : int(QDialog::Rejected);
            return cadastro::RespondeSelecao(sel, m_marcar, m_oferecidos, m_tituloSel);
        });
    }
    void TearDown() override
    {
        // The runner captures this, so it must not outlive the fixture; later tests get the normal
        // modal loop again.
        KxSetModalRunner(nullptr);
        // NomePrograma is static and NamesOfMissingKeysAndCompanySources sets it case by case;
        // clearing it keeps the next test out of CTB mode.
        TmanCelula::NomePrograma.clear();
    }

    // An id of -1 opens a new cell, which is still given a positive key at once. CreateForm builds
    // and reads the data before the wizard is shown; the caller owns the returned wizard.
    std::unique_ptr<TmanCelula> Abre(int id, const QString& nome)
    {
        auto wizard = std::make_unique<TmanCelula>(id, nome);
        wizard->CreateForm();
        wizard->show();
        return wizard;
    }
    // Replaces, not extends, the keys the next selection forms tick.
    void Marca(QList<int> keys) { m_marcar = std::move(keys); }
    // The cell's right on an activity, as the activity page leaves it.
    static void Concede(TmanCelula& wizard, int atividade, const QString& parametros)
    {
        // Writes straight into the activity frame's dataset, skipping the tree. FK_CELULA takes
        // the wizard's own key so the row belongs to the cell being edited. Post keeps the row in
        // memory only; it reaches the database with the rest of the cell on the last page.
        TKxDataSet* rights = wizard.fraAtividades->qCelulaAtividade;
        rights->Append();
        rights->FieldByName(QStringLiteral("FK_ATIVIDADE"))->SetAsInteger(atividade);
        rights->FieldByName(QStringLiteral("FK_CELULA"))->SetAsInteger(wizard.IdCelula());
        rights->FieldByName(QStringLiteral("PARAMETROS"))->SetAsString(parametros);
        rights->Post();
    }

    TKxTestDatabase db;
    // Keys the scripted selection forms tick, set through Marca.
    QList<int> m_marcar;
    // Keys the last selection form offered, filled by RespondeSelecao.
    QList<int> m_oferecidos;
    QString m_tituloSel;
    // Handler for dialogs that are not selection forms; empty means they are rejected.
    std::function<int(QDialog*)> m_outro;
};

TEST_F(ManCelulaTest, NewCellIsSavedWholeAtTheLastPageAndItsUserGetsItsRights)
{
    TKxScriptedMessageSink sink;
    auto wizard = Abre(-1, QStringLiteral("Vendas"));
    // The key exists before anything is saved: the check further down finds no WFCELULA row with
    // it until the last page.
    const int id = wizard->IdCelula();
    ASSERT_GT(id, 0);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Manutenção de Células - Vendas"));

    // One step forward from the first page lands on the cell's own data page, tsCelula.
    Avanca(*wizard, 1);
    ASSERT_EQ(wizard->Pages->currentWidget(), wizard->tsCelula);
    // DESCRICAO can only be set with qCelula in edit state.
    wizard->qCelula->Edit();
    wizard->qCelula->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Equipe de vendas"));

    Avanca(*wizard, 1);
    Marca({9102});
    // The runner answers the form, ticking only 9102.
    wizard->SelecionaCooperadores();
    EXPECT_EQ(m_tituloSel, QStringLiteral("Seleção de Cooperadores"));
    // Inactive and reserved users are not offered.
    EXPECT_TRUE(m_oferecidos.contains(9101));
    // ANA (status '0') is offered; IVO (status '1') and the reserved user 0 are not.
    EXPECT_FALSE(m_oferecidos.contains(9103));
    EXPECT_FALSE(m_oferecidos.contains(0));
    // The grid shows the login BRUNO for the stored key 9102, not the key itself.
    EXPECT_EQ(Mostrado(wizard->grdCooperadores, 0), QStringLiteral("BRUNO"));

    Avanca(*wizard, 1);
    Marca({9401});
    wizard->SelecionaEmpresas();
    EXPECT_EQ(m_tituloSel, QStringLiteral("Seleção de Empresas"));
    EXPECT_EQ(Mostrado(wizard->grdEmpresas, 0), QStringLiteral("Filial Sul"));

    Avanca(*wizard, 1);
    ASSERT_EQ(wizard->Pages->currentWidget(), wizard->tsAtividades);
    // The activity page grants the register activity with every right; the edit right is then taken away.
    QTreeWidgetItem* node = wizard->fraAtividades->NoDaAtividade(9301);
    ASSERT_NE(node, nullptr);
    wizard->fraAtividades->Tree->setCurrentItem(node);
    // AlternaNo ticks the node as a click on its box would, and a newly granted activity starts
    // with every right ticked.
    wizard->fraAtividades->AlternaNo(node);
    ASSERT_TRUE(TmanAtividade::Marcado(node));
    wizard->fraAtividades->chkAlteracao->setChecked(false);
    // PermissaoClick carries the unticked edit box into the cell's rights row for the current
    // node, which is why the node was made current first.
    wizard->fraAtividades->PermissaoClick();
    // Nothing reaches the database before the last page.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA WHERE PK_CELULA = %1").arg(id)), QList<int>{});

    Avanca(*wizard, 1);
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsFim);
    // Reaching tsFim is what saves; on failure the sink's texts say why.
    EXPECT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    // After a good save only Finish is left: going back or cancelling can no longer undo what was
    // written.
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    EXPECT_FALSE(wizard->btnCancFinish->isEnabled());
    EXPECT_TRUE(wizard->btnFinish->isEnabled());

    const QString onde = QStringLiteral(" WHERE FK_CELULA = %1").arg(id);
    // NOME and STATUS come back in one value, so "Vendas/1" checks both: the name given at open
    // and status '1' for a new cell.
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("WFCELULA"), QStringLiteral("NOME || '/' || STATUS"),
                          QStringLiteral("WHERE PK_CELULA = %1").arg(id))
                  .toString(),
              QStringLiteral("Vendas/1"));
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("WFCELULA"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("WHERE PK_CELULA = %1").arg(id))
                  .toString(),
              QStringLiteral("Equipe de vendas"));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR") + onde), QList<int>{9102});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_EMPRESA FROM WFCELULAEMPRESA") + onde), QList<int>{9401});
    // Exactly one row each, with the keys picked on the pages: 9102, 9401 and 9301.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ATIVIDADE FROM WFCELULAATIVIDADE") + onde), QList<int>{9301});

    // The rights checker reads them for the cell's user at his next login.
    TCheckAcess checker(db.Connection());
    // Loads the rights of BRUNO, the only member of the new cell.
    checker.Carrega(9102, false, false);
    EXPECT_TRUE(checker.TemAcesso(QStringLiteral("actmancli")));
    // "1011": the second character, the edit right, is 0 because chkAlteracao was unticked before
    // the save.
    EXPECT_EQ(checker.GetDireitos(), QStringLiteral("1011"));
    TCheckAcess other(db.Connection());
    // ANA belongs only to COMPRAS, which has no right on ACTMANCLI, so she gets no access.
    other.Carrega(9101, false, false);
    EXPECT_FALSE(other.TemAcesso(QStringLiteral("ACTMANCLI")));
}

// A click on the box of a tree entry, where the user ticks it.
void ClicaNaCaixa(QTreeWidget* tree, QTreeWidgetItem* node)
{
    // Scrolls the node into view first, so visualItemRect gives a rectangle inside the viewport.
    tree->scrollToItem(node);
    // Builds the option a view item would be painted with, so the style reports where it draws
    // this item's box, whatever the style's metrics.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(node);
    // The check indicator rectangle is laid out only when the option says the item has one.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = node->text(0);
    const QRect caixa = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, caixa.center());
}

// A click on the box of a check box.
void ClicaNaCaixa(QCheckBox* check)
{
    QStyleOptionButton option;
    option.initFrom(check);
    // The indicator rectangle is in the check box's own coordinates, the same ones mouseClick uses
    // on the widget.
    const QRect caixa = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, caixa.center());
}

// The rights as a user gives them, with the mouse: the leaf's box ticked, one
// right unticked. They are saved with the cell, shown again when the cell is
// reopened, and read by the rights checker for the cell's user.
TEST_F(ManCelulaTest, RightsTickedWithTheMouseAreSavedAndReadBack)
{
    TKxScriptedMessageSink sink;
    {
        auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
        // Four steps from the first page reach the activity page: cell data, users, companies,
        // activities.
        Avanca(*wizard, 4);
        ASSERT_EQ(wizard->Pages->currentWidget(), wizard->tsAtividades);
        TmanAtividade* frame = wizard->fraAtividades;
        QTreeWidgetItem* node = frame->NoDaAtividade(9301);
        ASSERT_NE(node, nullptr);
        // The mouse click both ticks the node and makes it current, which shows the rights boxes
        // for it.
        ClicaNaCaixa(frame->Tree, node);
        ASSERT_TRUE(TmanAtividade::Marcado(node));
        ASSERT_TRUE(frame->chkAlteracao->isVisible());
        // A new grant starts with the edit right ticked.
        EXPECT_TRUE(frame->chkAlteracao->isChecked());
        ClicaNaCaixa(frame->chkAlteracao);
        EXPECT_FALSE(frame->chkAlteracao->isChecked());
        // The step to tsFim saves; the block then ends and destroys the wizard before the database
        // is read.
        Avanca(*wizard, 1);
        ASSERT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ATIVIDADE FROM WFCELULAATIVIDADE WHERE FK_CELULA = 9001")),
              QList<int>{9301});
    {
        TCheckAcess checker(db.Connection());
        checker.Carrega(9101, false, false);
        EXPECT_TRUE(checker.TemAcesso(QStringLiteral("ACTMANCLI")));
        EXPECT_EQ(checker.GetDireitos(), QStringLiteral("1011"));
    }

    {
        auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
        // Reopened, the wizard rebuilds the tree from the saved rights.
        Avanca(*wizard, 4);
        TmanAtividade* frame = wizard->fraAtividades;
        QTreeWidgetItem* node = frame->NoDaAtividade(9301);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(TmanAtividade::Marcado(node));
        // The rights boxes show the current node's rights, so the node is made current before they
        // are read.
        frame->Tree->setCurrentItem(node);
        EXPECT_TRUE(frame->chkInclusao->isChecked());
        // The edit right unticked by mouse in the first wizard came back unticked.
        EXPECT_FALSE(frame->chkAlteracao->isChecked());
        EXPECT_TRUE(frame->chkExclusao->isChecked());

        // Unticked with the mouse and saved: the right goes.
        ClicaNaCaixa(frame->Tree, node);
        EXPECT_FALSE(TmanAtividade::Marcado(node));
        Avanca(*wizard, 1);
        ASSERT_TRUE(wizard->Salvo());
        EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ATIVIDADE FROM WFCELULAATIVIDADE WHERE FK_CELULA = 9001")),
                  QList<int>{});
    }
    TCheckAcess checker(db.Connection());
    checker.Carrega(9101, false, false);
    // With the row gone, ANA loses the access she had above.
    EXPECT_FALSE(checker.TemAcesso(QStringLiteral("ACTMANCLI")));
}

TEST_F(ManCelulaTest, FailedSaveRollsBackTheWholeCell)
{
    TKxScriptedMessageSink sink;
    auto wizard = Abre(-1, QStringLiteral("Quebrada"));
    const int id = wizard->IdCelula();
    Marca({9101, 9102});
    wizard->SelecionaCooperadores();
    // Grants 9301 without the tree; Direitos builds the rights parameters for include, edit and
    // delete.
    Concede(*wizard, 9301, Direitos("Sim", "Sim", "Sim"));
    // A company the database does not know: its row fails after the cell and its users went in.
    wizard->qCelulaEmpresa->Append();
    wizard->qCelulaEmpresa->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(987654);
    wizard->qCelulaEmpresa->Post();

    // Five steps from the first page reach tsFim, which tries the save.
    Avanca(*wizard, 5);
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsFim);
    EXPECT_FALSE(wizard->Salvo());
    // Exactly one message, the error from the failed insert.
    ASSERT_EQ(sink.Count(), 1);
    // Either the text names the table or it carries "Erro"; both are accepted since the database's
    // wording is not fixed here.
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("WFCELULAEMPRESA"), Qt::CaseInsensitive) ||
                sink.Last().Text.contains(QStringLiteral("Erro")))
        << sink.Last().Text.toStdString();

    // The cell and its user rows went in before the company failed and are gone too: the whole
    // save ran as one unit and was undone.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA WHERE PK_CELULA = %1").arg(id)), QList<int>{});
    const QString onde = QStringLiteral(" WHERE FK_CELULA = %1").arg(id);
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR") + onde), QList<int>{});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ATIVIDADE FROM WFCELULAATIVIDADE") + onde), QList<int>{});
    // The edits stay in memory.
    EXPECT_EQ(wizard->qCelulaCooperador->RecordCount(), 2);

    // Nothing was saved: the user may go back, mend the edits and save again.
    EXPECT_TRUE(wizard->btnBack->isEnabled());
    EXPECT_TRUE(wizard->btnCancFinish->isEnabled());
    // Back from tsFim to the activity page, where the company rows can be mended.
    wizard->btnBack->click();
    // Locate makes the bad company row current, so Delete removes that one from memory.
    ASSERT_TRUE(wizard->qCelulaEmpresa->Locate(QStringLiteral("FK_EMPRESA"), 987654));
    wizard->qCelulaEmpresa->Delete();
    // The step to tsFim tries the save again with the mended data.
    Avanca(*wizard, 1);
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsFim);
    EXPECT_TRUE(wizard->Salvo());
    // Still one message: the good save adds none.
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_FALSE(wizard->btnBack->isEnabled());
    // The retry reuses the key drawn when the wizard opened.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA WHERE PK_CELULA = %1").arg(id)), QList<int>{id});
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR") + onde), (QList<int>{9101, 9102}));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_ATIVIDADE FROM WFCELULAATIVIDADE") + onde), QList<int>{9301});
}

TEST_F(ManCelulaTest, CancelledNewCellLeavesNoRow)
{
    // The scripted IDYES answers the closing question, so the cancel goes through.
    TKxScriptedMessageSink sink({IDYES});
    // The cell keys before the wizard opens; a cancelled new cell must leave the same list.
    const QList<int> antes = Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA"));
    auto wizard = Abre(-1, QStringLiteral("Efêmera"));
    Marca({9101});
    wizard->SelecionaCooperadores();
    // Three steps forward, short of tsFim, so nothing has been saved yet.
    Avanca(*wizard, 3);
    wizard->btnCancFinish->click();
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Deseja fechar o assistente?")});
    EXPECT_FALSE(wizard->Salvo());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA")), antes);
    // Cell 9001's seeded members 0 and 9101 remain. A row left by the new cell would make 9101
    // appear twice.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR WHERE FK_CELULA <> 1")),
              (QList<int>{0, 9101}));
}

TEST_F(ManCelulaTest, CellThatCannotBeReadClosesTheWizard)
{
    // With this table gone the wizard fails while reading the cell at open.
    db.Execute({QStringLiteral("DROP TABLE WFCELULAEMPRESA")});
    TKxScriptedMessageSink sink;
    auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
    EXPECT_EQ(sink.Count(), 1); // the read error
    // The wizard closes only after the event loop runs, so pending events are processed before it
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(wizard->isVisible());
    // The failed read ends the wizard as a rejection, the same as a cancel, with nothing saved.
    EXPECT_EQ(wizard->result(), int(QDialog::Rejected));
    EXPECT_FALSE(wizard->Salvo());
}

TEST_F(ManCelulaTest, ExistingCellShowsItsRowsAndSavesRemovalsAndAdditions)
{
    // The scripted IDYES answers the delete confirmation below.
    TKxScriptedMessageSink sink({IDYES});
    auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
    EXPECT_EQ(wizard->IdCelula(), 9001);
    // Two steps forward reach the users page.
    Avanca(*wizard, 2);
    ASSERT_EQ(wizard->qCelulaCooperador->RecordCount(), 2);
    // The grid order is not fixed, so the shown names are sorted before comparing.
    QStringList shown{Mostrado(wizard->grdCooperadores, 0), Mostrado(wizard->grdCooperadores, 1)};
    shown.sort();
    // A key without a listed user shows so.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ANA"), QStringLiteral("Não localizado.")}));

    // The reserved user's row goes with the grid's delete key, after a confirmation.
    ASSERT_TRUE(wizard->qCelulaCooperador->Locate(QStringLiteral("FK_COOPERADOR"), 0));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The grid's delete key removes its current row, but only after asking; the sink both records
    // the question and answers it.
    QApplication::sendEvent(wizard->grdCooperadores, &del);
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Confirma Exclusão?")});
    Marca({9101, 9102});
    // 9101 is already a member; the save below still leaves it once, beside 9102.
    wizard->SelecionaCooperadores();

    Avanca(*wizard, 1);
    // The grid shows company 1 by the same name NomeEmpresa gives.
    EXPECT_EQ(Mostrado(wizard->grdEmpresas, 0), wizard->NomeEmpresa(1));
    // Two more steps, past activities, reach tsFim and save.
    Avanca(*wizard, 2);
    ASSERT_TRUE(wizard->Salvo()) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR WHERE FK_CELULA = 9001")),
              (QList<int>{9101, 9102}));
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_EMPRESA FROM WFCELULAEMPRESA WHERE FK_CELULA = 9001")), QList<int>{1});
}

TEST_F(ManCelulaTest, NamesOfMissingKeysAndCompanySources)
{
    auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
    EXPECT_EQ(wizard->NomeCooperador(9102), QStringLiteral("BRUNO"));
    // User 0 has a row in WFCOOPERADOR, yet the lookup reports it as not found.
    EXPECT_EQ(wizard->NomeCooperador(0), QStringLiteral("Não localizado."));
    EXPECT_EQ(wizard->NomeEmpresa(9401), QStringLiteral("Filial Sul"));
    EXPECT_EQ(wizard->NomeEmpresa(123456), QStringLiteral("Não localizado."));

    struct Caso {
        const char* programa;
        bool ctb;
    } casos[] = {{"kova", false}, {"KovaCTB", true}, {"kovactb.exe", true}, {"Kova-Fiscal", false}};
    for (const Caso& c : casos) {
        TmanCelula::NomePrograma = QString::fromLatin1(c.programa);
        EXPECT_EQ(TmanCelula::ModoCTB(), c.ctb) << c.programa;
        const QString nomes = TmanCelula::SqlNomesEmpresas(TmanCelula::ModoCTB());
        const QString selecao = TmanCelula::SqlSelecaoEmpresas(TmanCelula::ModoCTB());
        // In CTB mode company names come from allCliFor, and the selection keeps rows with
        // cadEmpresa = 1; otherwise the selection reads viewAllEmpresas.
        EXPECT_EQ(nomes.contains(QStringLiteral("allCliFor")), c.ctb) << c.programa;
        EXPECT_EQ(selecao.contains(QStringLiteral("cadEmpresa = 1")), c.ctb) << c.programa;
        EXPECT_EQ(selecao.contains(QStringLiteral("viewAllEmpresas")), !c.ctb) << c.programa;
    }
}

TEST_F(ManCelulaTest, StockPlaceLookupFollowsTheCompanyRowAndEditsIt)
{
    // A stock place that belongs to company 1, the company cell 9001 already holds.
    db.Execute({
        QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (9501, 'DEPOSITO', 1)"),
    });
    auto wizard = Abre(9001, QStringLiteral("COMPRAS"));
    // Three steps forward reach the companies page.
    Avanca(*wizard, 3);
    ASSERT_EQ(wizard->qCelulaEmpresa->State(), dsBrowse);
    // Before the lookup runs, the current company row is put in edit state and the search is
    // limited to that row's company.
    wizard->Fk_LocalEstq->BeforeSearch(wizard->Fk_LocalEstq);
    EXPECT_EQ(wizard->qCelulaEmpresa->State(), dsEdit);
    // The filter takes FK_EMPRESA of the current row: company 1 gives "FK_EMPRESAS = 1".
    EXPECT_EQ(wizard->Fk_LocalEstq->LocateWhere(), QStringLiteral("FK_EMPRESAS = 1"));
    wizard->qCelulaEmpresa->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsInteger(9501);
    // Two more steps, past activities, reach tsFim and save.
    Avanca(*wizard, 2);
    ASSERT_TRUE(wizard->Salvo());
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_LOCALESTOQUE FROM WFCELULAEMPRESA WHERE FK_CELULA = 9001")),
              QList<int>{9501});
}

// --- the list of cells

class ManCelulaListTest : public ManCelulaTest {
protected:
    // Opens the list only after the base SetUp seeded COMPRAS, so the list shows it.
    void SetUp() override
    {
        ManCelulaTest::SetUp();
        list = std::make_unique<TmanCelulaList>();
        list->CreateForm();
        list->show();
    }
    // Row of the list whose caption is nome, or -1 when there is none.
    int Linha(const QString& nome) const { return list->GRFraSel->IndexOfCaption(nome); }

    std::unique_ptr<TmanCelulaList> list;
};

TEST_F(ManCelulaListTest, AddingOpensTheWizardOnlyForANewName)
{
    TKxScriptedMessageSink sink;
    QStringList abertos;
    // Records the title of each wizard the list opens and rejects it, as a cancelled wizard would
    // end.
    m_outro = [&abertos](QDialog* dialog) {
        if (auto* wizard = qobject_cast<TmanCelula*>(dialog))
            abertos.append(wizard->windowTitle());
        return int(QDialog::Rejected);
    };
    // A blank name opens nothing.
    list->AdicionaNome(QStringLiteral("   "));
    EXPECT_TRUE(abertos.isEmpty());

    try {
        // " compras " is trimmed and matched against COMPRAS without regard to case, so the list
        // throws instead of opening a wizard.
        list->AdicionaNome(QStringLiteral(" compras "));
        ADD_FAILURE() << "a duplicate name was accepted";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-Já existe Célula com este Nome!"));
    }
    EXPECT_TRUE(abertos.isEmpty());

    // The trimmed name goes into the wizard's title.
    list->AdicionaNome(QStringLiteral(" Financeiro "));
    EXPECT_EQ(abertos, QStringList{QStringLiteral("Manutenção de Células - Financeiro")});
    // Cancelled: no row.
    EXPECT_EQ(Linha(QStringLiteral("Financeiro")), -1);
}

TEST_F(ManCelulaListTest, DeletingAskedCellTakesItsLinksAlong)
{
    const int row = Linha(QStringLiteral("COMPRAS"));
    ASSERT_GE(row, 0);
    // Selects COMPRAS so the delete button acts on it.
    list->GRFraSel->List->setCurrentItem(list->GRFraSel->Item(row));
    EXPECT_TRUE(list->btnExc->isEnabled());

    {
        // Each sink lives in its own scope, so the IDNO answer cannot reach the second attempt.
        TKxScriptedMessageSink no({IDNO});
        // The question names the cell and warns that its users lose the rights it gave them; IDNO
        // keeps the cell.
        list->btnExcClick();
        ASSERT_EQ(no.Count(), 1);
        EXPECT_EQ(no.Last().Text, QStringLiteral("Deseja excluir a Célula COMPRAS? \r\nLembre-se que todos os "
                                                 "Colaboradores vinculados a está Célula \r\nperderão os direitos de "
                                                 "acesso registrados na mesma!"));
    }
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA WHERE PK_CELULA = 9001")), QList<int>{9001});

    // COMPRAS is selected again by caption, not by the earlier row number.
    list->GRFraSel->List->setCurrentItem(list->GRFraSel->Item(Linha(QStringLiteral("COMPRAS"))));
    TKxScriptedMessageSink yes({IDYES});
    list->btnExcClick();
    EXPECT_EQ(Chaves(QStringLiteral("SELECT PK_CELULA FROM WFCELULA WHERE PK_CELULA = 9001")), QList<int>{});
    // The cell's user links go with it.
    EXPECT_EQ(Chaves(QStringLiteral("SELECT FK_COOPERADOR FROM WFCELULACOOPERADOR WHERE FK_CELULA = 9001")),
              QList<int>{});
    EXPECT_EQ(Linha(QStringLiteral("COMPRAS")), -1);
}

TEST_F(ManCelulaListTest, ButtonsFollowTheRights)
{
    // From the cases, the first character gates add, the second edit and the third delete; the
    // fourth is 1 in every case.
    struct Caso {
        const char* direitos;
        bool add, edit, exc;
    } casos[] = {{"1111", true, true, true}, {"0001", false, false, false}, {"1001", true, false, false},
                 {"0111", false, true, true}};
    // A row is current, so edit and delete depend only on the rights.
    list->GRFraSel->List->setCurrentItem(list->GRFraSel->Item(0));
    for (const Caso& c : casos) {
        list->SetDireitos(QString::fromLatin1(c.direitos));
        EXPECT_EQ(list->btnAdd->isEnabled(), c.add) << c.direitos;
        EXPECT_EQ(list->btnEdit->isEnabled(), c.edit) << c.direitos;
        EXPECT_EQ(list->btnExc->isEnabled(), c.exc) << c.direitos;
    }
}

// The menu's action opens the manager through the form launcher with the
// user's rights, and the manager hands them on to the cell list.
TEST_F(ManCelulaTest, MenuActionOpensTheManagerWithTheUsersRights)
{
    // Cell 9001, which ANA belongs to, gets activity 14 with include only: Direitos("Sim", "Nao",
    // "Nao").
    db.Execute({
        QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
                       "VALUES (9001, 9001, 14, '%1')")
            .arg(Direitos("Sim", "Nao", "Nao")),
    });
    // Registers the screens so the launcher finds TmanCelulaManager by name.
    RegisterWorkflowScreens();
    ASSERT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TmanCelulaManager")));
    TDM dm(db.Connection());
    QAction* acao = dm.FindAction(QStringLiteral("actCelulaManager"));
    ASSERT_NE(acao, nullptr);
    // The global logged user becomes ANA, neither administrator nor MDI, and the global checker
    // loads her rights from her cell.
    TCooperador* user = GetCooperador();
    user->SetId(9101);
    user->SetStatus(QStringLiteral("0"));
    user->SetUtilizarMDI(false);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(9101, false, false);

    QString direitosManager, direitosLista, direitosUsuarios;
    // Each flag starts opposite to what the checks expect, so a dialog that never opens makes the
    // test fail.
    bool add = false, edit = true, editUsuario = true, excUsuario = true;
    // The manager's buttons open the cell list and the user list as further modal dialogs, which
    // come back into this same handler while the manager's branch is still running.
    m_outro = [&](QDialog* dialog) {
        if (auto* manager = qobject_cast<TmanCelulaManager*>(dialog)) {
            direitosManager = manager->Direitos();
            EXPECT_EQ(manager->CaptionBase(), QStringLiteral("@Gerenciador de Células"));
            manager->btnCelulas->click();
            manager->btnColaborador->click();
        } else if (auto* list = qobject_cast<TmanCelulaList*>(dialog)) {
            direitosLista = list->Direitos();
            add = list->btnAdd->isEnabled();
            edit = list->btnEdit->isEnabled();
        } else if (auto* users = qobject_cast<TmanCooperadorList*>(dialog)) {
            direitosUsuarios = users->Direitos();
            users->show();
            // A current row, so the user list's edit and delete depend only on the rights.
            users->GRFraSel->List->setCurrentItem(users->GRFraSel->Item(0));
            editUsuario = users->btnEdit->isEnabled();
            excUsuario = users->btnExc->isEnabled();
        }
        return int(QDialog::Rejected);
    };
    TKxScriptedMessageSink sink;
    acao->trigger();
    // "1001" is the include-only grant made above, handed from the logged user's rights to the
    // manager.
    EXPECT_EQ(direitosManager, QStringLiteral("1001")) << sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(direitosLista, QStringLiteral("1001"));
    EXPECT_TRUE(add);
    EXPECT_FALSE(edit);
    // The user list gets the same rights.
    EXPECT_EQ(direitosUsuarios, QStringLiteral("1001"));
    EXPECT_FALSE(editUsuario);
    EXPECT_FALSE(excUsuario);
    // Frees the global checker loaded for ANA, so later tests do not inherit her rights.
    FreeCheckAcess();
}

}  // namespace
