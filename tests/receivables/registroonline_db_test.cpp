#include "crec_fixture.h"
#include "registroonlineboletohandle.h"
#include "tlstestserver.h"

#include "chavesegredosteste.h"
#include "codifica.h"

#include <QUrlQuery>

namespace {

using crectest::CRecTest;
using crectest::Titulo;

const QString kSegredo = QStringLiteral("segredo-xyz");
const QString kChave = QStringLiteral("chave-abc");
const QString kClientId = QStringLiteral("cliente-id-77");
// 31 characters, accents included.
const QString kNome31 = QStringLiteral("JOÃO DA SILVA COMÉRCIO DE PEÇAS");

// Accounts of company 1: 20 at a "237" branch (wallet 9), 30 and 31 at a
// "341" branch (wallets 109 and 112), 32 like 30 with a secret that fails its
// check. Client 100 has a billing address.
class RegistroOnLineTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        ASSERT_EQ(kNome31.size(), 31);
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '12345678000195' WHERE PK_EMPRESAS = 1",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('237', 'BANCO A', 'A')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('341', 'BANCO B', 'B')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO, NOME) "
            "VALUES (20, '237', '1234', '5', 'CENTRO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO, NOME) "
            "VALUES (30, '341', '0501', '0', 'CENTRO')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO, CARTEIRA) VALUES (20, 1, 20, '98765', '1', 'A', '9')",
            "UPDATE ALLCLIFOR SET CPF = '12345678901', TIPOPESSOA = 'F' WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO, NUMERO, "
            "COMPLEMENTO, BAIRRO, CEP, FK_UF) VALUES (500, 100, 1, '1', '1', 'RUA DAS ACÁCIAS', '10', 'SALA 2', "
            "' SÉ ', '01310-100', 'SP')",
        });
        // The session reads the company again, with its CNPJ.
        RunTimeSession()->SetCompany(1);
        ContaItau(30, "109", Codifica(kSegredo));
        ContaItau(31, "112", Codifica(kSegredo));
        ContaItau(32, "109", QStringLiteral("segredo-em-claro"));
        m_handle.Endereco = m_servidor.Url();
        m_handle.CaFile = m_servidor.CaFile();
        m_servidor.Responde = [this](const TTlsPedido&) {
            TTlsResposta r;
            r.Tipo = "text/plain";
            r.Corpo = m_resposta;
            return r;
        };
    }

    void ContaItau(int chave, const char* carteira, const QString& segredo)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, "
                                   "NUMERO, DIGITO, DESCRICAO, CARTEIRA, CLIENT_ID, CLIENT_SECRET, CHAVE) VALUES "
                                   "(:K, 1, 30, '12345', '6', 'B', :CART, :ID, :S, :CH)"),
                    {{"K", chave},
                     {"CART", QString::fromLatin1(carteira)},
                     {"ID", kClientId},
                     {"S", segredo},
                     {"CH", Codifica(kChave)}});
    }

    void TituloDaConta(qint64 chave, int conta, const char* valor = "987.5")
    {
        Titulo t;
        t.chave = chave;
        t.conta = conta;
        t.valor = valor;
        t.numero = QStringLiteral("NF-%1").arg(chave);
        NovoTitulo(t);
    }

    // Registers every title of the account listed for March 2026.
    void RegistraConta(int conta)
    {
        TKxDataSet* ds = m_handle.SelecionaTitulosRegistro(conta, QDate(2026, 3, 31), QDate(2026, 3, 1));
        for (ds->First(); !ds->Eof(); ds->Next())
            m_handle.RegistraTitulo();
    }

    // The fields of one request, by name.
    static QMap<QString, QString> Campos(const TTlsPedido& pedido)
    {
        QMap<QString, QString> campos;
        for (const QByteArray& par : pedido.Corpo.split('&')) {
            if (par.isEmpty())
                continue;
            const qsizetype igual = par.indexOf('=');
            campos.insert(QString::fromUtf8(par.left(igual)),
                          QUrl::fromPercentEncoding(par.mid(igual + 1)));
        }
        return campos;
    }

    QString Situacao(qint64 titulo) const
    {
        return Coluna("SELECT FK_SITUACAO || '/' || COALESCE(NUMBANCARIO, '') FROM FINCREC WHERE PK_CREC = :K",
                      {{"K", titulo}});
    }

    TTlsTestServer m_servidor;
    QByteArray m_resposta;
    QStringList m_log;
    TRegistroOnLineBoletoHandle m_handle{[this](const QString& linha) { m_log << linha; }};
};

TEST(RegistroOnLinePartes, AnswersAreCutAtBarsAndLineBreaksWithoutEmptyParts)
{
    const struct {
        const char* resposta;
        QStringList partes;
    } casos[] = {
        {"0|msg|x|70815", {"0", "msg", "x", "70815"}},
        {"0|msg||x|70815", {"0", "msg", "x", "70815"}},
        {"|OK|\r\n123\n", {"OK", "123"}},
        {"1|'a|b'|c", {"1", "'a|b'", "c"}},
        {"", {}},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TRegistroOnLineBoletoHandle::Partes(QString::fromLatin1(caso.resposta)), caso.partes) << caso.resposta;
}

