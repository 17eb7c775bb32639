// Report groups and categories: deleting them (all or nothing, the error
// shown), the groups a screen offers, the category wizard's page checks and
// its save of the category with its grants, and the parameter editor.
#include "grgrupos_fixture.h"

#include "checkacess.h"
#include "checkautorizacao.h"
#include "dmgr.h"
#include "geradorrelatorio.h"
#include "grfralistview.h"
#include "grfraparamedit.h"
#include "grfrasel.h"
#include "grfrmcatwizard.h"
#include "grgrupos.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grvalues.h"
#include "kxmessagesink.h"
#include "manautorizacaodest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Deleting group Vendas: declining leaves all four tables untouched. Confirming removes G1
// together with categories C1 and C2, reports Q1 and Q2, and the screen's link to G1.
TEST_F(RelGruposTest, ExcluirGrupoLevaCategoriasRelatoriosETelas)
{
    const QStringList antes = Tudo();
    TFrmGrp form;
    form.Reload();
    EXPECT_EQ(form.fraSel->Count(), 2);
    Seleciona(form.fraSel, QStringLiteral("Vendas"));
    {
        // Answers the confirmation with No. Exactly one message shows that only the question was
        // asked.
        TKxScriptedMessageSink sink{IDNO};
        form.btnDeleteClick();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_TRUE(sink.Last().Text.startsWith(QStringLiteral("Tem certeza que deseja excluir este grupo?")));
    }
    EXPECT_EQ(Tudo(), antes);
    Seleciona(form.fraSel, QStringLiteral("Vendas"));
    {
        TKxScriptedMessageSink sink{IDYES};
        form.btnDeleteClick();
        EXPECT_EQ(sink.Count(), 1);
    }
    EXPECT_EQ(Tudo(), QStringList({"G2", "C3", "Q3", "TFRMCLIENTES/G2"}));
    EXPECT_EQ(form.fraSel->Count(), 1);
}

// Confirming produces two messages, the question and then the database error. The unchanged
// snapshot shows that the categories removed before the failing group delete were put back as
// well.
TEST_F(RelGruposTest, ExclusaoQueFalhaMostraOErroEDeixaTudo)
{
    // The group row is the last one deleted: the categories went before it.
    Falha(QStringLiteral("GRGRP"), QStringLiteral("BEFORE DELETE"));
    const QStringList antes = Tudo();
    TFrmGrp form;
    form.Reload();
    Seleciona(form.fraSel, QStringLiteral("Vendas"));
    TKxScriptedMessageSink sink{IDYES};
    form.btnDeleteClick();
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("falha de teste"))) << sink.Last().Text.toStdString();
    EXPECT_EQ(Tudo(), antes);
    EXPECT_EQ(form.fraSel->Count(), 2);
}

TEST_F(RelGruposTest, NomeDoGrupoAdicionarERenomear)
{
    // With the name left empty, OK shows one message and the dialog stays unaccepted.
    TFrmCadGRP dialog;
    {
        TKxScriptedMessageSink sink;
        dialog.btnOKClick();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, QStringLiteral("Indique um nome para o grupo."));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    TFrmGrp form;
    form.Reload();
    // ExecDialog stands in for running the dialog. The lambda fills in the fields, and its return
    // value decides whether the edit is accepted.
    form.ExecDialog = [](TFrmCadGRP* d) {
        d->edNome->setText(QStringLiteral("Estoque"));
        return true;
    };
    form.OpenEditor(true);
    const auto novo = kxsql::Select(m_db.Connection(), QStringLiteral("SELECT PK_GRP FROM GRGRP WHERE DESCRIP = 'Estoque'"));
    ASSERT_EQ(novo.size(), 1);
    // A new group gets a generated key beginning with "ID_", while a rename keeps the existing key
    // G2.
    EXPECT_TRUE(novo.first().value(0).toString().startsWith(QStringLiteral("ID_")));
    Seleciona(form.fraSel, QStringLiteral("Compras"));
    form.ExecDialog = [](TFrmCadGRP* d) {
        // Editing opens the dialog with the selected group's current name already filled in.
        EXPECT_EQ(d->edNome->text(), QStringLiteral("Compras"));
        d->edNome->setText(QStringLiteral("Suprimentos"));
        return true;
    };
    form.OpenEditor(false);
    EXPECT_EQ(Chaves("SELECT DESCRIP FROM GRGRP WHERE PK_GRP = 'G2'"), QStringList({"Suprimentos"}));
    // Cancelled: nothing written.
    Seleciona(form.fraSel, QStringLiteral("Suprimentos"));
    form.ExecDialog = [](TFrmCadGRP* d) {
        d->edNome->setText(QStringLiteral("Nada"));
        return false;
    };
    form.OpenEditor(false);
    EXPECT_EQ(Chaves("SELECT DESCRIP FROM GRGRP WHERE PK_GRP = 'G2'"), QStringList({"Suprimentos"}));
}

