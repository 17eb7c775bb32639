// The NF-e information screen, the authority's consultation page, the
// correction letters' screen and the service e-invoice screens.
#include "danfetelas_fixture.h"

#include "frmbrowsernfe.h"
#include "frmcancelarnfseabrasf.h"
#include "frmcce.h"
#include "frminfonfesped.h"
#include "frmnotasaidaconsultanfe.h"

#include "cce.h"
#include "cceimpressao.h"
#include "erpinfo.h"
#include "kxdataset.h"
#include "kxtoolnavigator.h"
#include "nfespedhandle.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using danfetelas::DanfeTelasTest;

class InfoNFeTelasTest : public DanfeTelasTest {
protected:
    InfoNFeTelasTest() : m_adminAntigo(RunTimeSession()->GetERPInfo()->AdminLogin) {}
    ~InfoNFeTelasTest() override
    {
        RunTimeSession()->GetERPInfo()->AdminLogin = m_adminAntigo;
        TFrmBrowserNFe::ArquivoSites.clear();
    }
    int AguardandoRetorno(qint64 pk)
    {
        TNfeSpedHandle construtor;
        TKxDataSet* lista = construtor.ListaNotasRetorno(static_cast<int>(pk));
        return lista->RecordCount();
    }
    bool m_adminAntigo;
};

TEST_F(InfoNFeTelasTest, CarregarXmlSoParaOLoginDoAdministradorETiraANotaDaListaDeRetorno)
{
    Nota(51);
    const QString chave = nfeteste::ChaveTeste(QStringLiteral("12345678000195"), QStringLiteral("4351")).Chave();
    // Sent, its answer lost: key and receipt, no protocol.
    m_banco.Execute({QStringLiteral("Insert Into Nfe (Pk_PedidoNota, Id_Nfe, NumeroRecibo) Values (51, '%1', "
                                    "'351000012345678')").arg(chave)});
    const QString arquivo = m_pasta.filePath("autorizada.xml");
    Escreve(arquivo, nfeteste::NotaAutorizada(nfeteste::TNotaXml{}, chave));
    m_arquivoEscolhido = arquivo;
    ASSERT_EQ(AguardandoRetorno(51), 1);

    RunTimeSession()->GetERPInfo()->AdminLogin = false;
    {
        TFrmInfoNFeSped tela;
        tela.SetNota(51);
        tela.CreateForm();
        tela.show();
        EXPECT_FALSE(tela.btnCarregarXml->isVisible()) << "an administrator who logged in normally does not see it";
        EXPECT_TRUE(nfeteste::MensagemDe([&] { tela.CarregarXmlClick(); }).contains("Somente o login do administrador"));
    }
    RunTimeSession()->GetERPInfo()->AdminLogin = true;
    TFrmInfoNFeSped tela;
    tela.SetNota(51);
    tela.CreateForm();
    tela.show();
    EXPECT_TRUE(tela.btnCarregarXml->isVisible());
    tela.CarregarXmlClick();
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 51), chave);
    EXPECT_EQ(Coluna("NFE", "Numprotocolorec", 51), "135260000012345");
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 51), "Autorizado o uso da NF-e");
    EXPECT_EQ(AguardandoRetorno(51), 0);
    EXPECT_TRUE(m_caixas.contains("Concluido, volte a aba de pesquisa, e abra novamente a nota!!"));
}

TEST_F(InfoNFeTelasTest, ExportarGravaOXmlEOEventoDeCancelamento)
{
    const QString chave = Autorizada(52, QDate::currentDate(), QStringLiteral("1"), QStringLiteral("135260000099999"));
    Escreve(QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(chave + "-caneve.xml"), "<procEventoNFe>c</procEventoNFe>");
    QDir().mkpath(m_pasta.filePath("export"));
    m_arquivoEscolhido = m_pasta.filePath("export/nota.xml");
    TFrmInfoNFeSped tela;
    tela.SetNota(52);
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.edIdNfe->text(), chave);
    tela.ExportarClick();
    EXPECT_EQ(m_propostos, QStringList{chave + "-nfe.xml"});
    EXPECT_EQ(Le(m_arquivoEscolhido), m_xmls[52]);
    EXPECT_EQ(Le(m_pasta.filePath("export/" + chave + "-caneve.xml")), "<procEventoNFe>c</procEventoNFe>");
}

