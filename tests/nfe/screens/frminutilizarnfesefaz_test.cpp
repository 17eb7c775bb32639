// The voiding screen offscreen: the year proposed, the last number following
// the first, refusals shown before anything is sent, and the authority's
// reason shown whatever the outcome.
#include "frminutilizarnfesefaz.h"

#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDate>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class InutilizarNFeTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_envia = TFrmInutilizarNFeSefaz::Envia;
        TFrmInutilizarNFeSefaz::Envia = [this](const TInutilizacaoCampos& campos) {
            m_enviados.push_back(campos);
            TNfeResposta resposta;
            resposta.cStat = QStringLiteral("102");
            resposta.xMotivo = QStringLiteral("Inutilizacao de numero homologado");
            return resposta;
        };
        m_sinkAntigo = KxSetMessageSink([this](const QString&, const QString& texto, int) {
            m_mensagens << texto;
            return IDOK;
        });
    }
    void TearDown() override
    {
        TFrmInutilizarNFeSefaz::Envia = m_envia;
        KxSetMessageSink(m_sinkAntigo);
    }

    TKxTestDatabase m_db;
    std::function<TNfeResposta(const TInutilizacaoCampos&)> m_envia;
    TKxMessageSink m_sinkAntigo;
    std::vector<TInutilizacaoCampos> m_enviados;
    QStringList m_mensagens;
};

TEST_F(InutilizarNFeTelaTest, AnoDoAnoCorrenteENumeroFinalSegueOInicial)
{
    TFrmInutilizarNFeSefaz tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    EXPECT_EQ(tela.Ano->text(), QDate::currentDate().toString("yy"));
    EXPECT_EQ(tela.windowTitle().section(" - ", 0, 0), QStringLiteral("Inutilzar Números NF-e."));
    tela.NumIni->setText("120");
    tela.NumIniExit();
    EXPECT_EQ(tela.NumFim->text(), "120");
}

TEST_F(InutilizarNFeTelaTest, RecusaNadaEnviaEAceiteMostraOMotivo)
{
    TFrmInutilizarNFeSefaz tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Modelo->setText("55");
    tela.Serie->setText("1");
    tela.NumIni->setText("10");
    tela.NumFim->setText("9");
    tela.justificativa->setText("Numeracao pulada por erro");
    tela.BtnInultClick();
    EXPECT_TRUE(m_enviados.empty());
    ASSERT_EQ(m_mensagens.size(), 1);
    EXPECT_TRUE(m_mensagens.last().contains("Número final não pode ser menor que o inicial.")) << m_mensagens.last().toStdString();

    tela.NumFim->setText("dez");
    tela.BtnInultClick();
    EXPECT_TRUE(m_enviados.empty());
    EXPECT_TRUE(m_mensagens.last().contains("números inteiros")) << m_mensagens.last().toStdString();

    tela.NumFim->setText("12");
    tela.BtnInultClick();
    ASSERT_EQ(m_enviados.size(), 1u);
    EXPECT_EQ(m_enviados.front().NumIni, "10");
    EXPECT_EQ(m_enviados.front().NumFim, "12");
    EXPECT_EQ(m_mensagens.last(), "Inutilizacao de numero homologado");
}

} // namespace
