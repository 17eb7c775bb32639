// "Consultas": the stored report list with its rights, standard reports and
// the delete of a report with its layouts.
#include "grmodelos_fixture.h"

namespace {

TEST_F(RelModelosTest, BotoesSeguemOsDireitosEExcluirPedeAlterar)
{
    // Stores report Q1 so each case below has a report node named "Relatório Q1" to select.
    GravaRelatorio(QStringLiteral("Q1"));
    struct Caso {
        const char *ins, *alt, *exc;
        bool adicionar, editar, excluir;
    };
    // Each case gives the insert, alter and delete rights as the texts passed to Direitos,
    // followed by the enabled states expected for the add, edit and delete buttons.
    const Caso casos[] = {
        {"Sim", "Sim", "Sim", true, true, true},
        {"Não", "Sim", "Não", false, true, false},
        // The delete right alone does not delete.
        {"Sim", "Não", "Sim", true, false, false},
    };
    for (const Caso& caso : casos) {
        Direitos(caso.ins, caso.alt, caso.exc);
        // A new form is built for each case, so its buttons are computed from that case's rights.
        TGRFrmQuery form;
        form.show();
        Pump();
        form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Relatório Q1")));
        // The buttons are recomputed explicitly after each change of the current item.
        form.UpdateButtons();
        EXPECT_EQ(form.btnAdd->isEnabled(), caso.adicionar) << caso.ins << caso.alt << caso.exc;
        EXPECT_EQ(form.btnEdit->isEnabled(), caso.editar) << caso.ins << caso.alt << caso.exc;
        EXPECT_EQ(form.btnDelete->isEnabled(), caso.excluir) << caso.ins << caso.alt << caso.exc;
        // A group node is no report.
        form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Vendas")));
        form.UpdateButtons();
        // Only edit is checked on the group node; add and delete are not asserted there.
        EXPECT_FALSE(form.btnEdit->isEnabled());
    }
}

TEST_F(RelModelosTest, RelatorioCatalogadoAbreOAssistenteDeCatalogo)
{
    TGRFrmQuery form;
    form.show();
    Pump();
    form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Etiquetas")));
    QString aberto;
    // FechaModal is set up before the double-click; the assertion expects aberto to then hold the
    // class name of the dialog the double-click opened.
    FechaModal(&aberto);
    emit form.Tree->Tree->itemDoubleClicked(form.Tree->Tree->currentItem(), 0);
    EXPECT_EQ(aberto, QStringLiteral("TFrmImportaRel"));
}

TEST_F(RelModelosTest, RelatorioPadraoSoComLoginAdmin)
{
    GravaRelatorio(QStringLiteral("Q1"), QStringLiteral("1"));
    // An administrator without the ADMIN login is refused as anyone.
    Info()->IsAdmin = true;
    TKxScriptedMessageSink sink;
    TGRFrmQuery form;
    form.show();
    Pump();
    form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Relatório Q1")));
    QString aberto;
    // With IsAdmin alone, both clicks only show their refusal texts, edit's first, and the GRQUERY
    // row stays.
    form.btnEdit->click();
    form.btnDelete->click();
    EXPECT_EQ(sink.Texts(), QStringList({TGRFrmQuery::MsgPadraoEditar, TGRFrmQuery::MsgPadraoExcluir}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE PK_QUERY = 'Q1'")), 1);

    // With AdminLogin also set, edit opens the query wizard and delete asks its confirmation
    // instead of refusing.
    Info()->AdminLogin = true;
    sink.Clear();
    FechaModal(&aberto);
    form.btnEdit->click();
    EXPECT_EQ(aberto, QStringLiteral("TGRFrmQueryWizard"));
    form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Relatório Q1")));
    // IDYES confirms the question, so the GRQUERY row, the GRLAYOUT rows whose DESCRICAO is the
    // report key, and the tree node must all be gone.
    sink.Answer(IDYES);
    form.btnDelete->click();
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Deseja excluir este consulta?")}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE PK_QUERY = 'Q1'")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = 'Q1'")), 0);
    EXPECT_EQ(NoDe(form.Tree->Tree, QStringLiteral("Relatório Q1")), nullptr);
}

TEST_F(RelModelosTest, ExcluirRecusadoOuComFalhaGuardaRelatorioELayouts)
{
    GravaRelatorio(QStringLiteral("Q1"));
    TGRFrmQuery form;
    form.show();
    Pump();
    form.Tree->Tree->setCurrentItem(NoDe(form.Tree->Tree, QStringLiteral("Relatório Q1")));
    // The sink answers the confirmation with IDNO, so neither the report row nor its layout row
    // may be deleted.
    TKxScriptedMessageSink sink{IDNO};
    form.btnDelete->click();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE PK_QUERY = 'Q1'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = 'Q1'")), 1);

    // The layouts' delete fails: the report's own delete is undone with it.
    m_db.Execute({"CREATE EXCEPTION E_LAYOUT_TESTE 'layout travado'",
                  "CREATE TRIGGER T_LAYOUT_TESTE FOR GRLAYOUT BEFORE DELETE AS BEGIN EXCEPTION E_LAYOUT_TESTE; END"});
    // The sink is cleared so Count and Last see only this click's messages: the confirmation and
    // then the error.
    sink.Clear();
    sink.Answer(IDYES);
    form.btnDelete->click();
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("layout travado"))) << sink.Last().Text.toStdString();
    // Both counts still being 1 shows that the GRQUERY delete is undone together with the failed
    // GRLAYOUT delete.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE PK_QUERY = 'Q1'")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = 'Q1'")), 1);
}

} // namespace