TEST(RegistroOnLinePartes, CheckDigitOfBank237)
{
    const struct {
        const char* carteira;
        const char* nossoNumero;
        const char* digito;
    } casos[] = {
        {"9", "70815", "4"},  // 0970815: sum 150, remainder 7
        {"0", "6", "P"},      // remainder 1
        {"00", "0", "0"},     // remainder 0
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TRegistroOnLineBoletoHandle::Digito237(QString::fromLatin1(caso.carteira),
                                                          QString::fromLatin1(caso.nossoNumero)),
                  QString::fromLatin1(caso.digito))
            << caso.carteira << caso.nossoNumero;
}

TEST_F(RegistroOnLineTest, Bank237SendsTheTitleAndStoresTheOurNumberWithItsDigit)
{
    kxsql::Exec(C(), "UPDATE ALLCLIFOR SET NOME = :N WHERE PK_CLIFOR = 100", {{"N", kNome31}});
    TituloDaConta(1, 20);
    m_resposta = "0|Registrado||x|70815";
    RegistraConta(20);

    ASSERT_EQ(m_servidor.Pedidos().size(), 1);
    const TTlsPedido pedido = m_servidor.Pedidos().at(0);
    EXPECT_EQ(pedido.Caminho, QByteArray("/cob/index.php?"));
    EXPECT_TRUE(pedido.Cabecalhos.contains("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2"));
    EXPECT_TRUE(pedido.Corpo.startsWith("&NumTitulo="));
    EXPECT_TRUE(pedido.Corpo.contains("&&Fk_CliFor=100&&"));
    const auto campos = Campos(pedido);
    EXPECT_EQ(campos.value("NumTitulo"), "1");
    EXPECT_EQ(campos.value("Vlr"), "98750");
    EXPECT_EQ(campos.value("CliNome"), "JOAO DA SILVA COMERCIO DE PECAS");  // whole, for this bank
    EXPECT_EQ(campos.value("DtEmiss"), "02.03.2026");
    EXPECT_EQ(campos.value("Cep"), "01310");
    EXPECT_EQ(campos.value("CepComp"), "100");
    EXPECT_EQ(campos.value("Bairro"), "SE");
    EXPECT_EQ(campos.value("nuCPFCNPJ"), "12345678");
    EXPECT_EQ(campos.value("ctrlCPFCNPJ"), "95");
    EXPECT_EQ(campos.value("Carteira"), "09");
    EXPECT_EQ(campos.value("AgConta"), "123400000000098765");
    EXPECT_EQ(campos.value("TpCpfCnpj"), "1");
    EXPECT_EQ(campos.value("CpfCnpj"), "00012345678901");

    EXPECT_EQ(Situacao(1), "5/708154");
    EXPECT_TRUE(Ocorrencias(1).contains(QStringLiteral("5/TÍTULO REGISTRADO ON-LINE NO BANCO"))) << Ocorrencias(1).join('|').toStdString();
    EXPECT_EQ(m_log, (QStringList{"Titulo: NF-1, Registrado com sucesso.", "Nosso Número: 70815"}));
}

TEST_F(RegistroOnLineTest, Bank237RefusalsAndFailuresAreLoggedAndTheRunGoesOn)
{
    TituloDaConta(1, 20);
    TituloDaConta(2, 20);
    m_resposta = "7|Cedente invalido";
    RegistraConta(20);
    EXPECT_EQ(m_servidor.Pedidos().size(), 2);
    EXPECT_EQ(Situacao(1), "1/");
    EXPECT_EQ(m_log.count(QStringLiteral("7 - Cedente invalido")), 2);

    m_log.clear();
    m_resposta = "0|sem numero";
    RegistraConta(20);
    EXPECT_EQ(m_log, (QStringList{"Falha no registro.", "0 - sem numero", "Falha no registro.", "0 - sem numero"}));
    EXPECT_EQ(Situacao(2), "1/");
}

TEST_F(RegistroOnLineTest, Bank341SendsTheCredentialsOnlyToTheGatewayAndCutsTheName)
{
    kxsql::Exec(C(), "UPDATE ALLCLIFOR SET NOME = :N WHERE PK_CLIFOR = 100", {{"N", kNome31}});
    TituloDaConta(1, 30);
    m_resposta = "OK|" + kSegredo.toUtf8();
    RegistraConta(30);

    ASSERT_EQ(m_servidor.Pedidos().size(), 1);
    const TTlsPedido pedido = m_servidor.Pedidos().at(0);
    EXPECT_EQ(pedido.Caminho, QByteArray("/cob/itau.php?"));
    const auto campos = Campos(pedido);
    EXPECT_EQ(campos.value("client_id"), kClientId);
    EXPECT_EQ(campos.value("client_secret"), kSegredo);
    EXPECT_EQ(campos.value("itauChave"), kChave);
    EXPECT_EQ(campos.value("CliNome"), "JOAO DA SILVA COMERCIO DE PECA");
    EXPECT_EQ(campos.value("Vlr"), "98750");
    EXPECT_EQ(campos.value("DtVencto"), "2026-04-02");
    EXPECT_EQ(campos.value("Cep"), "01310100");
    EXPECT_EQ(campos.value("Ender"), "RUA DAS ACACIAS ,10");
    EXPECT_EQ(campos.value("PkCrec"), "1");
    const QString seq = campos.value("Seq");
    EXPECT_FALSE(seq.isEmpty());
    EXPECT_EQ(Situacao(1), "5/" + seq);
    EXPECT_EQ(m_log.last(), "Nosso Número: " + seq);

    // The query the screen shows holds the credentials as they are stored.
    TKxDataSet* ds = m_handle.Titulos();
    EXPECT_NE(ds->FieldByName("CLIENT_SECRET")->AsString(), kSegredo);
    EXPECT_NE(ds->FieldByName("CHAVE")->AsString(), kChave);
}

