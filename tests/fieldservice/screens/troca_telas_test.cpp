// The exchange screen offscreen: a machine exchanged from the navigator and
// its orders made; then deleted, leaving machines and exit lines as before.
#include "campotelas_fixture.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "mantrocaequipamento.h"
#include "trocaequipamento.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace campotest {
namespace {

class TrocaTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRECOUNITARIO, PRUNITARIOREAL, TOTALITEM, COBRAR) VALUES (501, 50, 'GER', 1, 900, 900, 900, '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '1')",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, FK_CLIFOR, "
            "DATASAIDA, MOTORISTA) VALUES (800, 1, 50, 100, '2026-12-01', 'PEDRO')",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, QTDECONTROLESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_LOCALESTOQUE) VALUES (801, "
            "800, 'M1', 'GER', 100, 'S', 'S', 501, 31)",
        });
        // The second argument is the machine's situation: M1 starts in 'L' and N1 in 'D'.
        Equipamento(QStringLiteral("M1"), QStringLiteral("L"));
        Equipamento(QStringLiteral("N1"), QStringLiteral("D"));
    }
    // Snapshot of machine situations, exit lines and the counts of exit and return headers, joined
    // by '#', used to compare the state before and after.
    QString Estado()
    {
        return Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO ORDER BY 1")) +
               QStringLiteral("#") +
               Texto(QStringLiteral("SELECT PK_SAIDAEQUIPAMENTOITEM, SITUACAO, MOTIVO FROM MANSAIDAEQUIPAMENTOITEM "
                                    "ORDER BY 1")) +
               QStringLiteral("#") + Texto(QStringLiteral("SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTO")) +
               QStringLiteral("#") + Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO"));
    }
};

// A full cycle on one screen: an exchange saved, orders refused while editing, the edit cancelled,
// the exchange deleted, then a second exchange saved and its orders made.
TEST_F(TrocaTelasTest, AMachineIsExchangedItsOrdersMadeAndAnExchangeWithoutOrdersDeleted)
{
    // Taken before the screen touches anything, so the delete can be compared against it.
    const QString antes = Estado();
    TmanTrocaEquipamento tela;
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.windowTitle(), "Troca de Equipamento");
    // Exactly one of the two buttons is hidden: the order button and the note button are never
    // shown together.
    EXPECT_NE(tela.btnGerarPedidoSaidaEntrada->isHidden(), tela.btnGerarNota->isHidden());
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    tela.ldbFk_EquipamentoEntrada->setText(QStringLiteral("M1"));
    tela.btIncluirEntradaEquipamento->click();
    ASSERT_EQ(tela.dbgEntradaEquipamento->rowCount(), 1);
    EXPECT_EQ(tela.ldbFK_CONTRATOSERVICO->text(), "CTR000789");
    EXPECT_EQ(tela.lblQtdeControleEntrada->text(), "Horimetro");
    // N1 goes out in M1's place with reading 12.
    tela.ldbFk_EquipamentoSaida->setText(QStringLiteral("N1"));
    tela.QTDECONTROLESAIDA->setText(QStringLiteral("12"));
    tela.btIncluirSaidaEquipamento->click();
    ASSERT_EQ(tela.dbgSaidaEquipamento->rowCount(), 1);
    tela.Troca()->Entrada()->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("JOAO"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    // Once saved, both machines are in situation 'L'.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO ORDER BY 1")),
              "M1 L|N1 L");
    // The saved exchange has a positive key, kept to check that the cancel below leaves the record
    // as it was.
    const qint64 chave = tela.Troca()->Chave();
    ASSERT_GT(chave, 0);

    // Orders are asked for while editing: refused until saved.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    {
        // The single Yes answers the confirmation; the refusal box follows because the record is
        // still being edited.
        TKxScriptedMessageSink caixas({IDYES});
        tela.GerarPedidos();
        EXPECT_EQ(caixas.Texts(), (QStringList{QStringLiteral("Confirma \"Criação de Pedidos\" ?"),
                                               QStringLiteral("Antes de gerar Pedido grave as informações!")}));
    }
    // Cancelling with Yes leaves edit mode on the same record.
    Clica(tela.ToolNavigator1, nbCancelar, {IDYES});
    EXPECT_FALSE(tela.Troca()->EmEdicao());
    EXPECT_EQ(tela.Troca()->Chave(), chave);

    // Deleted without orders: everything as before the exchange.
    EXPECT_TRUE(Clica(tela.ToolNavigator1, nbDeletar, {IDYES}).contains(QStringLiteral("Exclusão Realizada !")));
    EXPECT_EQ(Estado(), antes);

    // Another one, and its orders.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbNovo), QStringList{});
    tela.ldbFk_EquipamentoEntrada->setText(QStringLiteral("M1"));
    tela.btIncluirEntradaEquipamento->click();
    tela.ldbFk_EquipamentoSaida->setText(QStringLiteral("N1"));
    tela.QTDECONTROLESAIDA->setText(QStringLiteral("12"));
    tela.btIncluirSaidaEquipamento->click();
    tela.Troca()->Entrada()->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("JOAO"));
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbGravar), QStringList{});
    {
        TKxScriptedMessageSink caixas({IDYES});
        tela.GerarPedidos();
        // value(1) is the box after the confirmation; value gives an empty string when there is
        // none, so a missing box fails the comparison instead of crashing.
        EXPECT_EQ(caixas.Texts().value(1), QStringLiteral("Pedido Entrada e Saída gerado com Sucesso !"));
    }
    // One entry order 'E' and one exit order 'S' are stored.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPOPEDIDO FROM FATPEDIDO ORDER BY 1")), "E|S");
    // With the orders made, the button is disabled so they cannot be made twice.
    EXPECT_FALSE(tela.btnGerarPedidoSaidaEntrada->isEnabled());
}

} // namespace
} // namespace campotest
