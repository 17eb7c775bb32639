// The manifest screen offscreen against the loopback national environment:
// "Concluido." only after events were sent, a short justification stops
// before the question, and a manifested row is not deleted.
#include "../nfeservidor_fixture.h"

#include "frmmanifesto.h"
#include "manifestohandle.h"

#include "certificadoa1.h"
#include "danfe.h"
#include "frmenvianfesped.h"
#include "prefcomercial.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using nfeteste::Ret;

const QString kChave = QStringLiteral("35261211222333000181550010000007651000007650");

QByteArray RetEvento(const char* cStat)
{
    return Ret("retEnvEvento",
               "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao>"
               "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
               "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic>"
               "<cOrgao>91</cOrgao><cStat>" + QByteArray(cStat) + "</cStat><xMotivo>Motivo</xMotivo>"
               "<chNFe>" + kChave.toLatin1() + "</chNFe><tpEvento>210200</tpEvento><nSeqEvento>1</nSeqEvento>"
               "<dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento></infEvento></retEvento>",
               "1.00");
}

class FrmManifestoTest : public nfeteste::NfeServidorTest {
protected:
    FrmManifestoTest() : m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        QFile ini(m_configuracao.ArquivoServidores);
        ini.open(QIODevice::Append);
        ini.write("\n[AN-Homologacao]\nNFeDistribuicaoDFe=" + m_servidor.Url("ws/dist").toUtf8() +
                  "\nRecepcaoEvento=" + m_servidor.Url("ws/an-evento").toUtf8() + "\n");
        ini.close();
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        RunTimeSession()->SetCompany(1);
        m_banco.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '99888777000166', FK_UF = 'SP' WHERE PK_EMPRESAS = 1",
                         QStringLiteral("INSERT INTO MANIFESTONFE (PK_MANIFESTO, FK_EMPRESA, CHAVENFE, NSU, SITUACAO, "
                                        "DTEMISS) VALUES (1, 1, '%1', '000000000000001', '0', CURRENT_TIMESTAMP)")
                             .arg(kChave)});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        m_criaServico = TFrmManifesto::CriaServico;
        m_pedeJustificativa = TFrmManifesto::PedeJustificativa;
        const TNfeConfiguracaoWs configuracao = m_configuracao;
        TFrmManifesto::CriaServico = [configuracao](std::unique_ptr<TCertificadoA1>&) {
            return std::make_unique<TNfeWebService>(nfeteste::A1(), configuracao);
        };
    }
    ~FrmManifestoTest() override
    {
        TFrmManifesto::CriaServico = m_criaServico;
        TFrmManifesto::PedeJustificativa = m_pedeJustificativa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    QString Situacao()
    {
        return kxsql::Text(kxsql::Select(m_banco.Connection(),
                                         QStringLiteral("SELECT SITUACAO FROM MANIFESTONFE WHERE PK_MANIFESTO = 1"))[0][0])
            .trimmed();
    }

    TKxTestDatabase m_banco;
    int m_empresaAntiga;
    decltype(TFrmManifesto::CriaServico) m_criaServico;
    decltype(TFrmManifesto::PedeJustificativa) m_pedeJustificativa;
};

TEST_F(FrmManifestoTest, ConcluidoIsShownOnlyWhenEventsWereSent)
{
    TKxScriptedMessageSink caixas;
    TFrmManifesto tela;
    tela.CreateForm();
    m_servidor.Responde("nfeRecepcaoEvento", RetEvento("135"));
    caixas.Answer(IDNO);
    tela.btnManisfestoClick();
    EXPECT_FALSE(caixas.Texts().contains(QStringLiteral("Concluido.")));
    EXPECT_EQ(m_servidor.Pedidos("nfeRecepcaoEvento"), 0);
    caixas.Clear();
    caixas.Answer(IDYES);
    tela.btnManisfestoClick();
    EXPECT_TRUE(caixas.Texts().contains(QStringLiteral("Concluido.")));
    EXPECT_EQ(Situacao(), "1");
    // A manifested row cannot be deleted.
    caixas.Clear();
    caixas.Answer(IDYES);
    tela.cbSituacao->setCurrentIndex(TManifestoHandle::Todos);
    tela.btnReloadClick();
    tela.btnDelClick();
    EXPECT_TRUE(caixas.Texts().contains(TManifestoHandle::MsgNaoExclui));
    EXPECT_EQ(Situacao(), "1");
}

TEST_F(FrmManifestoTest, AShortJustificationStopsBeforeTheQuestion)
{
    TKxScriptedMessageSink caixas;
    TFrmManifesto::PedeJustificativa = [](QWidget*) { return QString(15, QLatin1Char('x')); };
    TFrmManifesto tela;
    tela.CreateForm();
    tela.btnNaoRealizadaClick();
    EXPECT_EQ(caixas.Texts(), QStringList{TManifestoHandle::MsgJustificativa});
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_EQ(Situacao(), "0");
}

// The DANFE of a downloaded note comes out portrait or landscape as the
// company prints its own.
TEST_F(FrmManifestoTest, TheDanfeFollowsTheCompanysOrientation)
{
    m_banco.Execute({QStringLiteral("UPDATE MANIFESTONFE SET XML = '<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                    "<NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><nNF>765</nNF></ide></infNFe>"
                                    "</NFe></nfeProc>' WHERE PK_MANIFESTO = 1")
                         .arg(kChave)});
    const auto mostraDanfe = TFrmEnviaNfeSped::MostraDanfe;
    QList<TDanfe::TOrientacao> mostradas;
    TFrmEnviaNfeSped::MostraDanfe = [&](QWidget*, const TDanfe& danfe) { mostradas << danfe.Orientacao(); };
    const struct {
        const char* TipoDanfe;
        TDanfe::TOrientacao Orientacao;
    } casos[] = {{"1", TDanfe::TOrientacao::Retrato}, {"2", TDanfe::TOrientacao::Paisagem}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.TipoDanfe);
        m_banco.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET TIPODANFE = '%1'").arg(QLatin1String(caso.TipoDanfe))});
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        preferencias->LoadByPk(preferencias->PKValue());
        mostradas.clear();
        TKxScriptedMessageSink caixas;
        TFrmManifesto tela;
        tela.CreateForm();
        tela.btnDanfeClick();
        ASSERT_EQ(mostradas.size(), 1);
        EXPECT_EQ(mostradas[0], caso.Orientacao);
    }
    TFrmEnviaNfeSped::MostraDanfe = mostraDanfe;
}

} // namespace
