/*
 * Tests the editor that lets a user hide controls of a screen for a chosen user. SetUp inserts
 * MARIA (11) and JOSE (12) with cells 101 and 102, grants the actConfiguraVisibilidade activity
 * only to MARIA's cell, and hooks the editor's AplicaConfiguracaoUsuario into TFormPadraoGeral.
 * Screens opened later therefore follow the choices saved for whoever is logged in. Login sets the
 * current cooperator, loads that user's rights and points TEnvironmentPesist's user key at the id,
 * so it must run before a screen is opened for that user. The tests open the editor through Abre
 * on a TFrmAlvoVisibilidade and cover its list, live toggling, refusal to close without a user,
 * per-user saving, keeping a user's other settings, and the access right.
 */
#include "frmconfiguravisibilidadeobjtos.h"

#include "checkacess.h"
#include "cooperador.h"
#include "environmentpesist.h"
#include "formpadraogeral.h"
#include "kxcombobox.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "testdatabase.h"
#include "visibilidadeobjetos.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// A register screen with one control of each listed kind, and two that are not
// listed (an edit without a name, a plain edit).
class TFrmAlvoVisibilidade : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmAlvoVisibilidade(QWidget* parent = nullptr) : TFormPadraoGeral(parent)
    {
        resize(500, 400);
        edtNome = new TLabelDBEdit(this);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        edtNome->SetCaption(QStringLiteral("Nome"));
        cmbTipo = new TLabelDBComboBox(this);
        cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
        cmbTipo->SetCaption(QStringLiteral("Tipo"));
        // The group box's title serves as its caption in the editor's list.
        grpEndereco = new QGroupBox(QStringLiteral("Endereço"), this);
        grpEndereco->setObjectName(QStringLiteral("grpEndereco"));
        chkAtivo = new TLabelDbCheckBox(this);
        chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
        // The check box's caption comes from setText, yet it is still listed as "chkAtivo -
        // Ativo".
        chkAtivo->setText(QStringLiteral("Ativo"));
        auto* semNome = new TLabelDBEdit(this);
        semNome->SetCaption(QStringLiteral("Sem nome"));
        auto* simples = new QLineEdit(this);
        simples->setObjectName(QStringLiteral("edtSimples"));
    }

    TLabelDBEdit* edtNome;
    TLabelDBComboBox* cmbTipo;
    QGroupBox* grpEndereco;
    TLabelDbCheckBox* chkAtivo;
};

