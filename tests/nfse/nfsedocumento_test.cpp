// A stored NFS-e of each family read into the values its printout shows.
#include "nfse_fixture.h"

#include "dmimpressaofiscalprint.h"
#include "kxexception.h"
#include "nfsedocumento.h"
#include "nfseimpressao.h"
#include "sqlcomando.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using nfseteste::NfseTest;

// ABRASF 1.00: the note's data under InfNfse, the RPS's number beside it.
const char* kAbrasf100 =
    "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse Id=\"N1\"><Numero>201400000012</Numero>"
    "<CodigoVerificacao>X9Y8Z7</CodigoVerificacao><DataEmissao>2014-05-21T10:30:00</DataEmissao><IdentificacaoRps>"
    "<Numero>101</Numero></IdentificacaoRps><Servico><Valores><ValorServicos>300.00</ValorServicos><ValorDeducoes>0"
    "</ValorDeducoes><IssRetido>1</IssRetido><ValorIss>15.00</ValorIss><BaseCalculo>300.00</BaseCalculo><Aliquota>0.05"
    "</Aliquota><ValorLiquidoNfse>285.00</ValorLiquidoNfse></Valores><Discriminacao>Consultoria &amp; suporte"
    "</Discriminacao></Servico><PrestadorServico><IdentificacaoPrestador><Cnpj>11222333000181</Cnpj>"
    "<InscricaoMunicipal>12345678</InscricaoMunicipal></IdentificacaoPrestador><RazaoSocial>EMPRESA TESTE LTDA"
    "</RazaoSocial><Endereco><Endereco>Rua A</Endereco><Numero>10</Numero><Bairro>Centro</Bairro><Cep>88300000</Cep>"
    "</Endereco></PrestadorServico><TomadorServico><IdentificacaoTomador><CpfCnpj><Cnpj>12345678000195</Cnpj>"
    "</CpfCnpj></IdentificacaoTomador><RazaoSocial>Ação Consultores Ltda</RazaoSocial><Contato><Email>"
    "contato@acao.com.br</Email></Contato></TomadorServico></InfNfse></Nfse></CompNfse>";

// ABRASF 2.02: values of the note in ValoresNfse, the service in the declaration.
const char* kAbrasf202 =
    "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse versao=\"2.02\"><InfNfse Id=\"N7\"><Numero>7</Numero>"
    "<CodigoVerificacao>C7</CodigoVerificacao><DataEmissao>2014-06-02T08:00:00</DataEmissao><ValoresNfse>"
    "<BaseCalculo>90.00</BaseCalculo><Aliquota>2.00</Aliquota><ValorIss>1.80</ValorIss><ValorLiquidoNfse>90.00"
    "</ValorLiquidoNfse></ValoresNfse><PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>11222333000181</Cnpj>"
    "</CpfCnpj></IdentificacaoPrestador><RazaoSocial>EMPRESA TESTE LTDA</RazaoSocial></PrestadorServico>"
    "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>55</Numero>"
    "</IdentificacaoRps></Rps><Servico><Valores><ValorServicos>90.00</ValorServicos><IssRetido>2</IssRetido>"
    "</Valores><Discriminacao>Suporte</Discriminacao></Servico><Tomador><IdentificacaoTomador><CpfCnpj><Cpf>"
    "123.456.789-09</Cpf></CpfCnpj></IdentificacaoTomador><RazaoSocial>José da Silva</RazaoSocial></Tomador>"
    "</InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";