TEST_F(RegistroOnLineTest, Bank341RefusalUsesItsSequenceUpAndKeepsSecretsOutOfTheLog)
{
    TituloDaConta(1, 30);
    m_resposta = "Erro 12|client_secret " + kSegredo.toUtf8() + " recusado|chave " + kChave.toUtf8() + " de " +
                 kClientId.toUtf8();
    RegistraConta(30);
    m_resposta = "OK";
    RegistraConta(30);

    ASSERT_EQ(m_servidor.Pedidos().size(), 2);
    const qint64 primeira = Campos(m_servidor.Pedidos().at(0)).value("Seq").toLongLong();
    const qint64 segunda = Campos(m_servidor.Pedidos().at(1)).value("Seq").toLongLong();
    EXPECT_EQ(segunda, primeira + 1);
    EXPECT_EQ(Situacao(1), "5/" + QString::number(segunda));
    ASSERT_GE(m_log.size(), 5);
    EXPECT_EQ(m_log.at(0), "Atenção, houve um ou mais erro(s): ");
    EXPECT_EQ(m_log.at(1), "NF-1 - CLIENTE TESTE");
    EXPECT_EQ(m_log.at(2), "Erro 12");
    const QString log = m_log.join('\n');
    for (const QString& segredo : {kSegredo, kChave, kClientId})
        EXPECT_FALSE(log.contains(segredo)) << segredo.toStdString();
}

TEST_F(RegistroOnLineTest, Bank341OtherWalletsAndBadCredentialsSendNothing)
{
    TituloDaConta(1, 31);
    RegistraConta(31);
    EXPECT_EQ(m_log, QStringList{"Resgistro On-line para Itaú disponivel apenas para Carteira 109."});
    EXPECT_EQ(Situacao(1), "1/");

    m_log.clear();
    TituloDaConta(2, 32);
    TituloDaConta(3, 32);
    RegistraConta(32);
    EXPECT_EQ(m_log.size(), 1) << m_log.join('|').toStdString();
    EXPECT_EQ(m_servidor.Pedidos().size(), 0);
    EXPECT_EQ(Situacao(2), "1/");
}

// Credentials kept encrypted are sent as typed; under another installation's
// key nothing is sent and the log says to type them again.
TEST_F(RegistroOnLineTest, Bank341EncryptedCredentialsAreSentAndAnotherKeysAreAskedAgain)
{
    TChaveSegredosTeste chave;
    kxsql::Exec(C(), "UPDATE ALLCONTACORRENTE SET CLIENT_SECRET = :S, CHAVE = :C WHERE PK_CONTACORRENTE = 30",
                {{"S", TCofreSegredos::Cifra(kSegredo)}, {"C", TCofreSegredos::Cifra(kChave)}});
    TituloDaConta(1, 30);
    m_resposta = "OK";
    RegistraConta(30);
    ASSERT_EQ(m_servidor.Pedidos().size(), 1);
    const auto campos = Campos(m_servidor.Pedidos().at(0));
    EXPECT_EQ(campos.value("client_secret"), kSegredo);
    EXPECT_EQ(campos.value("itauChave"), kChave);

    TChaveSegredosTeste outra;
    m_log.clear();
    TituloDaConta(2, 30);
    RegistraConta(30);
    EXPECT_EQ(m_servidor.Pedidos().size(), 1);
    EXPECT_EQ(Situacao(2), "1/");
    ASSERT_EQ(m_log.size(), 1) << m_log.join('|').toStdString();
    EXPECT_TRUE(m_log.at(0).contains("informe-as novamente")) << m_log.at(0).toStdString();
}

TEST_F(RegistroOnLineTest, Bank341UnreachableGatewayEndsTheRun)
{
    TituloDaConta(1, 30);
    m_handle.Endereco = QStringLiteral("https://127.0.0.1:1");
    m_handle.SelecionaTitulosRegistro(30, QDate(2026, 3, 31), QDate(2026, 3, 1));
    EXPECT_THROW(m_handle.RegistraTitulo(), EKxError);
    EXPECT_EQ(Situacao(1), "1/");

    m_handle.Endereco = QStringLiteral("http://127.0.0.1:1");
    EXPECT_THROW(m_handle.RegistraTitulo(), EKxError);
}

} // namespace
