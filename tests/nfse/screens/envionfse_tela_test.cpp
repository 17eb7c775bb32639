// Sending service notes from the menu: the notes of the period listed and
// marked, each sent to the loopback city and its answer stored; and the
// screen opened by the issue of a note when the company sends automatically.
#include "nfse_fixture.h"

#include "../../nfe/certificadoteste.h"

#include "frmnfseabrasf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxsql.h"
#include "menutestes.h"
#include "notasaidafacade.h"
#include "nfsescreens.h"
#include "prefcomercial.h"
#include "nfseservico.h"
#include "repositoriocertificados.h"
#include "soapservidorteste.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;

QByteArray Aceito(const char* protocolo)
{
    const QByteArray resposta = QByteArray("<EnviarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
                                           "<NumeroLote>1</NumeroLote><DataRecebimento>2026-11-03T10:00:00"
                                           "</DataRecebimento><Protocolo>") + protocolo + "</Protocolo></EnviarLoteRpsResposta>";
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<RecepcionarLoteRpsResponse><RecepcionarLoteRpsResult>"
           + QString::fromUtf8(resposta).toHtmlEscaped().toUtf8()
           + "</RecepcionarLoteRpsResult></RecepcionarLoteRpsResponse></soap:Body></soap:Envelope>";
}

class EnvioNFSeTelaTest : public nfseteste::NfseTest {
protected:
    EnvioNFSeTelaTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_menu(m_banco, RegisterNfseScreens)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        const TRepositorioCertificados::TInfo a1 =
            TRepositorioCertificados().Instala(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
        m_banco.Execute({
            "Update AllMunicipio Set CodIbge = '33-01702', AliqIss = 5 Where Pk_Municipio = 3301702",
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "Fk_Municipio = 3301702, AmbienteNfse = '1', TpCertificado = '0', CertificadoNfse = '"
                + a1.Nome + "' Where Pk_Empresas = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into FatMacro (Pk_Macro, LocalPrestacao) Values (1, 1)",
            "Insert Into LfCodigoServico (Pk_CodigoServico, Descricao, CodTribMunicipio) "
            "Values ('02917', 'Consultoria', '620150001')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});
        InsereNota({2, "000102", "A", 102, 2, 0, "2026-11-04", 1, {{21, "SRV1", 1, 90, "Suporte"}}});
        m_banco.Execute({"Update ItemPedidoNota Set Fk_Macro = 1, DescricaoRed = 'Consultoria'"});

        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[3301702-Homologacao]\nEnvio=" + m_servidor.Url("nfse").toUtf8()
                      + "\nSoap=1.1\nAcao=http://www.abrasf.org.br/nfse/RecepcionarLoteRps\nParametro=xmlEnvio\n");
        arquivo.close();
        const QString ca = m_servidor.CaConfiavel();
        const QString log = m_pasta.filePath("Log");
        TNFSeServico::AjusteSessao = [ini, ca, log](TNFSeConfiguracao& c) {
            c.ArquivoServidores = ini;
            c.ArquivoCa = ca;
            c.PastaLog = log;
        };
    }
    ~EnvioNFSeTelaTest() override
    {
        TNFSeServico::AjusteSessao = nullptr;
        m_menu.FechaTelas();
        qputenv("XDG_DATA_HOME", m_xdgAntigo);
    }

    // Each stored answer as "note:protocol".
    QStringList Guardados()
    {
        QStringList r;
        for (const kxsql::TRow& l : kxsql::Select(m_banco.Connection(), "SELECT FK_PEDIDONOTA, PROTOCOLOLOTE "
                                                                         "FROM NOTAELETRONICA ORDER BY 1"))
            r << kxsql::Text(l.value(0)).trimmed() + ':' + kxsql::Text(l.value(1)).trimmed();
        return r;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-tela-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor{TCertificadoTeste::Instancia().CaPem()};
    TKxMenuTeste m_menu;
};

TEST_F(EnvioNFSeTelaTest, NotasMarcadasEnviadasPeloMenu)
{
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Aceito("PRT-1"));
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        m_menu.AbreFolha("actEnviaNotaCarioca", QStringLiteral("actFiscal"), QStringLiteral("Envio de NFS-e"), mensagens, janela));
    auto* tela = qobject_cast<TFrmNFSeAbrasf*>(janela);
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->windowTitle(), "Envio NFS-e - DuqueDeCaxias");
    tela->DtIni->setText(QStringLiteral("01/11/2026"));
    tela->DtFin->setText(QStringLiteral("30/11/2026"));
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsNotas) << mensagens.Texts().join('|').toStdString();
    ASSERT_EQ(tela->Notas()->RecordCount(), 2);
    // Only the first note is marked.
    tela->Notas()->First();
    tela->DbgNotas->SetRowSelected(true);
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsEnvio);
    const QString memo = tela->Memo->toPlainText();
    EXPECT_TRUE(memo.contains("Protocolo NFS-e: PRT-1")) << memo.toStdString() << mensagens.Texts().join('|').toStdString();
    EXPECT_FALSE(memo.contains("000102")) << "an unmarked note is neither sent nor logged";
    EXPECT_TRUE(memo.endsWith("Processo concluido, aguarde alguns instantes antes de processar o retorno;"));
    EXPECT_TRUE(tela->btnRetornoNFSe->isVisibleTo(tela)) << "leads to the return screen once a run ends";
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("RecepcionarLoteRps")), 1);
    EXPECT_EQ(Guardados(), QStringList{"1:PRT-1"});

    // Back to the list and forward again with every note marked: the one
    // with its protocol is not sent again.
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Aceito("PRT-2"));
    tela->Navega(1);
    tela->CkbTodos->click();
    tela->Navega(2);
    EXPECT_TRUE(tela->Memo->toPlainText().contains("Já enviada a Rps Núm: 000101"));
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("RecepcionarLoteRps")), 2);
    EXPECT_EQ(Guardados(), (QStringList{"1:PRT-1", "2:PRT-2"}));
}

TEST_F(EnvioNFSeTelaTest, EmissaoAutomaticaAbreATelaComTodasMarcadas)
{
    m_banco.Execute({"Update FatPreferencia Set AutomatizaEnvioNFSe = '1' Where Pk_Preferencia = "
                     "(Select Fk_Preferencia From AllEmpresas Where Pk_Empresas = 1)"});
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    empresa->LoadByPk(1);
    empresa->GetPrefComercial()->LoadByPk(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    ASSERT_TRUE(TNotaSaidaFacade::Hooks.EnviaNFSe);
    const QDate hoje = QDate::currentDate();
    m_banco.Execute({QStringLiteral("Update Nota Set DataEmissao = '%1'").arg(hoje.toString(Qt::ISODate))});
    int marcadas = -1;
    const auto exibe = TFrmNFSeAbrasf::Exibe;
    int listadas = -1;
    TFrmNFSeAbrasf::Exibe = [&marcadas, &listadas](TFrmNFSeAbrasf* tela) {
        tela->show();
        tela->Navega(2);
        listadas = tela->Notas()->Active() ? tela->Notas()->RecordCount() : -2;
        marcadas = 0;
        for (tela->Notas()->First(); !tela->Notas()->Eof(); tela->Notas()->Next())
            marcadas += tela->DbgNotas->GetRowSelected() ? 1 : 0;
        tela->close();
    };
    TNotaSaidaFacade::Hooks.EnviaNFSe(nullptr);
    TFrmNFSeAbrasf::Exibe = exibe;
    EXPECT_EQ(listadas, 2);
    EXPECT_EQ(marcadas, 2);
}

} // namespace
