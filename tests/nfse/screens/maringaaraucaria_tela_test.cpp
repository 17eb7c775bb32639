// Companies of Maringá and of Araucária send their service note through the
// sending screen to the loopback city answering in each city's format: the
// note is issued at once and its number stored; Araucária without an address
// is told so before any note is built.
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

const QByteArray kCompNfse =
    "<CompNfse><Nfse versao=\"2.01\"><InfNfse Id=\"N45\"><Numero>2026000045</Numero>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao><DataEmissao>2026-11-03T10:01:02</DataEmissao><ValoresNfse>"
    "<ValorLiquidoNfse>300.00</ValorLiquidoNfse></ValoresNfse><DeclaracaoPrestacaoServico>"
    "<InfDeclaracaoPrestacaoServico><Competencia>2026-11-03</Competencia></InfDeclaracaoPrestacaoServico>"
    "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";

QByteArray MaringaEmitida()
{
    const QByteArray retorno = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>1"
                               "</NumeroLote><Protocolo>MGA-000777</Protocolo><ListaNfse>"
                               + kCompNfse + "</ListaNfse></EnviarLoteRpsSincronoResposta>";
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ns1:EnviarLoteRpsSincronoResponse xmlns:ns1=\"https://nfse-ws.ecity.maringa.pr.gov.br/v2.01\"><return>"
           + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8()
           + "</return></ns1:EnviarLoteRpsSincronoResponse></soap:Body></soap:Envelope>";
}

const QByteArray kAraucariaEmitida =
    "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><numero_nfse>321</numero_nfse>"
    "<data_nfse>03/11/2026</data_nfse><cod_verificador_autenticidade>9F8E7D6C5B4A</cod_verificador_autenticidade>"
    "</retorno>";

class MaringaAraucariaTelaTest : public nfseteste::NfseTest {
protected:
    MaringaAraucariaTelaTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_menu(m_banco, RegisterNfseScreens)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        const TRepositorioCertificados::TInfo a1 =
            TRepositorioCertificados().Instala(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "CodigoAtividadePrefeitura = '0107', Fk_Municipio = 4115200, AmbienteNfse = '1', TpCertificado = '0', "
            "CertificadoNfse = '" + a1.Nome + "' Where Pk_Empresas = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});

        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[4115200-Homologacao]\nEnvio=" + m_servidor.Url("maringa/MaringaNfse.asmx").toUtf8()
                      + "\nSoap=1.1\nEstilo=rpc\nAcao=https://nfse-ws.hom-ecity.maringa.pr.gov.br/v2.01#"
                        "EnviarLoteRpsSincrono\nOperacao=EnviarLoteRpsSincrono\n"
                        "Namespace=https://nfse-ws.hom-ecity.maringa.pr.gov.br/v2.01\nParametro=xml\n\n"
                        "[4101804-Homologacao]\nEnvio="
                      + m_servidor.Url("araucaria/nfse").toUtf8() + "\nSoap=multipart\nParametro=f1\n");
        arquivo.close();
        m_ini = ini;
        const QString ca = m_servidor.CaConfiavel();
        const QString log = m_pasta.filePath("Log");
        // Araucária's web-service password, as the company's settings would give it.
        TNFSeServico::AjusteSessao = [this, ca, log](TNFSeConfiguracao& c) {
            c.ArquivoServidores = m_ini;
            c.ArquivoCa = ca;
            c.PastaLog = log;
            c.Senha = QStringLiteral("senha-do-ws");
        };
    }
    ~MaringaAraucariaTelaTest() override
    {
        TNFSeServico::AjusteSessao = nullptr;
        m_menu.FechaTelas();
        qputenv("XDG_DATA_HOME", m_xdgAntigo);
    }

    // The sending screen through a menu leaf; which city it serves is the
    // company's, whatever the action.
    TFrmNFSeAbrasf* Abre(const char* acao, TKxScriptedMessageSink& mensagens)
    {
        QWidget* janela = nullptr;
        m_menu.AbreFolha(acao, QStringLiteral("actFiscal"), QStringLiteral("Envio de NFS-e"), mensagens, janela);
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
        for (const kxsql::TRow& l : kxsql::Select(m_banco.Connection(), "SELECT FK_PEDIDONOTA, NUMERONFE, CODVERIFICACAO "
                                                                         "FROM NOTAELETRONICA ORDER BY 1"))
            r << kxsql::Text(l.value(0)).trimmed() + ':' + kxsql::Text(l.value(1)).trimmed() + ':'
                     + kxsql::Text(l.value(2)).trimmed();
        return r;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-tela-mga-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor{TCertificadoTeste::Instancia().CaPem()};
    TKxMenuTeste m_menu;
    QString m_ini;
};

TEST_F(MaringaAraucariaTelaTest, MaringaEmitidaPelaTelaGuardaNumeroECodigo)
{
    m_servidor.RespondeBruto(QStringLiteral("v2.01#EnviarLoteRpsSincrono"), MaringaEmitida());
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* tela = Abre("actEnviaNotaCarioca", mensagens);
    ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(tela->windowTitle(), "Envio NFS-e - Maringa");
    const QString memo = tela->Memo->toPlainText();
    EXPECT_TRUE(memo.contains("NFS-e: 2026000045, Emitida.")) << memo.toStdString() << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("v2.01#EnviarLoteRpsSincrono")), 1);
    EXPECT_EQ(Guardados(), QStringList{"1:2026000045:AB12CD34"});
}

TEST_F(MaringaAraucariaTelaTest, AraucariaEmitidaPelaTelaESemEnderecoRecusada)
{
    m_banco.Execute({"Update AllEmpresas Set Fk_Municipio = 4101804 Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    m_servidor.RespondeBruto(QStringLiteral("nfse"), kAraucariaEmitida);
    {
        TKxScriptedMessageSink mensagens;
        TFrmNFSeAbrasf* tela = Abre("actEnviaNotaCarioca", mensagens);
        ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
        EXPECT_EQ(tela->windowTitle(), "Envio NFS-e - AraucariaPR");
        const QString memo = tela->Memo->toPlainText();
        EXPECT_TRUE(memo.contains("NFS-e: 321, Emitida.")) << memo.toStdString() << mensagens.Texts().join('|').toStdString();
        EXPECT_EQ(Guardados(), QStringList{"1:321:9F8E7D6C5B4A"});
        // A company in homologation sends the note marked as a test.
        EXPECT_TRUE(m_servidor.UltimoPedido(QStringLiteral("nfse")).contains("<nfse_teste>1</nfse_teste>"));
        m_menu.FechaTelas();
    }
    // With the program's own address file the city has no address: said
    // plainly, nothing built, nothing sent.
    m_banco.Execute({"Delete From NotaEletronica"});
    m_ini.clear();
    const int pedidos = m_servidor.TotalPedidos();
    TKxScriptedMessageSink mensagens;
    TFrmNFSeAbrasf* tela = Abre("actEnviaNotaCarioca", mensagens);
    ASSERT_NE(tela, nullptr) << mensagens.Texts().join('|').toStdString();
    EXPECT_TRUE(mensagens.Texts().join('|').contains(
        "Não há endereço do serviço de NFS-e de Araucária no ambiente de homologação."))
        << mensagens.Texts().join('|').toStdString();
    EXPECT_FALSE(tela->Memo->toPlainText().contains("Gerando XML")) << tela->Memo->toPlainText().toStdString();
    EXPECT_EQ(m_servidor.TotalPedidos(), pedidos);
    EXPECT_TRUE(Guardados().isEmpty());
}

} // namespace