namespace {

// Users MARIA (11, with the right to the editor) and JOSE (12, without).
class VisibilidadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last insert finds the activity by its alias through a sub-select and takes its key
        // from the generator; only cell 101 gets it, so JOSE lacks the right.
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'MARIA', 'MARIA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'JOSE', 'JOSE', '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (101, 'CADASTRO')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (102, 'VENDAS')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (101, 101, 11)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (102, 102, 12)",
            "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, PARAMETROS) "
            "SELECT GEN_ID(WFCELULAATIVIDADE, 1), 101, PK_ATIVIDADE, '' FROM WFATIVIDADE WHERE APELIDO = 'actConfiguraVisibilidade'",
        });
        // Restored to nullptr in TearDown, so the hook only applies during these tests.
        TFormPadraoGeral::AplicaConfiguracaoUsuario = &TFrmConfiguraVisibilidadeObjtos::AplicaConfiguracaoUsuario;
        Login(11);
    }

    void TearDown() override
    {
        TFormPadraoGeral::AplicaConfiguracaoUsuario = nullptr;
        // Clears the key source that Login and the settings test install.
        TEnvironmentPesist::UserKeySource = nullptr;
        // Drops the access object that Login loaded through CheckAcess.
        FreeCheckAcess();
    }

    // Any id other than 11 is named JOSE; a test calls this again to switch users before opening a
    // new screen.
    void Login(int id)
    {
        TCooperador* user = GetCooperador();
        user->SetId(id);
        user->SetNome(id == 11 ? QStringLiteral("MARIA") : QStringLiteral("JOSE"));
        user->SetStatus(QStringLiteral("0"));
        user->SetAdminLogin(false);
        // Loads the rights of this id, which Abre consults when deciding whether the editor may
        // open.
        CheckAcess()->Carrega(id, false, false);
        // Settings read or written from now on are keyed by this user's id.
        TEnvironmentPesist::UserKeySource = [id] { return qint64(id); };
    }

    // Returns the column-0 text of every top-level row, in list order.
    static QStringList Itens(const TFrmConfiguraVisibilidadeObjtos& editor)
    {
        QStringList itens;
        for (int i = 0; i < editor.KxCheckList1->topLevelItemCount(); ++i)
            itens << editor.KxCheckList1->topLevelItem(i)->text(0);
        return itens;
    }

    // Returns the row whose control has the given object name, skipping rows without a control, or
    // -1 when none matches.
    static int Linha(const TFrmConfiguraVisibilidadeObjtos& editor, const QString& nome)
    {
        for (int i = 0; i < editor.KxCheckList1->topLevelItemCount(); ++i)
            if (editor.Controle(i) && editor.Controle(i)->objectName() == nome)
                return i;
        return -1;
    }

    static void EscolheUsuario(TFrmConfiguraVisibilidadeObjtos& editor, const QString& login)
    {
        // findText gives -1 for an absent login, leaving the index at -1 so the assertion fails
        // and names the login.
        editor.ComboBox1->setCurrentIndex(editor.ComboBox1->findText(login));
        ASSERT_GE(editor.ComboBox1->currentIndex(), 0) << login.toStdString();
    }

    // Deferred deletions are delivered after the close, so the QPointer goes null when the editor
    // accepted the close and stays valid when it refused.
    static void Fecha(QPointer<TFrmConfiguraVisibilidadeObjtos>& editor)
    {
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A new screen, shown as the launcher shows it; its warnings about the
    // edits bound to no data set are no concern here.
    std::unique_ptr<TFrmAlvoVisibilidade> AbreTela()
    {
        auto tela = std::make_unique<TFrmAlvoVisibilidade>();
        tela->CreateForm();
        tela->show();
        m_sink.Clear();
        return tela;
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
};

TEST_F(VisibilidadeTest, ListsTheCaptionedControlsAndTogglesThemAtOnce)
{
    auto tela = AbreTela();
    // Abre returns the editor, or nullptr when the logged user lacks the right.
    QPointer<TFrmConfiguraVisibilidadeObjtos> editor = TFrmConfiguraVisibilidadeObjtos::Abre(tela.get());
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->CaptionBase(), QStringLiteral("Configura a Visibilidade do Objetos."));
    // Rows read "objectName - caption" in creation order; the edit without a name and the plain
    // QLineEdit are left out.
    EXPECT_EQ(Itens(*editor), (QStringList{QStringLiteral("edtNome - Nome"), QStringLiteral("cmbTipo - Tipo"),
                                          QStringLiteral("grpEndereco - Endereço"), QStringLiteral("chkAtivo - Ativo")}));
    EXPECT_TRUE(editor->ComboBox1->findText(QStringLiteral("MARIA")) >= 0);
    EXPECT_TRUE(editor->ComboBox1->findText(QStringLiteral("JOSE")) >= 0);
    // No user is chosen when the editor opens.
    EXPECT_EQ(editor->ComboBox1->currentIndex(), -1);

    QTreeWidgetItem* item = editor->KxCheckList1->topLevelItem(Linha(*editor, QStringLiteral("chkAtivo")));
    // Column 1 holds the visibility, checked for a control that is shown.
    EXPECT_EQ(item->checkState(1), Qt::Checked);
    // Unchecking hides the control on the live screen at once, before anything is saved.
    item->setCheckState(1, Qt::Unchecked);
    EXPECT_TRUE(tela->chkAtivo->isHidden());
    item->setCheckState(1, Qt::Checked);
    EXPECT_FALSE(tela->chkAtivo->isHidden());
    // Deleted directly, because a close without a chosen user is refused.
    delete editor.data();
}

TEST_F(VisibilidadeTest, ClosingWithoutAUserIsRefused)
{
    auto tela = AbreTela();
    QPointer<TFrmConfiguraVisibilidadeObjtos> editor = TFrmConfiguraVisibilidadeObjtos::Abre(tela.get());
    ASSERT_FALSE(editor.isNull());
    // The close is refused with one message, and the editor stays alive and visible.
    Fecha(editor);
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(m_sink.Texts(), QStringList{QStringLiteral("Selecione um Usuario")});
    delete editor.data();
}

