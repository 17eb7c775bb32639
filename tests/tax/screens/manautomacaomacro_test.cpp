// The fiscal formula automations, offscreen: a rule needs its five fields in
// screen order, a rule copied to three states where one already has it adds
// two rows (saved with the automation), an automation a product uses cannot
// be deleted, products are bound and unbound with the automation's save, and
// the state dialog allows OK only with a state ticked.
#include "frmreplautomacaomacro.h"
#include "manautomacaomacro.h"
#include "telasfiscais_fixture.h"

#include "kxlocatecode.h"
#include "labeldbedit.h"

#include <QGroupBox>
#include <QPushButton>

namespace manautomacaomacro_test {

using telasfiscais::Clica;
using telasfiscais::Valor;

class ManAutomacaoMacroTest : public telasfiscais::TTelasFiscaisTest {
protected:
    void SetUp() override
    {
        TTelasFiscaisTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('RJ', 'Rio de Janeiro') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('PR', 'Paraná') MATCHING (Pk_UF)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO) VALUES (11, 'VENDA', 'S')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('0501010001', 'VENDA PF', '1', '1')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('0501010002', 'VENDA PJ', '1', '1')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (1, 'REVENDA')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (2, 'SEM USO')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 1, 11, 'SP', 'SP', '0501010001', '0501010002')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (2, 1, 11, 'SP', 'MG', '0501010001', '0501010002')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (3, 2, 11, 'SP', 'SP', '0501010001', '0501010002')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_AUTOMACAOMACRO) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P3', 'ARRUELA', 'ARRUELA')",
            "ALTER SEQUENCE FATAUTOMACAOMACRO RESTART WITH 20",
            "ALTER SEQUENCE FATAUTOMACAOMACROADJ RESTART WITH 40",
        });
    }

    TManAutomacaoMacro* AbreAutomacao(int codigo)
    {
        auto* tela = Cria<TManAutomacaoMacro>();
        Abre(tela, tela->LookUpForm1, QStringLiteral("CODIGO"), codigo);
        return tela;
    }
};

TEST_F(ManAutomacaoMacroTest, RegraPedeSeusCincoCamposNaOrdem)
{
    auto* tela = AbreAutomacao(2);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(Clica(tela->tnAdj, nbNovo).isEmpty());
    EXPECT_TRUE(tela->grpRegra->isEnabled());
    struct Passo {
        const char* coluna;
        QVariant valor;
        const char* mensagem;
    } const passos[] = {
        {"FK_OPERNOTA", 11, "O campo Operação de Nota não pode estar em branco!"},
        {"FK_UF", QStringLiteral("RJ"), "O campo UF Origem não pode estar em branco!"},
        {"FK_UFDESTINO", QStringLiteral("RJ"), "O campo UF Destino não pode estar em branco!"},
        {"FK_MACROPF", QStringLiteral("0501010001"), "O campo Fórmula Fiscal Pessoa Física não pode estar em branco!"},
        {"FK_MACROPJ", QStringLiteral("0501010002"), "O campo Fórmula Fiscal Pessoa Jurídica não pode estar em branco!"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.coluna);
        EXPECT_EQ(Clica(tela->tnAdj, nbGravar), QStringList{QString::fromUtf8(passo.mensagem)});
        tela->qAutomacaoMacroAdj->FieldByName(QString::fromLatin1(passo.coluna))->SetValue(passo.valor);
    }
    EXPECT_TRUE(Clica(tela->tnAdj, nbGravar).isEmpty());
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATAUTOMACAOMACROADJ WHERE FK_AUTOMACAOMACRO = 2")).toInt(), 2);

    // Formulas offered: active ones of the operation's direction.
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    tela->lcMacroPF->OnEnter(tela->lcMacroPF);
    EXPECT_EQ(tela->lcMacroPF->LocateWhere(), QStringLiteral("MacroAtiva = '1' and Saida = '1'"));
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(ManAutomacaoMacroTest, ReplicaParaTresDestinosComUmJaPresenteAdicionaDois)
{
    auto* tela = AbreAutomacao(1);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(tela->qAutomacaoMacroAdj->Locate(QStringLiteral("PK_AUTOMACAOMACROADJ"), 1));
    EXPECT_TRUE(tela->btnVariosDestinos->isEnabled());
    tela->ReplicaRegra(false, {QStringLiteral("RJ"), QStringLiteral("MG"), QStringLiteral("PR")});
    EXPECT_EQ(tela->qAutomacaoMacroAdj->RecordCount(), 4);
    // A cancelled dialog gives no state and adds nothing.
    tela->ReplicaRegra(true, {});
    EXPECT_EQ(tela->qAutomacaoMacroAdj->RecordCount(), 4);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATAUTOMACAOMACROADJ")).toInt(), 3);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(FK_UFDESTINO, ',') FROM (SELECT FK_UFDESTINO FROM FATAUTOMACAOMACROADJ "
                                   "WHERE FK_AUTOMACAOMACRO = 1 ORDER BY FK_UFDESTINO)"))
                  .toString(),
              QStringLiteral("MG,PR,RJ,SP"));
}

