// From the sending screen to the return screen against the loopback
// authority: the authorised road ends with the protocol and the nfeProc
// filed, the note's columns set and DANFE and XML e-mailed to the client; a
// rejection or a denial is stored and nothing is e-mailed.
#include "nfetelas_fixture.h"

#include "../nfemontagem_dados.h"

#include "poppler.h"
#include "kxdataset.h"
#include "nfespedhandle.h"
#include "repositorioxmlhandle.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using nfetelas::NfeTelasTest;
using nfetelas::RetEnvi;

// The Code 128 that zbarimg reads on the first page of a PDF; empty when none.
QString CodigoBarrasDoPdf(const QString& pdf, const QString& pasta)
{
    const QString prefixo = QDir(pasta).filePath(QStringLiteral("pagina"));
    Poppler(QStringLiteral("pdftoppm"), {"-r", "300", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefixo});
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {"--raw", "-q", "-Sdisable", "-Scode128.enable", prefixo + ".png"});
    zbar.waitForFinished(60000);
    return QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
}

class RetornoNfeTelaTest : public NfeTelasTest {};

TEST_F(RetornoNfeTelaTest, AutorizadaPeloMenuDeEnvioGuardaArquivaEEnviaDanfeEXmlAoCliente)
{
    Nota(10);
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    AntesDoRetorno = [this](qint64 pk) {
        // Whatever the lock: the return needs none, and the sending one is still ours.
        EXPECT_EQ(DonoSemaforo(), 901);
        RespondeRetorno(pk, "100", "Autorizado o uso da NF-e", "135260000012345");
    };

    ExecutaEnvioNFe(10);

    EXPECT_EQ(m_telasEnvio, 1);
    EXPECT_EQ(m_telasRetorno, 1);
    EXPECT_TRUE(m_logEnvio.contains("Nota 004310 enviada, recibo nº: 351000012345678")) << m_logEnvio.toStdString();
    EXPECT_EQ(m_perguntas, (QStringList{"Deseja processar o Retorno da NF-e ?",
                                        "Deseja enviar e-mail com Danfe/XML para o Cliente ?"}));
    EXPECT_EQ(DonoSemaforo(), 0) << "closing the sending screen releases the lock";

    const QString chave = Coluna("NFE", "Id_nfe", 10);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(Coluna("NFE", "Numprotocolorec", 10), "135260000012345");
    EXPECT_EQ(Coluna("NFE", "Textoretorno", 10), "Lote processado , Autorizado o uso da NF-e");
    const QString nfeProc = Coluna("NFE", "Xmlnfe", 10);
    EXPECT_TRUE(nfeProc.contains("<nfeProc")) << nfeProc.left(200).toStdString();
    EXPECT_EQ(Coluna("NOTA", "Id_Nfe", 10), chave);
    EXPECT_EQ(Coluna("NOTA", "NumProtocoloRec", 10), "135260000012345");
    EXPECT_EQ(Coluna("NOTA", "NumeroRecibo", 10), "351000012345678");
    EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(10).contains("<protNFe"));
    EXPECT_TRUE(m_faturamento.Canceladas.isEmpty());

    ASSERT_EQ(m_emails.size(), 1u);
    const nfetelas::TEmailCapturado& email = m_emails.front();
    EXPECT_EQ(email.Para, "compras@cliente.com.br");
    EXPECT_EQ(email.Assunto, "DANFE");
    EXPECT_EQ(email.Corpo, "Segue a nota fiscal eletrônica.");
    ASSERT_EQ(email.Anexos, (QStringList{"004310.pdf", "004310.xml"}));
    EXPECT_EQ(QString::fromUtf8(email.Conteudos[1]), nfeProc) << "the authorised XML goes as stored";
    EXPECT_TRUE(m_logRetorno.contains("E-mail enviado. NF-e: 004310")) << m_logRetorno.toStdString();

    const QString pdf = m_pasta.filePath("danfe.pdf");
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(email.Conteudos[0]);
    arquivo.close();
    const QString texto = Poppler(QStringLiteral("pdftotext"), {pdf, "-"});
    EXPECT_TRUE(texto.contains(TDanfe::ChaveFormatada(chave))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("135260000012345"));
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        std::cout << "[  AVISO   ] zbarimg ou pdftoppm ausente: o código de barras do DANFE não foi lido "
                     "(instale zbar-tools e poppler-utils)\n";
        return;
    }
    EXPECT_EQ(CodigoBarrasDoPdf(pdf, m_pasta.path()), chave);
}

