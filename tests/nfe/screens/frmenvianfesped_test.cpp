// The sending screen: one workstation sends at a time (a lock held elsewhere
// is reported or, when abandoned, taken over after asking), the list it
// offers, the typed emission filter read as a date, and the DANFE preview.
#include "nfetelas_fixture.h"

#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "erpinfo.h"
#include "runtimesession.h"
#include "nfeconfiguracao.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

namespace {

using nfetelas::NfeTelasTest;
using nfetelas::RetEnvi;

class EnviaNfeTelaTest : public NfeTelasTest {};

TEST_F(EnviaNfeTelaTest, SemaforoDeOutraEstacao)
{
    const QString emUso = QStringLiteral(
        "ATENÇÃO, O envio de NF-e já está em uso pelo usuario RUI COSTA\r\n"
        "Aguarde alguns instantes ou peça que ele feche a tela, e tente novamente. ");
    struct TCaso {
        const char* nome;
        qint64 dono;
        int minutos;         // age of the holder's heartbeat
        int resposta;        // to the take-over question, when asked
        bool perguntado;
        bool abre;
    };
    const TCaso casos[] = {
        {"ativo de outro usuario: recusado sem perguntar", 902, 1, IDYES, false, false},
        {"abandonado de outro usuario, recusado pelo usuario", 902, 30, IDNO, true, false},
        {"abandonado de outro usuario, assumido", 902, 30, IDYES, true, true},
        {"abandonado do proprio usuario: retomado sem perguntar", 901, 30, IDNO, false, true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_banco.Execute({"Delete From SemaforoNFe"});
        SemaforoDeOutro(caso.dono, caso.minutos);
        m_caixas.clear();
        m_perguntas.clear();
        m_respostas = {caso.resposta};
        m_telasEnvio = 0;

        ExecutaEnvioNFe(0);

        EXPECT_EQ(m_telasEnvio, caso.abre ? 1 : 0);
        EXPECT_EQ(m_perguntas.size(), caso.perguntado ? 1 : 0);
        if (caso.perguntado) {
            EXPECT_TRUE(m_perguntas.first().startsWith("O envio de NF-e está travado pelo usuario RUI COSTA, sem "
                                                       "atividade desde "))
                << m_perguntas.first().toStdString();
        }
        if (caso.abre) {
            EXPECT_EQ(DonoSemaforo(), 0) << "taken, then released on closing";
        } else {
            EXPECT_TRUE(m_caixas.contains(emUso)) << m_caixas.join(" | ").toStdString();
            EXPECT_EQ(DonoSemaforo(), caso.dono) << "another's lock stays";
        }
    }
}

TEST_F(EnviaNfeTelaTest, SemaforoLiberadoPorOutroInterrompeOEnvio)
{
    Nota(10);
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetPkNota(10);
    tela.CreateForm();
    ASSERT_TRUE(tela.SemaforoDetido());
    EXPECT_EQ(tela.TimerSemaforo->interval(), 60 * 1000);
    EXPECT_TRUE(tela.TimerSemaforo->isActive());
    EXPECT_TRUE(tela.BatimentoSemaforo());

    // "Destravar Envio" on the settings screen, elsewhere.
    TNfeConfiguracao::LiberaSemaforoEnvio();
    EXPECT_FALSE(tela.BatimentoSemaforo());
    EXPECT_FALSE(tela.TimerSemaforo->isActive());
    tela.Navega(2);
    tela.Navega(2);
    EXPECT_EQ(tela.Pages->currentWidget(), tela.TabSheet1) << "nothing is sent without the lock";
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);

    // Another workstation holds it now: closing leaves its row alone.
    SemaforoDeOutro(902, 0);
    tela.close();
    EXPECT_EQ(DonoSemaforo(), 902);
}

TEST_F(EnviaNfeTelaTest, SemaforoPerdidoDuranteOEnvioParaAntesDaProximaNota)
{
    Nota(10);
    Nota(11);
    TFrmEnviaNfeSped::Monta = [](qint64 pk) {
        // Cleared from the settings screen while the first note is built.
        if (pk == 10)
            TNfeConfiguracao::LiberaSemaforoEnvio();
        return NotaXml(pk);
    };
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    tela.MarcaTodas(true);
    ASSERT_EQ(tela.gridNf->SelectedCount(), 2);
    m_caixas.clear();
    tela.Navega(2);
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 1);
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 10), "351000012345678") << "what was sent is kept";
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 11), "<sem linha>");
    const QString aviso = QStringLiteral("-O envio de NF-e foi liberado ou assumido por outra estação; o envio foi interrompido.");
    EXPECT_TRUE(tela.Memo1->toPlainText().contains(aviso)) << tela.Memo1->toPlainText().toStdString();
    EXPECT_EQ(m_caixas.size(), 1);
    EXPECT_TRUE(m_perguntas.isEmpty()) << "an interrupted run offers no return";
}

