// The message of an issued NFS-e: the body line by line, with and without the
// company's municipal registration and the portal's address.
#include "nfse_fixture.h"

#include "consultawssettings.h"
#include "empresa.h"
#include "kxexception.h"
#include "nfseemail.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfseteste::NfseTest;

TEST(NFSeEmail, CorpoComESemInscricaoMunicipal)
{
    TNFSeEmail::TDados d;
    d.NumeroNfe = QStringLiteral("201400000012");
    d.CodigoVerificacao = QStringLiteral("X9Y8Z7");
    d.TotalGeral = TKxDecimal(1502000, 4);
    d.NomeEmpresa = QStringLiteral("EMPRESA TESTE LTDA");
    d.Cnpj = QStringLiteral("11.222.333/0001-81");
    d.Ccm = QStringLiteral("1.234.567-8");
    d.Link = QStringLiteral("https://nfse.teste/notaprint.aspx?ccm=1.234.567-8&nf=201400000012&cod=X9Y8Z7");
    d.Portal = QStringLiteral("https://nfse.teste/");
    const QStringList inicio{"Esta mensagem refere-se à Nota Fiscal Eletrônica de Serviços No.201400000012",
                             "emitida pelo prestador de serviços: ",
                             "",
                             "Razão Social: EMPRESA TESTE LTDA",
                             "CNPJ: 11.222.333/0001-81",
                             "Valor: R$ 150,2",
                             "",
                             "Para visualizá-la acesse o link a seguir: "};
    const QStringList link{d.Link, "",
                           "Se, por motivos de segurança, optar por não acessar o endereço acima, acesse",
                           "diretamente o portal da Prefeitura Municipal de São Paulo através do", "endereço:"};
    const QStringList fim{"",
                          "Verifique a autenticidade desta NF-e informando os dados a seguir:",
                          "CNPJ do Prestador: 11.222.333/0001-81",
                          "Número da Nota Fiscal Eletrônica (NF-e): 201400000012",
                          "Código de Verificação: X9Y8Z7",
                          "",
                          "Anexo do RPS, apenas para vizualização e conferencia.",
                          "",
                          "Cordialmente,",
                          "Departamento Financeiro"};
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + link + QStringList{d.Portal} + fim).join("\r\n"));
    // Without the registration: no link paragraph; without a portal: no portal line.
    d.Ccm.clear();
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + QStringList{d.Portal} + fim).join("\r\n"));
    d.Portal.clear();
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + fim).join("\r\n"));
    EXPECT_EQ(TNFSeEmail::Assunto, "Nota Fiscal Eletrônica (NFS-e)");
}

TEST(NFSeEmail, ValorComOsDecimaisNecessarios)
{
    const struct {
        TKxDecimal valor;
        const char* texto;
    } casos[] = {
        {TKxDecimal(3000000, 4), "300"}, {TKxDecimal(1505000, 4), "150,5"}, {TKxDecimal(123456789, 4), "12345,6789"},
        {TKxDecimal(5, 2), "0,05"},       {TKxDecimal(-25, 1), "-2,5"},      {TKxDecimal(1000, 0), "1000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TNFSeEmail::Valor(c.valor), c.texto);
}

const char* kXmlNota =
    "<CompNfse><Nfse><InfNfse><Numero>201400000012</Numero><CodigoVerificacao>X9/Y8&amp;Z7</CodigoVerificacao>"
    "<DataEmissao>2014-05-21T10:30:00</DataEmissao><Servico><Valores><ValorServicos>150.50</ValorServicos></Valores>"
    "<Discriminacao>Consultoria</Discriminacao></Servico><TomadorServico><RazaoSocial>Ação Consultores Ltda"
    "</RazaoSocial></TomadorServico></InfNfse></Nfse></CompNfse>";

class NFSeEmailEnvio : public NfseTest {
protected:
    NFSeEmailEnvio()
    {
        m_fonte = TConsultaWsSettings::Source;
        TConsultaWsSettings::Source = [this](const QString& chave) { return m_consultas.value(chave); };
        m_remetente = TNFSeEmail::Remetente;
        TNFSeEmail::Remetente = [this](const TNFSeEmail::TMensagem& m) {
            if (m_falha)
                throw EKxError(QStringLiteral("-Falha no servidor (5)."));
            m_enviadas << m;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {m.Anexo, QStringLiteral("-")});
            p.waitForFinished(30000);
            m_anexos << QString::fromUtf8(p.readAllStandardOutput());
        };
        m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(m_pasta.path())});
    }
    ~NFSeEmailEnvio() override
    {
        TConsultaWsSettings::Source = m_fonte;
        TNFSeEmail::Remetente = m_remetente;
    }

    TNFSeEmail::TNota Nota(const QString& email) const
    {
        TNFSeEmail::TNota n;
        n.Numero = QStringLiteral("101");
        n.NumeroNfe = QStringLiteral("201400000012");
        n.CodigoVerificacao = QStringLiteral("X9/Y8&Z7");
        n.Email = email;
        n.Nome = QStringLiteral("Ação Consultores Ltda");
        n.Xml = kXmlNota;
        n.TotalGeral = TKxDecimal(1505000, 4);
        return n;
    }

    QTemporaryDir m_pasta;
    QHash<QString, QString> m_consultas;
    bool m_falha = false;
    QList<TNFSeEmail::TMensagem> m_enviadas;
    QStringList m_anexos;
    std::function<QString(const QString&)> m_fonte;
    std::function<void(const TNFSeEmail::TMensagem&)> m_remetente;
};