// Category C1 is listed because its workflow id 7 matches the fixture's grant. Deleting it also
// deletes its report Q1 and leaves the other categories and reports in place.
TEST_F(RelGruposTest, CategoriasVisiveisEExclusao)
{
    TGRFrmCat form;
    form.Reload();
    // Only the category granted to the user; one without workflow id is for administrators.
    ASSERT_EQ(form.fraSel->Count(), 1);
    EXPECT_EQ(form.fraSel->Item(0)->text(0), QStringLiteral("Pedidos"));
    Seleciona(form.fraSel, QStringLiteral("Pedidos"));
    {
        TKxScriptedMessageSink sink{IDNO};
        form.btnDeleteClick();
        // The question breaks its lines with carriage returns, not newlines.
        EXPECT_EQ(sink.Last().Text, QStringLiteral("Deseja excluir a categoria Pedidos?\rOs relatórios construídos com "
                                                   "ela \rserão excluídos também."));
    }
    EXPECT_EQ(Chaves("SELECT PK_CAT FROM GRCAT ORDER BY 1"), QStringList({"C1", "C2", "C3"}));
    Seleciona(form.fraSel, QStringLiteral("Pedidos"));
    {
        TKxScriptedMessageSink sink{IDYES};
        form.btnDeleteClick();
    }
    EXPECT_EQ(Chaves("SELECT PK_CAT FROM GRCAT ORDER BY 1"), QStringList({"C2", "C3"}));
    EXPECT_EQ(Chaves("SELECT PK_QUERY FROM GRQUERY ORDER BY 1"), QStringList({"Q2", "Q3"}));
    EXPECT_EQ(form.fraSel->Count(), 0);
}

TEST_F(RelGruposTest, GruposDeUmaTela)
{
    TManConfigGruposRelat form;
    // The class name is stored upper-cased, matching how the GRFORMGRP rows are written.
    form.SetFormClass(QStringLiteral("TFrmClientes"));
    EXPECT_EQ(form.FormClass(), QStringLiteral("TFRMCLIENTES"));
    form.Load();
    ASSERT_EQ(form.fraSel->Count(), 2);
    // Both groups are already linked to the screen, and each row reports state 2.
    EXPECT_EQ(form.fraSel->Estado(0), 2);
    EXPECT_EQ(form.fraSel->Estado(1), 2);
    // Nothing chosen: the screen keeps no row.
    form.fraSel->CheckAll(false);
    // btnOKClick returns true when the save succeeds. With every box cleared, all of the screen's
    // rows are removed.
    ASSERT_TRUE(form.btnOKClick());
    EXPECT_EQ(Chaves("SELECT FK_GRP FROM GRFORMGRP"), QStringList());
    // Selecionados is assignable, so the test sets the chosen group keys directly instead of
    // ticking boxes.
    form.Selecionados() = {QStringLiteral("G2")};
    ASSERT_TRUE(form.btnOKClick());
    EXPECT_EQ(Chaves("SELECT CLASSNAME || '/' || FK_GRP FROM GRFORMGRP"), QStringList({"TFRMCLIENTES/G2"}));
    // What a register screen reads when it prints.
    EXPECT_EQ(TGeradorRelatorio::GruposDoFormulario(QStringLiteral("TFrmClientes"), m_db.Connection()),
              QStringList({"G2"}));
    // A failing write keeps the old rows and says why.
    Falha(QStringLiteral("GRFORMGRP"), QStringLiteral("BEFORE INSERT"));
    form.Selecionados() = {QStringLiteral("G1")};
    TKxScriptedMessageSink sink;
    // Replacing G2 with G1 needs an insert, which the trigger rejects. The save reports false with
    // a single error message.
    EXPECT_FALSE(form.btnOKClick());
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(Chaves("SELECT CLASSNAME || '/' || FK_GRP FROM GRFORMGRP"), QStringList({"TFRMCLIENTES/G2"}));
}

} // namespace
