// The freight-bill screen, offscreen, over notes received through the
// invoicing facade: the two checks of a save, the receipt never offered to a
// bill handed over by a receipt wizard, and the fiscal receipt and its
// cancelling of a bill that carried two notes.
#include "../../invoicing/notaentrada_fixture.h"

#include "fraconhecimentotransporte.h"
#include "frmconhecimentodetransporte.h"

#include "conhecimentotransportenotalink.h"
#include "pedidonotanaturezaextra.h"

#include "dcmetamanager.h"
#include "kxmessagesink.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Purchases 901 and 902; freight bill 900 of 100,00 under freight operation
// 33 with its nature row, carrying both.
class FrmConhecimentoDeTransporteTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, CONHECIMENTOTRANSPORTE, "
                      "SENTIDO) VALUES (33, 'FRETE', '1', '1', 'E')"});
        Compra(901, "30");
        Compra(902, "30");
        Compra(900, "100", {}, {{QStringLiteral("FK_OPERNOTA"), 33}});
        Insere(QStringLiteral("PEDIDONOTANATUREZAEXTRA"), {{QStringLiteral("PK_PEDIDONOTANATUREZAEXTRA"), 900},
                                                           {QStringLiteral("FK_PEDIDONOTA"), 900},
                                                           {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                                                           {QStringLiteral("FK_CFOP"), QStringLiteral("C1")},
                                                           {QStringLiteral("VLRCONTABIL"), D("100")}});
        m_db.Execute({"INSERT INTO CONHECIMENTOTRANSPNOTALINK (PK_CONHECIMENTOTRANSP, FK_PEDIDONOTACONHECIMENTO, "
                      "FK_PEDIDONOTAORIGEM) VALUES (1, 900, 901)",
                      "INSERT INTO CONHECIMENTOTRANSPNOTALINK (PK_CONHECIMENTOTRANSP, FK_PEDIDONOTACONHECIMENTO, "
                      "FK_PEDIDONOTAORIGEM) VALUES (2, 900, 902)"});
    }

    std::unique_ptr<TFrmConhecimentoDeTransporte> Abre(QObject* recebida = nullptr)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("ACTCOMCONHTRA"));
        if (recebida)
            m_acao->setData(QVariant::fromValue(recebida));
        auto tela = std::make_unique<TFrmConhecimentoDeTransporte>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->show();
        return tela;
    }

    static void Fecha(std::unique_ptr<TFrmConhecimentoDeTransporte>& tela)
    {
        tela->hide();
        tela->DestroyForm();
        tela.reset();
    }

    std::unique_ptr<QAction> m_acao;
};

TEST_F(FrmConhecimentoDeTransporteTest, ASaveNeedsANatureRowWithAnAccountingValue)
{
    struct Caso {
        const char* Nome;
        const char* Sql;
        bool Valida;
        QStringList Mensagens;
    };
    const Caso casos[] = {
        {"nature with value", "", true, {}},
        {"value 0", "UPDATE PEDIDONOTANATUREZAEXTRA SET VLRCONTABIL = 0", false,
         {TFrmConhecimentoDeTransporte::MsgSemValorContabil}},
        {"no nature row", "DELETE FROM PEDIDONOTANATUREZAEXTRA", false,
         {TFrmConhecimentoDeTransporte::MsgSemNatureza, TFrmConhecimentoDeTransporte::MsgSemValorContabil}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        if (*caso.Sql)
            m_db.Execute({QString::fromLatin1(caso.Sql)});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(900));
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(tela->NaturezaValida(), caso.Valida);
        EXPECT_EQ(caixas.Texts(), caso.Mensagens);
        Fecha(tela);
    }
}

TEST_F(FrmConhecimentoDeTransporteTest, FiscalReceiptAndItsCancelOfABillCarryingTwoNotes)
{
    auto tela = Abre();
    ASSERT_TRUE(tela->CarregaBusiness(900));
    EXPECT_EQ(tela->Nota()->GetConhecimentoTransp()->RecordCount(), 2);
    ASSERT_TRUE(tela->actProcessarRecebimentoFiscal->isEnabled());
    EXPECT_FALSE(tela->actCancelarRecebimentoFiscal->isEnabled());
    tela->actProcessarRecebimentoFiscal->trigger();
    EXPECT_EQ(Status(900), 3);
    EXPECT_FALSE(TitulosFornecedor(900).isEmpty());
    EXPECT_FALSE(tela->actProcessarRecebimentoFiscal->isEnabled());
    ASSERT_TRUE(tela->actCancelarRecebimentoFiscal->isEnabled());

    TKxScriptedMessageSink caixas({IDYES});
    tela->actCancelarRecebimentoFiscal->trigger();
    EXPECT_EQ(caixas.Texts().value(0), QStringLiteral("Deseja Cancelar o Recebimento Fiscal?"));
    EXPECT_NE(Status(900), 3);
    EXPECT_FALSE(tela->actCancelarRecebimentoFiscal->isEnabled());
    Fecha(tela);

    // Handed over by a receipt wizard: no receipt of its own.
    TNotaEntrada recebida;
    ASSERT_TRUE(recebida.LoadByPk(900));
    recebida.setProperty("Parametro", 3);
    auto consulta = Abre(&recebida);
    EXPECT_EQ(consulta->Nota()->PKValue().toLongLong(), 900);
    EXPECT_FALSE(consulta->actProcessarRecebimentoFiscal->isEnabled());
    Fecha(consulta);
}

// Custom instalments are offered only under a condition that asks for them.
TEST_F(FrmConhecimentoDeTransporteTest, CustomPaymentFollowsTheBillsCondition)
{
    m_db.Execute({"INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (85, 'CUSTOM', 5)",
                  "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (87, 'OUTRA', 7)"});
    const struct {
        int Condicao;
        bool Habilitado;
    } casos[] = {{2, false}, {85, true}, {87, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Condicao);
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET FK_CONDPAGTO = %1 WHERE PK_PEDIDONOTA = 900")
                          .arg(caso.Condicao)});
        auto tela = Abre();
        ASSERT_TRUE(tela->CarregaBusiness(900));
        // The button's own state: the group around it follows the edit mode.
        EXPECT_EQ(!tela->btnPagamentoCustomizado->testAttribute(Qt::WA_ForceDisabled), caso.Habilitado);
        Fecha(tela);
    }
}

} // namespace
