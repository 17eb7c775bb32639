// A company of São Paulo sends its service note through the sending screen to
// the loopback city answering in the city's format; a company of Belém, whose
// city has no service address, is told so before any note is built.
#include "nfse_fixture.h"

#include "../../nfe/certificadoteste.h"

#include "frmnfseabrasf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxsql.h"
#include "menutestes.h"
#include "nfsescreens.h"
#include "nfseservico.h"
#include "repositoriocertificados.h"
#include "soapservidorteste.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;

QByteArray LoteAceito()
{
    const QByteArray retorno =
        "<p1:RetornoEnvioLoteRPS xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\">"
        "<Sucesso>true</Sucesso><InformacoesLote><NumeroLote>4500777</NumeroLote><InscricaoPrestador>12345678"
        "</InscricaoPrestador><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><DataEnvioLote>"
        "2026-11-03T10:00:00</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas><TempoProcessamento>1"
        "</TempoProcessamento><ValorTotalServicos>300.00</ValorTotalServicos></InformacoesLote></Cabecalho>"
        "</p1:RetornoEnvioLoteRPS>";
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><EnvioLoteRPSResponse "
           "xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><RetornoXML>"
           + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8()
           + "</RetornoXML></EnvioLoteRPSResponse></soap:Body></soap:Envelope>";
}

class SaoPauloTelaTest : public nfseteste::NfseTest {
protected:
    SaoPauloTelaTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_menu(m_banco, RegisterNfseScreens)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        const TRepositorioCertificados::TInfo a1 =
            TRepositorioCertificados().Instala(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "Fk_Municipio = 1, AmbienteNfse = '2', TpCertificado = '0', CertificadoNfse = '"
                + a1.Nome + "' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5 Where Pk_Municipio = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});

        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[3550308-Producao]\nEnvio=" + m_servidor.Url("ws/lotenfe.asmx").toUtf8()
                      + "\nSoap=1.1\nAcao=http://www.prefeitura.sp.gov.br/nfe/ws/envioLoteRPS\n"
                        "Operacao=EnvioLoteRPSRequest\nNamespace=http://www.prefeitura.sp.gov.br/nfe\n"
                        "Parametro=MensagemXML\nVersaoSchema=1\n");
        arquivo.close();
        const QString ca = m_servidor.CaConfiavel();
        const QString log = m_pasta.filePath("Log");
        TNFSeServico::AjusteSessao = [ini, ca, log](TNFSeConfiguracao& c) {
            c.ArquivoServidores = ini;
            c.ArquivoCa = ca;
            c.PastaLog = log;
        };
    }
    ~SaoPauloTelaTest() override
    {
        TNFSeServico::AjusteSessao = nullptr;
        m_menu.FechaTelas();
        qputenv("XDG_DATA_HOME", m_xdgAntigo);
    }

    // The sending screen through its menu leaf; which city it serves is the
    // company's, whatever the action.
    TFrmNFSeAbrasf* Abre(TKxScriptedMessageSink& mensagens)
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
        for (const kxsql::TRow& l : kxsql::Select(m_banco.Connection(), "SELECT FK_PEDIDONOTA, PROTOCOLOLOTE "
                                                                         "FROM NOTAELETRONICA ORDER BY 1"))
            r << kxsql::Text(l.value(0)).trimmed() + ':' + kxsql::Text(l.value(1)).trimmed();
        return r;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-tela-sp-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor{TCertificadoTeste::Instancia().CaPem()};
    TKxMenuTeste m_menu;
};

TEST_F(SaoPauloTelaTest, NotaEnviadaPelaTelaGuardaONumeroDoLote)
{
    m_servidor.RespondeBruto(QStringLiteral("envioLoteRPS"), LoteAceito());
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* tela = Abre(mensagens);
    ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(tela->windowTitle(), "Envio NFS-e - SaoPaulo");
    const QString memo = tela->Memo->toPlainText();
    EXPECT_TRUE(memo.contains("Protocolo NFS-e: 4500777")) << memo.toStdString() << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("envioLoteRPS")), 1);
    EXPECT_EQ(Guardados(), QStringList{"1:4500777"});
}

TEST_F(SaoPauloTelaTest, CidadeSemEnderecoDizQueNaoTemAntesDeGerar)
{
    m_banco.Execute({"Update AllEmpresas Set Fk_Municipio = 1501402, AmbienteNfse = '1' Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* tela = Abre(mensagens);
    ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_TRUE(mensagens.Texts().join('|').contains(
        "Não há endereço do serviço de NFS-e de Belém no ambiente de homologação."))
        << mensagens.Texts().join('|').toStdString();
    EXPECT_FALSE(tela->Memo->toPlainText().contains("Gerando XML")) << tela->Memo->toPlainText().toStdString();
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_TRUE(Guardados().isEmpty());
}

} // namespace