TEST_F(EnviaNfeTelaTest, ListaFiltroDeEmissaoDigitadoENotaObrigatoria)
{
    const QDate hoje = QDate::currentDate();
    Nota(10, hoje);
    Nota(11, hoje.addDays(-1));
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.DtIni->setDate(hoje.addDays(-3));
    tela.Navega(2);
    TKxClientDataSet* lista = tela.Lista();
    ASSERT_EQ(lista->RecordCount(), 2);

    m_caixas.clear();
    tela.Navega(2);
    EXPECT_EQ(m_caixas, QStringList{"Nenhuma Nota foi selecionada, Verifique!"});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.TabSheet1);

    struct TCaso {
        QString digitado;
        int linhas;
        bool recusado;
    };
    const TCaso casos[] = {
        {hoje.toString("dd/MM/yyyy"), 1, false},
        {"31/02/2026", 2, true},
        {hoje.toString("dd/MM/yyyy") + "' Or 1=1 --", 2, true},
        {"", 2, true},
        {hoje.addDays(-1).toString("d/M/yyyy"), 1, false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.digitado.toStdString());
        lista->SetFiltered(false);
        m_caixas.clear();
        m_emissaoDigitada = caso.digitado;
        tela.btnFiltrarEmissao->click();
        EXPECT_EQ(lista->RecordCount(), caso.linhas);
        if (caso.recusado) {
            ASSERT_EQ(m_caixas.size(), 1);
            EXPECT_TRUE(m_caixas.first().contains("não é uma data válida")) << m_caixas.first().toStdString();
        } else {
            EXPECT_TRUE(m_caixas.isEmpty());
        }
    }
    // The filtered list is the one sent.
    tela.MarcaTodas(true);
    EXPECT_EQ(tela.gridNf->SelectedCount(), 1);
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    m_respostas = {IDNO};
    tela.Navega(2);
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 1);
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 11), "351000012345678");
    EXPECT_EQ(Coluna("NFE", "Numerorecibo", 10), "<sem linha>");
    EXPECT_EQ(tela.PkNota(), 11) << "the last note sent";
}

TEST_F(EnviaNfeTelaTest, NotaDadaListaSoElaJaMarcadaEFalhasSaoAvisadas)
{
    Nota(10, QDate::currentDate().addDays(-40));
    Nota(11);
    TFrmEnviaNfeSped::Monta = [](qint64 pk) {
        QByteArray xml = NotaXml(pk);
        xml.replace("<CEP>01001000</CEP>", "<CEP>X</CEP>");  // refused by the schema
        return xml;
    };
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetPkNota(10);
    tela.CreateForm();
    EXPECT_EQ(tela.LblAmbiente->text(), "Voce está utilizando o Ambiente de HOMOLOGAÇÃO");
    tela.Navega(2);
    ASSERT_EQ(tela.Lista()->RecordCount(), 1) << "whatever the date range";
    EXPECT_EQ(tela.gridNf->SelectedCount(), 1);
    m_caixas.clear();
    tela.Navega(2);
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_TRUE(tela.Memo1->toPlainText().contains("Falha no envio.")) << tela.Memo1->toPlainText().toStdString();
    // The run ends with the summary of every note and its reason, and the
    // failed note keeps that reason as its NF-e return.
    ASSERT_EQ(m_caixas.size(), 1);
    EXPECT_TRUE(m_caixas.first().startsWith("ATENÇÃO, ocorrem erros em uma ou mais Notas.\r\n\r\nResumo do envio de NF-e:"))
        << m_caixas.first().toStdString();
    EXPECT_TRUE(m_caixas.first().contains("Com falha, não enviadas: 1")) << m_caixas.first().toStdString();
    EXPECT_TRUE(m_caixas.first().contains(" não enviada: ")) << m_caixas.first().toStdString();
    EXPECT_TRUE(tela.Memo1->toPlainText().contains("Com falha, não enviadas: 1"));
    EXPECT_TRUE(m_perguntas.isEmpty()) << "nothing sent, no return offered";
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 10), "");
    EXPECT_TRUE(Coluna("NFE", "Textoretorno", 10).startsWith("Não enviada: ")) << Coluna("NFE", "Textoretorno", 10).toStdString();
}

// A new installation's company has no environment setting: the sending screen
// said production; it says homologation until production is chosen.
TEST_F(EnviaNfeTelaTest, BlankEnvironmentShowsHomologationNotProduction)
{
    const struct {
        const char* valor;
        const char* rotulo;
    } casos[] = {
        {"NULL", "Voce está utilizando o Ambiente de HOMOLOGAÇÃO"},
        {"''", "Voce está utilizando o Ambiente de HOMOLOGAÇÃO"},
        {"'2'", "Voce está utilizando o Ambiente de HOMOLOGAÇÃO"},
        {"'1'", "Voce está utilizando o Ambiente de PRODUÇÃO"},
    };
    const int preferencia = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    for (const auto& caso : casos) {
        m_banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = %1 Where Pk_Preferencia = %2")
                             .arg(QString::fromLatin1(caso.valor))
                             .arg(preferencia)});
        TFrmEnviaNfeSped tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        EXPECT_EQ(tela.LblAmbiente->text().toStdString(), caso.rotulo) << caso.valor;
    }
}

