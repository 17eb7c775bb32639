// The return of the lotes sent, from the menu: the notes waiting listed once,
// the marked ones asked of the loopback city, an issued note stored and shown
// by the cancel screen, a refused one freed for the sending list.
#include "nfse_fixture.h"

#include "../../nfe/certificadoteste.h"

#include "frmcancelarnfseabrasf.h"
#include "frmretornonfseabrasf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxsql.h"
#include "menutestes.h"
#include "nfseabrasfdao.h"
#include "nfsescreens.h"
#include "nfseservico.h"
#include "repositoriocertificados.h"
#include "soapservidorteste.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;

QByteArray Soap(const QByteArray& resultado)
{
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ConsultarLoteRpsResponse><ConsultarLoteRpsResult>"
           + QString::fromUtf8(resultado).toHtmlEscaped().toUtf8()
           + "</ConsultarLoteRpsResult></ConsultarLoteRpsResponse></soap:Body></soap:Envelope>";
}

const QByteArray kEmitida =
    "<ConsultarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse><CompNfse><Nfse><InfNfse Id=\"N1\">"
    "<Numero>201400000012</Numero><CodigoVerificacao>X9Y8Z7</CodigoVerificacao><DataEmissao>2014-05-21T10:30:00"
    "</DataEmissao></InfNfse></Nfse></CompNfse></ListaNfse></ConsultarLoteRpsResposta>";
const QByteArray kRecusada =
    "<ConsultarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno><MensagemRetorno>"
    "<Codigo>E10</Codigo><Mensagem>RPS já informado</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
    "</ConsultarLoteRpsResposta>";

class RetornoNFSeTelaTest : public nfseteste::NfseTest {
protected:
    RetornoNFSeTelaTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_menu(m_banco, RegisterNfseScreens)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        const TRepositorioCertificados::TInfo a1 =
            TRepositorioCertificados().Instala(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
        m_banco.Execute({
            "Update AllMunicipio Set CodIbge = '33-01702' Where Pk_Municipio = 3301702",
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Fk_Municipio = 3301702, AmbienteNfse = '1', "
            "TpCertificado = '0', CertificadoNfse = '" + a1.Nome + "' Where Pk_Empresas = 1",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2014-05-20", 1, {{11, "SRV1", 2, 150, "Consultoria"}}});
        InsereNota({2, "000102", "A", 102, 2, 0, "2014-05-20", 1, {{21, "SRV1", 1, 90, "Suporte"}}});
        InsereNota({3, "000103", "A", 102, 2, 0, "2014-05-20", 1, {{31, "SRV1", 1, 90, "Suporte"}}});
        // Notes 1 and 2 wait for their lotes; 3 was never sent.
        m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) Values (91, 1, 'PRT-1')",
                         "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) Values (92, 2, 'PRT-2')"});

        const QString ini = m_pasta.filePath("servidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[3301702-Homologacao]\nEnvio=" + m_servidor.Url("nfse").toUtf8() + "\nConsulta="
                      + m_servidor.Url("nfse").toUtf8()
                      + "\nSoap=1.1\nAcaoConsulta=http://www.abrasf.org.br/nfse/ConsultarLoteRps\nParametro=xmlEnvio\n");
        arquivo.close();
        const QString ca = m_servidor.CaConfiavel();
        const QString log = m_pasta.filePath("Log");
        TNFSeServico::AjusteSessao = [ini, ca, log](TNFSeConfiguracao& c) {
            c.ArquivoServidores = ini;
            c.ArquivoCa = ca;
            c.PastaLog = log;
        };
    }
    ~RetornoNFSeTelaTest() override
    {
        TNFSeServico::AjusteSessao = nullptr;
        m_menu.FechaTelas();
        qputenv("XDG_DATA_HOME", m_xdgAntigo);
    }

    // Each NOTAELETRONICA row as "note:number".
    QStringList Guardados()
    {
        QStringList r;
        for (const kxsql::TRow& l : kxsql::Select(m_banco.Connection(), "SELECT FK_PEDIDONOTA, NUMERONFE "
                                                                         "FROM NOTAELETRONICA ORDER BY 1"))
            r << kxsql::Text(l.value(0)).trimmed() + ':' + kxsql::Text(l.value(1)).trimmed();
        return r;
    }

    // Marks only the row of that note.
    static void Marca(TFrmRetornoNFSeAbrasf* tela, int nota)
    {
        TKxDataSet* lista = tela->Notas();
        for (lista->First(); !lista->Eof(); lista->Next())
            tela->DbgNotas->SetRowSelected(lista->FieldByName("PK_PEDIDONOTA")->AsInteger() == nota);
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-retorno-tela-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor{TCertificadoTeste::Instancia().CaPem()};
    TKxMenuTeste m_menu;
};