TEST_F(InfoNFeTelasTest, ConsultaAbreAPaginaDoAmbienteNoNavegadorComAChaveCopiada)
{
    const QString sites = m_pasta.filePath("Sites.ini");
    Escreve(sites, "[Producao]\nSite=https://sefaz.teste/producao\nCampoChv=chave\n"
                   "[Homologacao]\nSite=https://sefaz.teste/homologacao\nCampoChv=chaveHom\n");
    TFrmBrowserNFe::ArquivoSites = sites;
    const QString chave = Autorizada(53, QDate::currentDate());
    KxSetModalRunner([](QDialog*) { return 1; });
    TFrmInfoNFeSped tela;
    tela.SetNota(53);
    tela.CreateForm();
    tela.show();
    tela.ConsultaClick();
    ASSERT_EQ(m_urls.size(), 1);
    EXPECT_EQ(m_urls.front().toString(), "https://sefaz.teste/homologacao") << "AmbienteNFe 2 is homologation";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), chave);

    // Without the file nothing opens; a page that is no web page is refused.
    TFrmBrowserNFe::ArquivoSites = m_pasta.filePath("ausente.ini");
    tela.ConsultaClick();
    Escreve(sites, "[Homologacao]\nSite=file:///etc/passwd\n");
    TFrmBrowserNFe::ArquivoSites = sites;
    tela.ConsultaClick();
    EXPECT_EQ(m_urls.size(), 1);
}

TEST_F(InfoNFeTelasTest, NotaEletronicaNaoEncontradaELinkComCcmDuasVezes)
{
    Nota(54);
    {
        TFrmNotaSaidaConsultaNFE tela;
        tela.SetNota("004354", "1", 54);
        tela.CreateForm();
        tela.Consulta();
        EXPECT_TRUE(m_caixas.contains("RPS não encontrada.")) << m_caixas.join('\n').toStdString();
        EXPECT_FALSE(tela.pnlLink->isEnabled());
    }
    m_banco.Execute({"Update AllEmpresas Set Ccm = '41234567' Where Pk_Empresas = 1",
                     "Update ConfigGeral Set LinkNFEletronica = 'https://nfse.teste/print?ccm=@CCM&nf=@NF&cod=@COD&c=@CCM'",
                     "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) "
                     "Values (7, 54, '887', 'AB12CD34')"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TFrmNotaSaidaConsultaNFE tela;
    tela.SetNota("004354", "1", 54);
    tela.CreateForm();
    tela.Consulta();
    EXPECT_EQ(tela.edNumeroNfe->text(), "887");
    EXPECT_TRUE(tela.pnlLink->isEnabled());
    EXPECT_EQ(tela.Link(), "https://nfse.teste/print?ccm=41234567&nf=887&cod=AB12CD34&c=41234567");
    tela.AbrirClick();
    ASSERT_EQ(m_urls.size(), 1);
    EXPECT_EQ(m_urls.front().toString(), tela.Link());
}

// Under a window manager the window is activated again whenever a message box
// over it closes: the query runs at the first activation only, so "RPS não
// encontrada." is said once and the administrator's corrections stay.
TEST_F(InfoNFeTelasTest, NotaEletronicaAtivadaDeNovoGuardaOQueFoiDigitado)
{
    RunTimeSession()->GetERPInfo()->AdminLogin = true;
    Nota(54);
    QEvent ativa(QEvent::WindowActivate);
    {
        TFrmNotaSaidaConsultaNFE tela;
        tela.SetNota("004354", "1", 54);
        tela.CreateForm();
        tela.show();
        QCoreApplication::sendEvent(&tela, &ativa);
        QCoreApplication::sendEvent(&tela, &ativa);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_caixas.count("RPS não encontrada."), 1) << m_caixas.join('\n').toStdString();
        tela.hide();
    }
    m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao) "
                     "Values (7, 54, '887', 'AB12CD34')"});
    TFrmNotaSaidaConsultaNFE tela;
    tela.SetNota("004354", "1", 54);
    tela.CreateForm();
    tela.show();
    QCoreApplication::sendEvent(&tela, &ativa);
    QCoreApplication::processEvents();
    ASSERT_EQ(tela.edNumeroNfe->text(), "887");
    tela.edNumeroNfe->setText("888");
    tela.edCodVerificacao->setText("ZZ99YY88");
    QCoreApplication::sendEvent(&tela, &ativa);
    EXPECT_EQ(tela.edNumeroNfe->text(), "888");
    EXPECT_EQ(tela.edCodVerificacao->text(), "ZZ99YY88");
    tela.hide();
}