TEST_F(RetornoNfeTelaTest, NotaFaturadaMontadaPeloConstrutorDaTelaEAutorizada)
{
    nfeteste::PreparaCadastros(m_banco);
    m_banco.Execute({"Update AllEndCliFor Set Faturamento = '1' Where Pk_EndCliFor = 1001",
                     "Update AllCliFor Set Email = 'fiscal@cliente.com.br' Where Pk_CliFor = 100"});
    const int pk = nfeteste::InsereNota(m_banco, 20, 1234, {{"P1", "000", "", "18", "2", "50.00", "100.00", "18.00"}});
    TFrmEnviaNfeSped::Monta = nullptr;
    VisualizaDanfeNFe(pk);
    ASSERT_EQ(m_chavesPrevia.size(), 1) << m_caixas.join(" | ").toStdString();
    EXPECT_EQ(Coluna("NFE", "Id_nfe", pk), "<sem linha>") << "the preview stores nothing";

    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    AntesDoRetorno = [this](qint64 nota) { RespondeRetorno(nota, "100", "Autorizado o uso da NF-e", "135260000054321"); };

    ExecutaEnvioNFe(pk);

    EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), "135260000054321") << m_logEnvio.toStdString();
    const QString chave = Coluna("NFE", "Id_nfe", pk);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeAutorizacaoLote").contains("<nNF>1234</nNF>"));
    ASSERT_EQ(m_emails.size(), 1u);
    EXPECT_EQ(m_emails.front().Para, "fiscal@cliente.com.br");
    const QString pdf = m_pasta.filePath("danfe-real.pdf");
    QFile arquivo(pdf);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(m_emails.front().Conteudos.value(0));
    arquivo.close();
    const QString texto = Poppler(QStringLiteral("pdftotext"), {pdf, "-"});
    EXPECT_TRUE(texto.contains(TDanfe::ChaveFormatada(chave))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CLIENTE & FILHOS")) << "escaped characters print as themselves";
}

TEST_F(RetornoNfeTelaTest, RejeitadaEDenegadaNaoSaoEnviadasPorEmail)
{
    struct TCaso {
        const char* nome;
        const char* cStat;
        const char* xMotivo;
        const char* nProt;
        bool denegada;
    };
    const TCaso casos[] = {
        {"rejeitada", "539", "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso", nullptr, false},
        {"denegada", "302", "Uso Denegado: Irregularidade fiscal do destinatario", "135260000099999", true},
    };
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    qint64 pk = 10;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Nota(pk);
        m_perguntas.clear();
        m_faturamento.Canceladas.clear();
        AntesDoRetorno = [&](qint64 nota) { RespondeRetorno(nota, caso.cStat, caso.xMotivo, caso.nProt); };

        ExecutaEnvioNFe(pk);

        EXPECT_EQ(m_perguntas, QStringList{"Deseja processar o Retorno da NF-e ?"}) << "no e-mail is offered";
        EXPECT_TRUE(m_emails.empty());
        EXPECT_EQ(Coluna("NFE", "Textoretorno", pk), QStringLiteral("Lote processado , ") + caso.xMotivo);
        EXPECT_TRUE(TRepositorioXmlHandle::CarregaXml(pk).isEmpty()) << "only an authorised note is filed";
        EXPECT_EQ(Coluna("NFE", "Numprotocolorec", pk), caso.nProt ? caso.nProt : "");
        if (caso.denegada) {
            ASSERT_EQ(m_faturamento.Canceladas.size(), 1);
            EXPECT_EQ(m_faturamento.Canceladas.first().first, pk);
        } else {
            EXPECT_TRUE(m_faturamento.Canceladas.isEmpty());
            // Still awaiting its return, for a later run.
            TNfeSpedHandle construtor;
            EXPECT_EQ(construtor.ListaNotasRetorno(static_cast<int>(pk))->RecordCount(), 1);
        }
        EXPECT_EQ(DonoSemaforo(), 0);
        ++pk;
    }
}