TEST_F(RetornoNFSeTelaTest, RetornoPeloMenuGravaOuLibera)
{
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(m_menu.AbreFolha("actRetornoNotaCarioca", QStringLiteral("actFiscal"),
                                             QStringLiteral("Retorno de NFS-e"), mensagens, janela));
    auto* tela = qobject_cast<TFrmRetornoNFSeAbrasf*>(janela);
    ASSERT_NE(tela, nullptr);
    const QString cidade = kxsql::Text(
        kxsql::Select(m_banco.Connection(), "SELECT MUNICIPIO FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = 3301702").value(0).value(0));
    EXPECT_EQ(tela->windowTitle(), "Retorno NFS-e - " + cidade.trimmed());
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsRetorno) << mensagens.Texts().join('|').toStdString();
    ASSERT_EQ(tela->Notas()->RecordCount(), 2) << "only the notes whose lote waits for its answer";
    EXPECT_FALSE(tela->imprimirNFSe->isVisibleTo(tela));
    tela->CkbTodos->click();
    int marcadas = 0;
    for (tela->Notas()->First(); !tela->Notas()->Eof(); tela->Notas()->Next())
        marcadas += tela->DbgNotas->GetRowSelected() ? 1 : 0;
    EXPECT_EQ(marcadas, 2);

    // Note 1 issued.
    Marca(tela, 1);
    m_servidor.RespondeBruto(QStringLiteral("ConsultarLoteRps"), Soap(kEmitida));
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TbsProcesso);
    const QStringList memo = tela->Memo->toPlainText().split('\n');
    EXPECT_EQ(memo, (QStringList{QString(64, '-'), "Consultando Nota/Rps Núm: 000101...", "Analisando retorno...",
                                 QString(64, '-'), "RPS processada com sucesso....", "NFS-e Número: 201400000012"}))
        << mensagens.Texts().join('|').toStdString();
    // LogErro's lines are red, Log's are not.
    const auto cor = [tela](int linha) {
        return tela->Memo->document()->findBlockByLineNumber(linha).begin().fragment().charFormat().foreground().color();
    };
    EXPECT_EQ(cor(4), QColor(Qt::red));
    EXPECT_NE(cor(1), QColor(Qt::red));
    EXPECT_EQ(Guardados(), (QStringList{"1:201400000012", "2:"}));
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("ConsultarLoteRps")), 1);
    EXPECT_TRUE(tela->imprimirNFSe->isVisibleTo(tela)) << "the print screen is registered";

    // Note 2 refused: freed for a new send (Duque de Caxias deletes the row).
    tela->Navega(1);
    Marca(tela, 2);
    m_servidor.RespondeBruto(QStringLiteral("ConsultarLoteRps"), Soap(kRecusada));
    tela->Navega(2);
    EXPECT_TRUE(tela->Memo->toPlainText().endsWith("ERRO\nE10-RPS já informado")) << tela->Memo->toPlainText().toStdString();
    EXPECT_EQ(Guardados(), QStringList{"1:201400000012"});
    TKxDataSet envio;
    TNFSeAbrasfDao::SqlNotasEnvio(QStringLiteral("A"), QDate(2014, 5, 1), QDate(2014, 5, 31)).AplicaEm(&envio);
    envio.Open();
    QStringList situacoes;
    for (envio.First(); !envio.Eof(); envio.Next())
        situacoes << envio.FieldByName("NUMERO")->AsString().trimmed() + ':' + envio.FieldByName("SITUACAO")->AsString();
    // The issued note leaves the sending list; the refused one is listed as free.
    EXPECT_EQ(situacoes, (QStringList{"000102:Liberada para o Envio.", "000103:Liberada para o Envio."}));

    // The cancel screen shows the NFS-e the city returned.
    TFrmCancelarNFSeAbrasf cancelar;
    cancelar.SetNota(1);
    cancelar.CreateForm();
    cancelar.Carrega();
    EXPECT_EQ(cancelar.edNumero->text(), "201400000012");
}

} // namespace