// São Paulo: flat names with the part's name at their end.
const char* kSaoPaulo =
    "<NFe xmlns=\"\"><ChaveNFe><InscricaoPrestador>39616924</InscricaoPrestador><NumeroNFe>4105</NumeroNFe>"
    "<CodigoVerificacao>ABCD1234</CodigoVerificacao></ChaveNFe><DataEmissaoNFe>2014-05-21T10:30:00</DataEmissaoNFe>"
    "<ChaveRPS><NumeroRPS>101</NumeroRPS></ChaveRPS><CPFCNPJPrestador><CNPJ>11222333000181</CNPJ></CPFCNPJPrestador>"
    "<RazaoSocialPrestador>EMPRESA TESTE LTDA</RazaoSocialPrestador><EnderecoPrestador><TipoLogradouro>R"
    "</TipoLogradouro><Logradouro>Augusta</Logradouro><NumeroEndereco>500</NumeroEndereco><Bairro>Consolação</Bairro>"
    "<CEP>1305000</CEP></EnderecoPrestador><CPFCNPJTomador><CNPJ>98765432000110</CNPJ></CPFCNPJTomador>"
    "<RazaoSocialTomador>Campos Serviços S/A</RazaoSocialTomador><EmailTomador>fiscal@campos.com.br</EmailTomador>"
    "<ValorServicos>1000.5</ValorServicos><AliquotaServicos>0.05</AliquotaServicos><ValorISS>50.03</ValorISS>"
    "<ISSRetido>false</ISSRetido><Discriminacao>Manutenção</Discriminacao></NFe>";

// Campinas: the note as the city's consultation gives it, flat names with
// the part's name at their end, the address too; retention by its kind.
const char* kCampinas =
    "<ns1:RetornoConsultaNota xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"><Notas><Nota>"
    "<NumeroNota>3321</NumeroNota><DataProcessamento>2014-05-22T09:15:00</DataProcessamento>"
    "<CodigoVerificacao>9A8B7C6D</CodigoVerificacao><InscricaoMunicipalPrestador>002233445</InscricaoMunicipalPrestador>"
    "<RazaoSocialPrestador>EMPRESA TESTE LTDA</RazaoSocialPrestador><CPFCNPJPrestador>11222333000181</CPFCNPJPrestador>"
    "<NumeroRPS>103</NumeroRPS><DataEmissaoRPS>2014-05-21T00:00:00</DataEmissaoRPS>"
    "<InscricaoMunicipalTomador>00987654</InscricaoMunicipalTomador><CPFCNPJTomador>98765432000110</CPFCNPJTomador>"
    "<RazaoSocialTomador>Campos Serviços S/A</RazaoSocialTomador><TipoLogradouroTomador>Travessa"
    "</TipoLogradouroTomador><LogradouroTomador>das Flores</LogradouroTomador><NumeroEnderecoTomador>7"
    "</NumeroEnderecoTomador><TipoBairroTomador>Bairro</TipoBairroTomador><BairroTomador>Cambuí</BairroTomador>"
    "<CEPTomador>13025000</CEPTomador><EmailTomador>fiscal@campos.com.br</EmailTomador>"
    "<AliquotaAtividade>5.00</AliquotaAtividade><TipoRecolhimento>R</TipoRecolhimento>"
    "<ValorTotalServicos>200.00</ValorTotalServicos><ValorTotalDeducoes>20.00</ValorTotalDeducoes>"
    "<ValorISS>9.00</ValorISS><Itens><Item><DiscriminacaoServico>Manutenção preventiva</DiscriminacaoServico>"
    "<Quantidade>1</Quantidade><ValorUnitario>200.00</ValorUnitario><ValorTotal>200.00</ValorTotal></Item></Itens>"
    "</Nota></Notas></ns1:RetornoConsultaNota>";