TEST_F(VisibilidadeTest, ChoiceSavedForAUserFollowsThatUserOnly)
{
    {
        auto tela = AbreTela();
        QPointer<TFrmConfiguraVisibilidadeObjtos> editor = TFrmConfiguraVisibilidadeObjtos::Abre(tela.get());
        ASSERT_FALSE(editor.isNull());
        editor->KxCheckList1->topLevelItem(Linha(*editor, QStringLiteral("edtNome")))->setCheckState(1, Qt::Unchecked);
        editor->KxCheckList1->topLevelItem(Linha(*editor, QStringLiteral("grpEndereco")))
            ->setCheckState(1, Qt::Unchecked);
        // Choosing JOSE after the toggles makes the close save them for him, without any message.
        EscolheUsuario(*editor, QStringLiteral("JOSE"));
        Fecha(editor);
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    }

    // JOSE sees the screen as chosen for him, wherever he logs in.
    Login(12);
    // Only the two unchecked controls are hidden; the others keep their default visibility.
    auto deJose = AbreTela();
    EXPECT_TRUE(deJose->edtNome->isHidden());
    EXPECT_TRUE(deJose->grpEndereco->isHidden());
    EXPECT_FALSE(deJose->cmbTipo->isHidden());
    EXPECT_FALSE(deJose->chkAtivo->isHidden());

    // MARIA, who made the choice, still sees everything.
    Login(11);
    auto deMaria = AbreTela();
    EXPECT_FALSE(deMaria->edtNome->isHidden());
    EXPECT_FALSE(deMaria->grpEndereco->isHidden());

    // Kept in the database under JOSE's own settings of that screen.
    EXPECT_EQ(TVisibilidadeObjetos::Carrega(12, QStringLiteral("FrmAlvoVisibilidade")).value(QStringLiteral("edtNome"),
                                                                                            true),
              false);
    // Nothing was saved for MARIA, so her map is empty.
    EXPECT_TRUE(TVisibilidadeObjetos::Carrega(11, QStringLiteral("FrmAlvoVisibilidade")).isEmpty());
}

TEST_F(VisibilidadeTest, SavingKeepsTheUsersOtherSettingsOfTheScreen)
{
    // The same name serves as the settings name for MakeKey and as the owner's object name.
    const QString key = TEnvironmentPesist::MakeKey(12, QStringLiteral("FrmAlvoVisibilidade"));
    {
        // This key source stays installed after the block, so the reader below also uses user 12.
        TEnvironmentPesist::UserKeySource = [] { return qint64(12); };
        QObject dono;
        dono.setObjectName(QStringLiteral("FrmAlvoVisibilidade"));
        TEnvironmentPesist pesist(&dono);
        // A grid width is stored under JOSE's key first, to see whether saving the visibility
        // keeps it.
        pesist.SetValue(QStringLiteral("Grade.Largura"), QStringLiteral("Integer"), 120);
        pesist.Save();
    }
    // Salva writes only the visibility of chkAtivo for the same user and screen.
    TVisibilidadeObjetos::Salva(12, QStringLiteral("FrmAlvoVisibilidade"), {{QStringLiteral("chkAtivo"), false}});

    QObject dono;
    dono.setObjectName(QStringLiteral("FrmAlvoVisibilidade"));
    TEnvironmentPesist pesist(&dono);
    // The reader's key comes from the owner's object name and the installed source, matching the
    // key computed above.
    EXPECT_EQ(pesist.Key(), key);
    EXPECT_EQ(pesist.ReadValue(QStringLiteral("Grade.Largura")).toInt(), 120);
    // The visibility sits under a "Visibilidade." prefix in the same settings as the grid width,
    // which survived the save.
    EXPECT_EQ(pesist.ReadValue(QStringLiteral("Visibilidade.chkAtivo")).toBool(), false);
}

TEST_F(VisibilidadeTest, OnlyAUserWithTheRightOpensTheEditor)
{
    auto tela = AbreTela();
    // The screen was opened by MARIA, but the right is checked against whoever is logged in when
    // Abre runs.
    Login(12);
    EXPECT_EQ(TFrmConfiguraVisibilidadeObjtos::Abre(tela.get()), nullptr);
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.contains(QStringLiteral("não tem")));
    // A refused open leaves no editor as a child of the screen.
    EXPECT_TRUE(tela->findChildren<TFrmConfiguraVisibilidadeObjtos*>().isEmpty());

    Login(11);
    QPointer<TFrmConfiguraVisibilidadeObjtos> editor = TFrmConfiguraVisibilidadeObjtos::Abre(tela.get());
    EXPECT_FALSE(editor.isNull());
    // Deleted directly, because closing it without a chosen user would be refused.
    delete editor.data();
}

} // namespace

#include "visibilidade_test.moc"