// The link pattern: the general setting, else the company's, else the São
// Paulo page on the installation's host; none at all when nothing is set.
TEST_F(NFSeEmailEnvio, ModeloDoLink)
{
    EXPECT_EQ(TNFSeEmail::ModeloLink(), "");
    m_consultas.insert(TConsultaWsSettings::ChaveNFSeSaoPaulo, "https://nfse.teste/");
    EXPECT_EQ(TNFSeEmail::ModeloLink(), "https://nfse.teste/contribuinte/notaprint.aspx?ccm=@CCM&nf=@NF&cod=@COD");
    m_banco.Execute({"Update AllEmpresas Set LinkNFSePref = ' https://pref.teste/n?c=@COD ' Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    EXPECT_EQ(TNFSeEmail::ModeloLink(), "https://pref.teste/n?c=@COD");
    m_banco.Execute({"Update ConfigGeral Set LinkNFEletronica = 'https://geral.teste/?n=@NF'"});
    EXPECT_EQ(TNFSeEmail::ModeloLink(), "https://geral.teste/?n=@NF");
}

// The note mailed with its PDF, the link's markers replaced and escaped, the
// copy; the PDF gone afterwards, also when the sending fails.
TEST_F(NFSeEmailEnvio, EnviaPdfERemoveArquivo)
{
    m_consultas.insert(TConsultaWsSettings::ChavePortalNFSe, "https://portal.teste/");
    const QString modelo = QStringLiteral("https://nfse.teste/p?ccm=@CCM&nf=@NF&cod=@COD");
    QString motivo;
    ASSERT_TRUE(TNFSeEmail::Envia(Nota(" contato@acao.com.br "), modelo, "eu@empresa.com.br", &motivo));
    ASSERT_EQ(m_enviadas.size(), 1);
    const TNFSeEmail::TMensagem& m = m_enviadas.front();
    EXPECT_EQ(m.Para, "contato@acao.com.br");
    EXPECT_EQ(m.Copia, "eu@empresa.com.br");
    EXPECT_EQ(m.Assunto, "Nota Fiscal Eletrônica (NFS-e)");
    EXPECT_EQ(m.Anexo, QDir(m_pasta.path()).filePath("101.pdf"));
    EXPECT_TRUE(m.Corpo.contains("\r\nhttps://nfse.teste/p?ccm=1.234.567-8&nf=201400000012&cod=X9%2FY8%26Z7\r\n"))
        << m.Corpo.toStdString();
    EXPECT_TRUE(m.Corpo.contains("\r\nValor: R$ 150,5\r\n"));
    EXPECT_TRUE(m.Corpo.contains("\r\nhttps://portal.teste/\r\n"));
    EXPECT_TRUE(m_anexos.front().contains("201400000012")) << m_anexos.front().toStdString();
    EXPECT_TRUE(m_anexos.front().contains("150,50"));
    EXPECT_FALSE(QFile::exists(m.Anexo));

    // No link pattern at all: the body carries no link line.
    ASSERT_TRUE(TNFSeEmail::Envia(Nota("contato@acao.com.br"), QString(), QString()));
    EXPECT_FALSE(m_enviadas.back().Corpo.contains("ccm="));
    EXPECT_TRUE(m_enviadas.back().Copia.isEmpty());

    m_falha = true;
    EXPECT_THROW(TNFSeEmail::Envia(Nota("contato@acao.com.br"), modelo, QString()), EKxError);
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty());
}

// A client without e-mail is skipped with its reason; nothing is made.
TEST_F(NFSeEmailEnvio, ClienteSemEmail)
{
    QString motivo;
    EXPECT_FALSE(TNFSeEmail::Envia(Nota("  "), QString(), QString(), &motivo));
    EXPECT_EQ(motivo, "Não Enviado: Endereço de e-mail não definido para: Ação Consultores Ltda");
    EXPECT_TRUE(m_enviadas.isEmpty());
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