TEST(NFSeDocumento, CadaFamilia)
{
    struct {
        const char* nome;
        const char* xml;
        const char* numero;
        const char* codigo;
        QDate emissao;
        const char* prestador;
        const char* prestadorDoc;
        const char* tomador;
        const char* tomadorDoc;
        const char* discriminacao;
        const char* servicos;
        const char* iss;
        const char* liquido;
        bool retido;
    } casos[] = {
        {"ABRASF 1.00", kAbrasf100, "201400000012", "X9Y8Z7", QDate(2014, 5, 21), "EMPRESA TESTE LTDA", "11222333000181",
         "Ação Consultores Ltda", "12345678000195", "Consultoria & suporte", "300.00", "15.00", "285.00", true},
        {"ABRASF 2.02", kAbrasf202, "7", "C7", QDate(2014, 6, 2), "EMPRESA TESTE LTDA", "11222333000181", "José da Silva",
         "12345678909", "Suporte", "90.00", "1.80", "90.00", false},
        {"São Paulo", kSaoPaulo, "4105", "ABCD1234", QDate(2014, 5, 21), "EMPRESA TESTE LTDA", "11222333000181",
         "Campos Serviços S/A", "98765432000110", "Manutenção", "1000.5", "50.03", "1000.5", false},
        {"Campinas", kCampinas, "3321", "9A8B7C6D", QDate(2014, 5, 22), "EMPRESA TESTE LTDA", "11222333000181",
         "Campos Serviços S/A", "98765432000110", "Manutenção preventiva", "200.00", "9.00", "191.00", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TNFSeDocumento d = TNFSeDocumento::Le(QByteArray(c.xml));
        EXPECT_EQ(d.Numero, QString::fromUtf8(c.numero));
        EXPECT_EQ(d.CodigoVerificacao, QString::fromUtf8(c.codigo));
        EXPECT_EQ(d.DataEmissao, c.emissao);
        EXPECT_EQ(d.Prestador.Nome, QString::fromUtf8(c.prestador));
        EXPECT_EQ(d.Prestador.CpfCnpj, QString::fromUtf8(c.prestadorDoc));
        EXPECT_EQ(d.Tomador.Nome, QString::fromUtf8(c.tomador));
        EXPECT_EQ(d.Tomador.CpfCnpj, QString::fromUtf8(c.tomadorDoc));
        EXPECT_EQ(d.Discriminacao, QString::fromUtf8(c.discriminacao));
        EXPECT_EQ(d.ValorServicos.ToString(), c.servicos);
        EXPECT_EQ(d.ValorIss.ToString(), c.iss);
        EXPECT_EQ(d.ValorLiquido.ToString(), c.liquido);
        EXPECT_EQ(d.IssRetido, c.retido);
    }
    const TNFSeDocumento abrasf = TNFSeDocumento::Le(kAbrasf100);
    EXPECT_EQ(abrasf.Prestador.Endereco, "Rua A, 10, Centro");
    EXPECT_EQ(abrasf.Prestador.InscricaoMunicipal, "12345678");
    EXPECT_EQ(abrasf.Tomador.Email, "contato@acao.com.br");
    const TNFSeDocumento sp = TNFSeDocumento::Le(kSaoPaulo);
    EXPECT_EQ(sp.Prestador.Endereco, "R Augusta, 500, Consolação");
    EXPECT_EQ(sp.Prestador.InscricaoMunicipal, "39616924");
    EXPECT_EQ(sp.Tomador.Email, "fiscal@campos.com.br");
    EXPECT_EQ(sp.BaseCalculo.ToString(), "1000.5") << "the services less deductions when not written";
    const TNFSeDocumento campinas = TNFSeDocumento::Le(kCampinas);
    EXPECT_EQ(campinas.Tomador.Endereco, "Travessa das Flores, 7, Cambuí");
    EXPECT_EQ(campinas.Tomador.Cep, "13025000");
    EXPECT_EQ(campinas.Tomador.InscricaoMunicipal, "00987654");
    EXPECT_EQ(campinas.Prestador.InscricaoMunicipal, "002233445");
    EXPECT_EQ(campinas.ValorDeducoes.ToString(), "20.00");
    EXPECT_EQ(campinas.BaseCalculo.ToString(), "180.00");
}

TEST(NFSeDocumento, XmlRecusado)
{
    const auto mensagem = [](const QByteArray& xml) -> QString {
        try {
            TNFSeDocumento::Le(xml);
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QStringLiteral("sem erro");
    };
    EXPECT_EQ(mensagem(""), "Xml não possui valor");
    EXPECT_EQ(mensagem(" \r\n"), "Xml não possui valor");
    EXPECT_EQ(mensagem("<CompNfse"), "-O XML guardado da NFS-e não é um XML válido.");
    EXPECT_EQ(mensagem("<CompNfse><Nfse><InfNfse><CodigoVerificacao>X</CodigoVerificacao></InfNfse></Nfse></CompNfse>"),
              "-O XML guardado não traz o número da NFS-e.");
    EXPECT_EQ(mensagem("<NFe><NumeroNFe>1</NumeroNFe><ValorServicos>1.234,56</ValorServicos></NFe>"),
              "-Valor inválido no XML da NFS-e: \"1.234,56\".");
    // An XML decimal is never read with thousands: "0.050" is five hundredths.
    TKxDecimal v;
    ASSERT_TRUE(TNFSeDocumento::LeDecimal("0.050", &v));
    EXPECT_EQ(v, TKxDecimal(5, 2));
    EXPECT_FALSE(TNFSeDocumento::LeDecimal("1e3", &v));
}

QString TextoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The printout of each family, read back from its PDF; the company's city in
// the title, and a coat of arms that cannot be read leaves its place empty.
TEST_F(NfseTest, ImpressaoNFSeEmPdf)
{
    m_banco.Execute({"Update AllEmpresas Set BrasaoPrefeitura = '/nao/existe/brasao.bmp' Where Pk_Empresas = 1"});
    TSqlComando cidade;
    cidade.Sql = QStringLiteral("SELECT M.MUNICIPIO FROM ALLEMPRESAS E INNER JOIN ALLMUNICIPIO M "
                                "ON M.PK_MUNICIPIO = E.FK_MUNICIPIO WHERE E.PK_EMPRESAS = 1");
    const QString titulo = QStringLiteral("PREFEITURA MUNICIPAL DE ") + cidade.PrimeiroValor().toString().trimmed().toUpper();
    const struct {
        const char* nome;
        const char* xml;
        QStringList textos;
    } casos[] = {
        {"ABRASF 1.00", kAbrasf100,
         {"201400000012", "X9Y8Z7", "21/05/2014 10:30:00", "Ação Consultores Ltda", "12.345.678/0001-95",
          "Consultoria & suporte", "300,00", "15,00", "285,00", "5,00", "Sim"}},
        {"ABRASF 2.02", kAbrasf202, {"José da Silva", "123.456.789-09", "Suporte", "90,00", "1,80", "2,00", "Não"}},
        {"São Paulo", kSaoPaulo,
         {"4105", "ABCD1234", "Campos Serviços S/A", "98.765.432/0001-10", "Manutenção", "1.000,50", "50,03"}},
        {"Campinas", kCampinas,
         {"3321", "9A8B7C6D", "22/05/2014 09:15:00", "Campos Serviços S/A", "Travessa das Flores, 7, Cambuí",
          "Manutenção preventiva", "200,00", "180,00", "9,00", "191,00", "Sim"}},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TDMImpressaoFiscalPrint modulo;
        TNFSeImpressao::Prepara(modulo, QByteArray(c.xml));
        const QString pdf = dir.filePath(QString::fromUtf8(c.nome) + QStringLiteral(".pdf"));
        modulo.GeraPDFNFSe(pdf);
        const QString texto = TextoPdf(pdf);
        EXPECT_TRUE(texto.contains(titulo)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("NOTA FISCAL DE SERVIÇOS ELETRÔNICA - NFS-e")));
        for (const QString& t : c.textos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
}

// Nothing to print: refused as the empty XML is, and no file is left.
TEST_F(NfseTest, ImpressaoNFSeSemXml)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("nota.pdf"));
    TDMImpressaoFiscalPrint modulo;
    const auto mensagem = [&](const std::function<void()>& acao) -> QString {
        try {
            acao();
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QStringLiteral("sem erro");
    };
    EXPECT_EQ(mensagem([&] { TNFSeImpressao::Prepara(modulo, QByteArray()); }), "Xml não possui valor");
    EXPECT_EQ(mensagem([&] { modulo.GeraPDFNFSe(pdf); }), "Xml não possui valor");
    EXPECT_FALSE(QFile::exists(pdf));
    // A setting the printout lacks is ignored.
    EXPECT_EQ(mensagem([&] { modulo.ConfiguraNFSe(QStringLiteral("ArquivoMunicipios"), QStringLiteral("x.txt")); }),
              "sem erro");
}

} // namespace
