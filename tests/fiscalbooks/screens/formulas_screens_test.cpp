// The formula library and the variables of the formula editor, offscreen:
// what the list stores, a formula still used refused on delete, and a
// variable kept, edited under its locked name and deleted.
#include "fraequac.h"
#include "frmformlalibctbe.h"
#include "frmformulalibctbelist.h"
#include "grcalctable.h"
#include "grfrmeditvar.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FormulasTelaTest : public ::testing::Test {
protected:
    QStringList Formulas()
    {
        QStringList linhas;
        for (const auto& linha : kxsql::Select(m_db.Connection(), QStringLiteral("SELECT DESCRICAO, FORMULA FROM "
                                                                                 "FINMALHAFORMULAVALOR ORDER BY 1")))
            linhas << linha[0].toString() + QLatin1Char('=') + linha[1].toString();
        return linhas;
    }

    QStringList Variaveis(TFraEquac& frame)
    {
        QStringList nomes;
        for (int i = 0; i < frame.Vars->topLevelItemCount(); ++i)
            nomes << frame.Vars->topLevelItem(i)->text(0) + QLatin1Char('=') + frame.Vars->topLevelItem(i)->text(1);
        return nomes;
    }

    TKxTestDatabase m_db;
};

TEST_F(FormulasTelaTest, ListaAdicionaEditaEExclui)
{
    TfrmFormulaLibCtbeList lista;
    lista.AbreFormulas();
    EXPECT_FALSE(lista.btnEditar->isEnabled());
    // The dialog as the user fills it: the formula typed, the description.
    QString formula, descricao;
    lista.ExecutaDialogo = [&](TFrmFormlaLibCtbe* dialogo) {
        dialogo->Prepara();
        dialogo->FraEquac->Calc->SetCalcString(formula);
        dialogo->edtDescricao->setText(descricao);
        return dialogo->Confirma();
    };
    formula = QStringLiteral("@:Nominal+@:Juros");
    descricao = QStringLiteral("Total");
    lista.Executa(QStringLiteral("ADICIONAR"));
    ASSERT_EQ(Formulas().size(), 1);
    EXPECT_TRUE(Formulas().first().startsWith(QStringLiteral("Total=")));
    EXPECT_TRUE(lista.btnEditar->isEnabled());

    formula = QStringLiteral("100");
    descricao = QStringLiteral("Cem");
    lista.Executa(QStringLiteral("EDITAR"));
    EXPECT_EQ(Formulas(), QStringList({"Cem=100"}));

    lista.Executa(QStringLiteral("EXCLUIR"));
    EXPECT_TRUE(Formulas().isEmpty());
}

TEST_F(FormulasTelaTest, FormulaEmUsoNaoSeExclui)
{
    m_db.Execute({
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
        "INSERT INTO FINMALHAFORMULAVALOR (PK_MALHAFORMULAVALOR, DESCRICAO, FORMULA) VALUES (7, 'Nominal', '@:Nominal')",
        "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'A', '1')",
        "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
        "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, FK_FORMULAVALOR) VALUES (101, 11, 7)",
    });
    TfrmFormulaLibCtbeList lista;
    lista.AbreFormulas();
    try {
        lista.Executa(QStringLiteral("EXCLUIR"));
        ADD_FAILURE() << "excluiu a fórmula em uso";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Registro já está em uso não é possível exclui-lo!")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Formulas(), QStringList({"Nominal=@:Nominal"}));
    EXPECT_EQ(lista.qFormula->RecordCount(), 1);
}

TEST_F(FormulasTelaTest, VariavelCriadaEditadaComNomeTravadoEExcluida)
{
    TFrmFormlaLibCtbe dialogo;
    dialogo.Prepara();
    TFraEquac& frame = *dialogo.FraEquac;
    QString nome, valor;
    bool nomeTravado = false;
    frame.ExecutaDialogoVar = [&](TGRFrmEditVar* var) {
        nomeTravado = var->edName->isReadOnly();
        if (!nomeTravado)
            var->edName->setText(nome);
        var->edValue->setText(valor);
        return true;
    };
    nome = QStringLiteral("TAXA");
    valor = QStringLiteral("1,5");
    frame.EditaVariavel(QStringLiteral("NOVO"));
    nome = QStringLiteral("D'AGUA");
    valor = QString();  // empty counts as 0
    frame.EditaVariavel(QStringLiteral("NOVO"));
    EXPECT_FALSE(nomeTravado);
    EXPECT_EQ(Variaveis(frame), QStringList({"D'AGUA=0", "TAXA=1,5"}));

    frame.Vars->setCurrentItem(frame.Vars->topLevelItem(1));
    nome = QStringLiteral("OUTRO");
    valor = QStringLiteral("2,25");
    frame.EditaVariavel(QStringLiteral("EDITAR"));
    EXPECT_TRUE(nomeTravado);
    EXPECT_EQ(Variaveis(frame), QStringList({"D'AGUA=0", "TAXA=2,25"}));

    frame.Vars->setCurrentItem(frame.Vars->topLevelItem(1));
    ASSERT_TRUE(frame.btnAddVar->isEnabled());
    frame.btnAddVar->click();
    EXPECT_EQ(frame.GetFormula(), QStringLiteral("&:TAXA"));
    frame.EditaVariavel(QStringLiteral("EXCLUIR"));
    EXPECT_EQ(Variaveis(frame), QStringList({"D'AGUA=0"}));
}

TEST_F(FormulasTelaTest, ArvoreDeCamposSoAdicionaFolhas)
{
    TFrmFormlaLibCtbe dialogo;
    dialogo.Prepara();
    TFraEquac& frame = *dialogo.FraEquac;
    QTreeWidgetItem* campos = frame.Tree->topLevelItem(0);
    ASSERT_NE(campos, nullptr);
    EXPECT_EQ(campos->text(0), QStringLiteral("Campos"));
    ASSERT_EQ(campos->childCount(), 4);
    QTreeWidgetItem* titulo = campos->child(0);
    EXPECT_EQ(titulo->text(0), QStringLiteral("Valores_do_Titulo"));
    EXPECT_EQ(titulo->childCount(), 13);
    EXPECT_EQ(campos->child(3)->childCount(), 20);
    frame.Tree->setCurrentItem(titulo);
    EXPECT_FALSE(frame.btnAddTree->isEnabled());
    frame.Tree->setCurrentItem(titulo->child(0));
    ASSERT_TRUE(frame.btnAddTree->isEnabled());
    frame.btnAddTree->click();
    frame.Tree->setCurrentItem(titulo->child(6));
    frame.btnAddTree->click();
    EXPECT_EQ(frame.GetFormula(), QStringLiteral("@:Nominal+@:Juros"));
}

}  // namespace