TEST_F(ManAutomacaoMacroTest, AutomacaoUsadaPorProdutoNaoEExcluida)
{
    auto* usada = AbreAutomacao(1);
    EXPECT_EQ(Clica(usada->ToolNavigator1, nbDeletar),
              QStringList{QStringLiteral("Este registro não pode ser excluído !!! Já cadastrado no PRODUTO !!!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATAUTOMACAOMACRO WHERE PK_AUTOMACAOMACRO = 1")).toInt(), 1);

    auto* livre = AbreAutomacao(2);
    EXPECT_EQ(Clica(livre->ToolNavigator1, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATAUTOMACAOMACRO WHERE PK_AUTOMACAOMACRO = 2")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATAUTOMACAOMACROADJ WHERE FK_AUTOMACAOMACRO = 2")).toInt(), 0);
}

TEST_F(ManAutomacaoMacroTest, ProdutosVinculadosEDesvinculadosComAGravacao)
{
    auto* tela = AbreAutomacao(2);
    EXPECT_FALSE(tela->btnAdicionarProdutos->isEnabled());
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    EXPECT_TRUE(tela->btnAdicionarProdutos->isEnabled());
    EXPECT_FALSE(tela->btnExcluirProdutos->isEnabled());
    tela->AdicionaProdutos({QStringLiteral("P2"), QStringLiteral("P3")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(PK_PRODUTO, ',') FROM (SELECT PK_PRODUTO FROM FATPRODUTO "
                                   "WHERE FK_AUTOMACAOMACRO = 2 ORDER BY PK_PRODUTO)"))
                  .toString(),
              QStringLiteral("P2,P3"));
    EXPECT_EQ(tela->qSelProdutoAutomacaoMacro->RecordCount(), 2);

    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    ASSERT_TRUE(tela->qSelProdutoAutomacaoMacro->Locate(QStringLiteral("PK_PRODUTO"), QStringLiteral("P3")));
    tela->grdProdutos->SetRowSelected(true);
    tela->AtualizaBotoes();
    EXPECT_TRUE(tela->btnExcluirProdutos->isEnabled());
    {
        TKxScriptedMessageSink sink({IDYES});
        tela->ExcluiProdutos();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral(
                                    "Confirma exclusão dos produtos da tabela de automação das fórmulas fiscais ?")});
    }
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FK_AUTOMACAOMACRO FROM FATPRODUTO WHERE PK_PRODUTO = 'P3'")).isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_AUTOMACAOMACRO FROM FATPRODUTO WHERE PK_PRODUTO = 'P2'")).toInt(), 2);
}

TEST_F(ManAutomacaoMacroTest, DialogoDeEstadosSoConfirmaComEstadoMarcado)
{
    TfrmReplAutomacaoMacro dialogo;
    EXPECT_FALSE(dialogo.btnOk->isEnabled());
    ASSERT_TRUE(dialogo.qEstados->Locate(QStringLiteral("PK_UF"), QStringLiteral("RJ")));
    dialogo.grdEstados->SetRowSelected(true);
    dialogo.AtualizaBotoes();
    EXPECT_TRUE(dialogo.btnOk->isEnabled());
    EXPECT_EQ(dialogo.Selecionados(), QStringList{QStringLiteral("RJ")});
    dialogo.btnDesmarcaTodos->click();
    EXPECT_FALSE(dialogo.btnOk->isEnabled());
    EXPECT_TRUE(dialogo.Selecionados().isEmpty());
}

}  // namespace manautomacaomacro_test