TEST_F(RetornoNfeTelaTest, FalhaDeUmEmailNaoImpedeOsOutrosEEAvisada)
{
    for (qint64 pk : {10, 11})
        Nota(pk);
    m_servidor.Responde("nfeAutorizacaoLote", RetEnvi("103", "Lote recebido com sucesso", "351000012345678"));
    for (qint64 pk : {10, 11}) {
        ExecutaEnvioNFe(pk);
        ASSERT_EQ(Coluna("NFE", "Numerorecibo", pk), "351000012345678");
    }
    const QString c10 = Coluna("NFE", "Id_nfe", 10);
    const QString c11 = Coluna("NFE", "Id_nfe", 11);
    m_servidor.Responde("nfeRetAutorizacaoLote",
                        nfeteste::RetConsReci(nfeteste::ProtNFe(c10, "100", "Autorizado o uso da NF-e", "135260000000010")
                                    + nfeteste::ProtNFe(c11, "100", "Autorizado o uso da NF-e", "135260000000011")));
    TFrmRetornoNfeSped::EnviaEmail = [this](TKxSendMail& mail) {
        if (m_emails.empty()) {
            m_emails.push_back({});
            throw EKxError(QStringLiteral("-Falha ao enviar o e-mail: recusado6"));
        }
        QStringList nomes;
        for (const QString& anexo : mail.Anexos())
            nomes << QFileInfo(anexo).fileName();
        m_emails.push_back({mail.EmailDestinatario(), mail.Assunto(), mail.Corpo(), nomes, {}});
    };
    m_caixas.clear();

    TFrmRetornoNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.Navega(2);
    ASSERT_EQ(tela.Lista()->RecordCount(), 2);
    tela.MarcaTodas(true);
    tela.Navega(2);

    EXPECT_EQ(tela.NotasEmail(), (QList<qint64>{10, 11}));
    ASSERT_EQ(m_emails.size(), 2u);
    EXPECT_EQ(m_emails[1].Anexos, (QStringList{"004311.pdf", "004311.xml"}));
    const QString log = tela.Memo1->toPlainText();
    EXPECT_TRUE(log.contains("Falha ao enviar o e-mail da NF-e: 004310: -Falha ao enviar o e-mail: recusado6"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("E-mail enviado. NF-e: 004311"));
    EXPECT_TRUE(m_caixas.contains(QStringLiteral("ATENÇÃO, o e-mail de uma ou mais NF-e não foi enviado, verifique acima.")))
        << m_caixas.join(" | ").toStdString();
    // No logo is set: nothing to say about it.
    EXPECT_EQ(m_caixas.filter(QStringLiteral("Arquivo de logo")).size(), 0) << m_caixas.join(" | ").toStdString();
}

TEST_F(RetornoNfeTelaTest, LogoWarnedOnlyWhenItsPathLeadsNowhere)
{
    struct Caso {
        const char* caminho;
        const char* aviso;
    };
    const Caso casos[] = {
        {"", nullptr},
        {"   ", nullptr},
        {"/nao/existe/logo.bmp", "ATENÇÃO, Arquivo de logo não encontrado.\r\nVerifique o caminho: /nao/existe/logo.bmp"},
    };
    const int preferencia = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.caminho);
        m_banco.Execute({QStringLiteral("Update FatPreferencia Set PathLogoDanfe = '%1' Where Pk_Preferencia = %2")
                             .arg(QString::fromUtf8(caso.caminho))
                             .arg(preferencia)});
        m_caixas.clear();
        TFrmRetornoNfeSped tela;
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.CreateForm();
        if (caso.aviso)
            EXPECT_EQ(m_caixas, QStringList{QString::fromUtf8(caso.aviso)});
        else
            EXPECT_TRUE(m_caixas.isEmpty()) << m_caixas.join(" | ").toStdString();
    }
}

}  // namespace