TEST_F(EnviaNfeTelaTest, FalhaDeTransporteEncerraORunComOErroENadaFicaAberto)
{
    Nota(10);
    m_servidor.DerrubaConexao("nfeAutorizacaoLote");
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetPkNota(10);
    tela.CreateForm();
    tela.Navega(2);
    m_caixas.clear();
    tela.Navega(2);
    EXPECT_FALSE(GetDefaultConnection()->InTransaction());
    ASSERT_EQ(m_caixas.size(), 1);
    EXPECT_TRUE(tela.Memo1->toPlainText().contains(m_caixas.first().section("\r\n", 0, 0)))
        << "the error stays in the log";
    EXPECT_TRUE(m_perguntas.isEmpty());
    EXPECT_EQ(Coluna("NFE", "Id_nfe", 10).size(), 44) << "the signed note was kept before it left";
}

TEST_F(EnviaNfeTelaTest, VisualizaDanfeSemTravarOEnvio)
{
    SemaforoDeOutro(902, 1);
    VisualizaDanfeNFe(10);
    ASSERT_EQ(m_chavesPrevia.size(), 1);
    EXPECT_EQ(m_chavesPrevia.first().size(), 44);
    EXPECT_EQ(DonoSemaforo(), 902);
    EXPECT_TRUE(m_caixas.isEmpty());
}

TEST_F(EnviaNfeTelaTest, ColunasSalvasPorUsuarioVoltamNaProximaLista)
{
    const QByteArray configAntiga = qgetenv("XDG_CONFIG_HOME");
    const QString nomeAntigo = RunTimeSession()->GetERPInfo()->NomeCooperador;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_pasta.filePath("config")));
    RunTimeSession()->GetERPInfo()->NomeCooperador = "../ANA LIMA";
    Nota(10);
    {
        TFrmEnviaNfeSped tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        tela.Navega(2);
        auto& colunas = tela.gridNf->Columns();
        ASSERT_EQ(colunas[0].FieldName, "Check");
        std::swap(colunas[1], colunas[5]);  // the authority's answer first
        colunas[0].Visible = false;
        colunas[4].Visible = false;          // NOME
        tela.gridNf->ColumnsChanged();
        tela.gridNf->setColumnWidth(1, 321);
        tela.ConfiguraColunas(true);
    }
    const QString arquivo = TFrmEnviaNfeSped::ArquivoColunas();
    EXPECT_EQ(QFileInfo(arquivo).fileName(), "FrmEnvioNFe____ANA_LIMA.cfg");
    EXPECT_TRUE(arquivo.startsWith(m_pasta.filePath("config")));
    ASSERT_TRUE(QFile::exists(arquivo));

    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    EXPECT_EQ(tela.gridNf->Columns()[1].FieldName, "NUMERO") << "loaded on listing, not before";
    tela.Navega(2);
    const auto& colunas = tela.gridNf->Columns();
    ASSERT_EQ(colunas.size(), 6);
    EXPECT_EQ(colunas[1].FieldName, "TEXTORETORNO");
    EXPECT_EQ(colunas[1].Width, 321);
    EXPECT_TRUE(colunas[0].Visible) << "the tick column stays";
    EXPECT_FALSE(colunas[4].Visible);
    EXPECT_EQ(colunas[5].FieldName, "NUMERO");

    RunTimeSession()->GetERPInfo()->NomeCooperador = nomeAntigo;
    if (configAntiga.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configAntiga);
}

TEST_F(EnviaNfeTelaTest, VerificarServicoMostraOMotivoDaSefaz)
{
    m_servidor.Responde("nfeStatusServicoNF",
                        nfeteste::Ret("retConsStatServ", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                                         "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo>"
                                                         "<cUF>35</cUF><dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"));
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    m_caixas.clear();
    tela.SpeedButton3->click();
    EXPECT_EQ(m_caixas, (QStringList{"A consulta ao Status pode levar alguns instantes.", "Serviço em Operação"}));
}

TEST(NfeTelasData, DataDigitada)
{
    EXPECT_EQ(TNfeTelasSefaz::LeData(" 05/01/2026 "), QDate(2026, 1, 5));
    EXPECT_EQ(TNfeTelasSefaz::LeData("5/1/2026"), QDate(2026, 1, 5));
    for (const char* invalida : {"2026-01-05", "05/13/2026", "05/01", "hoje"})
        EXPECT_EQ(nfeteste::MensagemDe([&] { TNfeTelasSefaz::LeData(invalida); }).left(1), "-") << invalida;
}

}  // namespace
