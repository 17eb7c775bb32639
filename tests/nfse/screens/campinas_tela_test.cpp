// A company of Campinas sends its service note through the sending screen to
// the loopback city answering in the city's DSF format and reads the NFS-e
// back through the return screen; a company of Cubatão, whose message the
// program does not send, is told so before any note is built.
#include "nfse_fixture.h"

#include "../../nfe/certificadoteste.h"

#include "frmnfseabrasf.h"
#include "frmretornonfseabrasf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxsql.h"
#include "menutestes.h"
#include "nfsescreens.h"
#include "nfseservico.h"
#include "repositoriocertificados.h"
#include "soapservidorteste.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;

// The city's answer inside the result of the service's operation, escaped.
QByteArray Soap(const char* operacao, const QByteArray& retorno)
{
    return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><ns1:"
           + QByteArray(operacao) + "Response xmlns:ns1=\"http://proces.wsnfe2.dsfnet.com.br\"><" + QByteArray(operacao)
           + "Return>" + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8() + "</" + QByteArray(operacao)
           + "Return></ns1:" + QByteArray(operacao) + "Response></soapenv:Body></soapenv:Envelope>";
}

const QByteArray kLoteAceito =
    "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"><Cabecalho><CodCidade>6291</CodCidade>"
    "<Sucesso>true</Sucesso><NumeroLote>27455</NumeroLote><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>"
    "<DataEnvioLote>2026-11-03T10:00:00</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas>"
    "<TempoProcessamento>0</TempoProcessamento><ValorTotalServicos>300.00</ValorTotalServicos>"
    "<ValorTotalDeducoes>0</ValorTotalDeducoes><Versao>1</Versao><Assincrono>S</Assincrono></Cabecalho>"
    "</ns1:RetornoEnvioLoteRPS>";
const QByteArray kLoteProcessado =
    "<ns1:RetornoConsultaLote xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"><Cabecalho><CodCidade>6291</CodCidade>"
    "<Sucesso>true</Sucesso><NumeroLote>27455</NumeroLote><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>"
    "<RazaoSocialRemetente>KOVA</RazaoSocialRemetente><DataEnvioLote>2026-11-03T10:00:00</DataEnvioLote>"
    "<QtdNotasProcessadas>1</QtdNotasProcessadas><TempoProcessamento>0</TempoProcessamento>"
    "<ValorTotalServicos>300.00</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes><Versao>1</Versao>"
    "</Cabecalho><Alertas/><Erros/><ListaNFSe><ConsultaNFSe><InscricaoPrestador>012345678</InscricaoPrestador>"
    "<NumeroNFe>51</NumeroNFe><CodigoVerificacao>7c0a82a5</CodigoVerificacao><SerieRPS>NF</SerieRPS>"
    "<NumeroRPS>101</NumeroRPS><DataEmissaoRPS>2026-11-03T00:00:00</DataEmissaoRPS><RazaoSocialPrestador>KOVA"
    "</RazaoSocialPrestador><TipoRecolhimento>A</TipoRecolhimento><ValorTotal>300.00</ValorTotal><Aliquota>5</Aliquota>"
    "</ConsultaNFSe></ListaNFSe></ns1:RetornoConsultaLote>";