TEST_F(InfoNFeTelasTest, CancelarNFSeMostraONumeroEAvisaQueNaoCancela)
{
    Nota(55);
    // The NFS-e is kept with the note; table NFE holds NF-e only.
    m_banco.Execute({"Update Nota Set XmlNfe = '<ns3:Resp xmlns:ns3=\"a\" xmlns:ns4=\"b\">"
                     "<ns4:Nfse><ns4:Numero>2024000123</ns4:Numero></ns4:Nfse></ns3:Resp>' Where Pk_PedidoNota = 55",
                     "Insert Into Nfe (Pk_PedidoNota, XmlNfe) Values (55, '<Nfe><Numero>999</Numero></Nfe>')"});
    TFrmCancelarNFSeAbrasf tela;
    tela.SetNota(55);
    tela.CreateForm();
    tela.Carrega();
    EXPECT_EQ(tela.edNumero->text(), "2024000123");
    tela.CancelarClick();
    EXPECT_TRUE(m_caixas.join('\n').contains("não está disponível")) << m_caixas.join('\n').toStdString();
    EXPECT_EQ(Coluna("NOTASAIDA", "Fk_NotaSaidaStatus", 55), "2") << "the note is not touched";
}

TEST_F(InfoNFeTelasTest, CartasDaTelaTemSequencias1E2ERegistradaFicaGuardada)
{
    const QString chave = Autorizada(56, QDate::currentDate());
    m_banco.Execute({"Update AllEmpresas Set CNPJ = '12.345.678/0001-95' Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TFrmCCe tela;
    tela.SetNota(56);
    tela.CreateForm();
    tela.show();
    const auto novaCarta = [&](const QString& texto) {
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        tela.ToolNavigator1->ButtonClick(nbNovo);
        EXPECT_TRUE(tela.pnlTexto->isEnabled());
        EXPECT_EQ(tela.Carta()->GetFieldAsString(TCCe::Mensagem), "NF-e número: 004356");
        tela.Carta()->SetFieldAsString(TCCe::Mensagem, texto);
        tela.ToolNavigator1->ButtonClick(nbGravar);
    };
    novaCarta(QStringLiteral("NF-e número: 004356 corrigir o endereço"));
    EXPECT_EQ(tela.Carta()->GetFieldAsInteger(TCCe::Seq), 1);
    EXPECT_TRUE(tela.btnEnviarCCe->isEnabled());
    EXPECT_FALSE(tela.pnlTexto->isEnabled());
    novaCarta(QStringLiteral("NF-e número: 004356 corrigir o volume"));
    EXPECT_EQ(tela.Carta()->GetFieldAsInteger(TCCe::Seq), 2);

    m_servidor.Responde("nfeRecepcaoEvento",
                        nfeteste::Ret("retEnvEvento",
                                      "<idLote>56</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
                                      "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                                      "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                                      "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a "
                                      "NF-e</xMotivo><chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>110110</tpEvento>"
                                      "<nSeqEvento>2</nSeqEvento><dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento>"
                                      "<nProt>135260000088888</nProt></infEvento></retEvento>",
                                      "1.00"));
    tela.btnEnviarCCeClick();
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeRecepcaoEvento").contains("<nSeqEvento>2</nSeqEvento>"));
    EXPECT_EQ(tela.Carta()->GetFieldAsString(TCCe::IdEvento), "135260000088888");
    EXPECT_TRUE(tela.Carta()->GetFieldAsString(TCCe::Xml).contains("<procEventoNFe"));
    EXPECT_FALSE(tela.btnEnviarCCe->isEnabled());

    // The printed letter draws the issuer above the correction; the XML stays as registered.
    QStringList cabecalho;
    const auto mostraAntiga = TFrmCCe::MostraCarta;
    TFrmCCe::MostraCarta = [&](QWidget*, const TCCeImpressao& carta) {
        cabecalho = carta.Cabecalho();
        EXPECT_EQ(carta.Campo("xCorrecao"), "NF-e numero: 004356 corrigir o volume");
    };
    tela.btnImprimirClick();
    TFrmCCe::MostraCarta = mostraAntiga;
    EXPECT_EQ(cabecalho.value(0), "Empresa");
    EXPECT_FALSE(tela.Carta()->GetFieldAsString(TCCe::Xml).contains("FONE:"));
}

}  // namespace