class CampinasTelaTest : public nfseteste::NfseTest {
protected:
    CampinasTelaTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_menu(m_banco, RegisterNfseScreens)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        const TRepositorioCertificados::TInfo a1 =
            TRepositorioCertificados().Instala(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
        m_banco.Execute({
            "Update AllMunicipio Set CodIbge = '35-09502', CodIr = '6291', AliqIss = 5 Where Pk_Municipio = 3509502",
            // The taker's city (São Paulo) by its SIAFI code, as Campinas asks.
            "Update AllMunicipio Set CodIr = '7107' Where Pk_Municipio = 1",
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', NomeEmpresa = 'Kova Serviços Ltda', Cnae = '6201500', "
            "OptanteSimples = '0', Fk_Municipio = 3509502, AmbienteNfse = '1', TpCertificado = '0', CertificadoNfse = '"
                + a1.Nome + "' Where Pk_Empresas = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Update FatProduto Set Fk_CodigoServico = '620150100' Where Pk_Produto = 'SRV1'",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});
        m_banco.Execute({"Update ItemPedidoNota Set DescricaoRed = 'Consultoria'"});

        // The installation's own address file, pointing at the loopback city.
        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[3509502-Homologacao]\nEnvio=" + m_servidor.Url("WsNFe2/LoteRps.jws").toUtf8()
                      + "\nSoap=1.1\nAcao=enviar\nOperacao=enviar\nNamespace=http://proces.wsnfe2.dsfnet.com.br\n"
                        "Parametro=mensagemXml\nConsulta="
                      + m_servidor.Url("WsNFe2/LoteRps.jws").toUtf8() + "\nAcaoConsulta=consultarLote\n"
                      "OperacaoConsulta=consultarLote\n");
        arquivo.close();
        const QString ca = m_servidor.CaConfiavel();
        const QString log = m_pasta.filePath("Log");
        TNFSeServico::AjusteSessao = [ini, ca, log](TNFSeConfiguracao& c) {
            c.ArquivoServidores = ini;
            c.ArquivoCa = ca;
            c.PastaLog = log;
        };
    }
    ~CampinasTelaTest() override
    {
        TNFSeServico::AjusteSessao = nullptr;
        m_menu.FechaTelas();
        qputenv("XDG_DATA_HOME", m_xdgAntigo);
    }

    TFrmNFSeAbrasf* AbreEnvio(TKxScriptedMessageSink& mensagens)
    {
        QWidget* janela = nullptr;
        m_menu.AbreFolha("actEnviaNotaCarioca", QStringLiteral("actFiscal"), QStringLiteral("Envio de NFS-e"), mensagens, janela);
        auto* tela = qobject_cast<TFrmNFSeAbrasf*>(janela);
        if (!tela)
            return nullptr;
        tela->DtIni->setText(QStringLiteral("01/11/2026"));
        tela->DtFin->setText(QStringLiteral("30/11/2026"));
        tela->Navega(2);
        tela->Notas()->First();
        tela->DbgNotas->SetRowSelected(true);
        tela->Navega(2);
        return tela;
    }

    QStringList Guardados()
    {
        QStringList r;
        for (const kxsql::TRow& l : kxsql::Select(m_banco.Connection(), "SELECT FK_PEDIDONOTA, PROTOCOLOLOTE, NUMERONFE, "
                                                                         "CODVERIFICACAO FROM NOTAELETRONICA ORDER BY 1"))
            r << QStringList{kxsql::Text(l.value(0)).trimmed(), kxsql::Text(l.value(1)).trimmed(),
                             kxsql::Text(l.value(2)).trimmed(), kxsql::Text(l.value(3)).trimmed()}
                     .join(':');
        return r;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-tela-cp-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor{TCertificadoTeste::Instancia().CaPem()};
    TKxMenuTeste m_menu;
};

TEST_F(CampinasTelaTest, EnviadaPelaTelaELidaPeloRetorno)
{
    m_servidor.RespondeBruto(QStringLiteral("enviar"), Soap("enviar", kLoteAceito));
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* envio = AbreEnvio(mensagens);
    ASSERT_NE(envio, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(envio->windowTitle(), "Envio NFS-e - Campinas");
    const QString memo = envio->Memo->toPlainText();
    EXPECT_TRUE(memo.contains("Protocolo NFS-e: 27455")) << memo.toStdString() << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("enviar")), 1);
    EXPECT_EQ(Guardados(), QStringList{"1:27455::"});

    m_menu.FechaTelas();
    m_servidor.RespondeBruto(QStringLiteral("consultarLote"), Soap("consultarLote", kLoteProcessado));
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(m_menu.AbreFolha("actRetornoNotaCarioca", QStringLiteral("actFiscal"),
                                             QStringLiteral("Retorno de NFS-e"), mensagens, janela));
    auto* retorno = qobject_cast<TFrmRetornoNFSeAbrasf*>(janela);
    ASSERT_NE(retorno, nullptr);
    retorno->Navega(2);
    ASSERT_EQ(retorno->Notas()->RecordCount(), 1);
    retorno->CkbTodos->click();
    retorno->Navega(2);
    const QString lido = retorno->Memo->toPlainText();
    EXPECT_TRUE(lido.contains("NFS-e Número: 51")) << lido.toStdString() << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("consultarLote")), 1);
    EXPECT_EQ(Guardados(), QStringList{"1:27455:51:7c0a82a5"});
}

TEST_F(CampinasTelaTest, CubataoDizQueNaoEnviaAntesDeGerar)
{
    m_banco.Execute({"Update Or Insert Into AllMunicipio (Pk_Municipio, Municipio, Fk_UF, CodIbge) "
                     "Values (3513504, 'Cubatão', 'SP', '35-13504') Matching (Pk_Municipio)",
                     "Update AllEmpresas Set Fk_Municipio = 3513504 Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* tela = AbreEnvio(mensagens);
    ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_TRUE(mensagens.Texts().join('|').contains("O envio de NFS-e para Cubatão ainda não é feito pelo sistema."))
        << mensagens.Texts().join('|').toStdString();
    EXPECT_FALSE(tela->Memo->toPlainText().contains("Gerando XML")) << tela->Memo->toPlainText().toStdString();
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_TRUE(Guardados().isEmpty());
}

} // namespace
