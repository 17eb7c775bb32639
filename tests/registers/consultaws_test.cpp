#include "consultacnpjwshandle.h"
#include "consultawssettings.h"
#include "getcepwshandle.h"
#include "kxhttpsclient.h"
#include "tlstestserver.h"

#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringConverter>

namespace {

// Municipalities: São Paulo (1, base rows) and Ribeirão Preto in SP, a São
// Paulo of another state, and a name with an apostrophe.
class ConsultaWsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'São Paulo', 'SP') "
            "MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (990001, 'Ribeirão Preto', "
            "'SP') MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (990002, 'São Paulo', 'MG') "
            "MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (990003, 'Santa Bárbara "
            "d''Oeste', 'SP') MATCHING (Pk_Municipio)",
        });
        m_previousSource = TConsultaWsSettings::Source;
        m_previousWait = KxSetWaitSink({[this](const QString& text, int) { m_espera << QStringLiteral("show:") + text; },
                                        [] {}, [this] { m_espera << QStringLiteral("hide"); }});
    }

    void TearDown() override
    {
        TConsultaWsSettings::Source = m_previousSource;
        KxSetWaitSink(m_previousWait);
    }

    void Configura(const QString& cep, const QString& cnpj)
    {
        TConsultaWsSettings::Source = [cep, cnpj](const QString& key) {
            return key == TConsultaWsSettings::ChaveCep ? cep : key == TConsultaWsSettings::ChaveCnpj ? cnpj : QString();
        };
    }

    static QByteArray Latin1(const QString& text) { return text.toLatin1(); }

    static QByteArray RespostaCep(const QString& corpo, bool declarado = true)
    {
        const QString xml = (declarado ? QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>") : QString())
                            + QStringLiteral("<webservicecep>") + corpo + QStringLiteral("</webservicecep>");
        return Latin1(xml);
    }

    TKxTestDatabase m_db;
    std::function<QString(const QString&)> m_previousSource;
    TKxWaitSink m_previousWait;
    QStringList m_espera;
};

const QString kSe = QStringLiteral("<quantidade>1</quantidade><resultado>1</resultado>"
                                   "<resultado_txt>sucesso - cep completo</resultado_txt><uf>SP</uf>"
                                   "<cidade>São Paulo</cidade><bairro>Sé</bairro>"
                                   "<tipo_logradouro>Praça</tipo_logradouro><logradouro>da Sé</logradouro>");

TEST_F(ConsultaWsTest, CepFoundFillsTheAddressAndFindsTheMunicipalityStoredWithAccents)
{
    TTlsTestServer server;
    server.Responde = [](const TTlsPedido&) { return TTlsResposta{200, "text/xml", RespostaCep(kSe)}; };
    Configura(server.Url() + QStringLiteral("/cep/"), QString());
    TKxScriptedMessageSink sink;
    TGetCepWsHandle handle;
    handle.SetCaFile(server.CaFile());
    handle.Consulta(QStringLiteral("01001000"));

    EXPECT_EQ(sink.Count(), 0) << qPrintable(sink.Texts().join(QLatin1Char('|')));
    EXPECT_TRUE(handle.Encontrado());
    EXPECT_EQ(handle.Logradouro(), QStringLiteral("Praça da Sé"));
    EXPECT_EQ(handle.Bairro(), QStringLiteral("Sé"));
    EXPECT_EQ(handle.Cidade(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(handle.Uf(), QStringLiteral("SP"));
    EXPECT_EQ(handle.Municipio(), 1);

    const QVector<TTlsPedido> pedidos = server.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Metodo, "POST");
    EXPECT_EQ(pedidos[0].Caminho, "/cep/web_cep.php");
    EXPECT_EQ(pedidos[0].Corpo, "cep=01001000&formato=xml");
    EXPECT_TRUE(pedidos[0].Cabecalhos.contains("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(pedidos[0].Cabecalhos.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2\r\n"));
}

TEST_F(ConsultaWsTest, CepAnswersAreReadByTheirOwnElements)
{
    struct Caso {
        const char* nome;
        QByteArray resposta;
        bool encontrado;
        QString logradouro, cidade, uf;
        qint64 municipio;
    } casos[] = {
        {"resultado 0 fills nothing",
         RespostaCep(QStringLiteral("<resultado>0</resultado><resultado_txt>cep não encontrado</resultado_txt>"
                                    "<uf>SP</uf><cidade>São Paulo</cidade>")),
         false, {}, {}, {}, 0},
        // A longer element of a similar name placed first, and the same names
        // nested in another element, are not the answer's own.
        {"keys inside other elements",
         RespostaCep(QStringLiteral("<resultado_txt>0</resultado_txt><anterior><cidade>Rio de Janeiro</cidade>"
                                    "<uf>RJ</uf></anterior><resultado>1</resultado><uf>SP</uf>"
                                    "<cidade>Ribeirão Preto</cidade><tipo_logradouro>Rua</tipo_logradouro>"
                                    "<logradouro>&lt;uf&gt;MG&lt;/uf&gt;, 10</logradouro>")),
         true, QStringLiteral("Rua <uf>MG</uf>, 10"), QStringLiteral("RIBEIRAO PRETO"), QStringLiteral("SP"), 990001},
        {"no resultado counts as found",
         RespostaCep(QStringLiteral("<uf>SP</uf><cidade>Santa Bárbara d'Oeste</cidade><logradouro>Rua A</logradouro>")),
         true, QStringLiteral("Rua A"), QStringLiteral("SANTA BARBARA D'OESTE"), QStringLiteral("SP"), 990003},
        {"ISO-8859-1 without a declaration",
         RespostaCep(kSe, false), true, QStringLiteral("Praça da Sé"), QStringLiteral("SAO PAULO"),
         QStringLiteral("SP"), 1},
        {"same name, other state",
         RespostaCep(QStringLiteral("<resultado>1</resultado><uf>mg</uf><cidade>SAO PAULO</cidade>")), true, {},
         QStringLiteral("SAO PAULO"), QStringLiteral("mg"), 990002},
        // Every municipality of the country is registered: only a name none has is not.
        {"city not registered",
         RespostaCep(QStringLiteral("<resultado>1</resultado><uf>SP</uf><cidade>Vila Sem Cadastro</cidade>"
                                    "<bairro>Centro</bairro>")),
         true, {}, QStringLiteral("VILA SEM CADASTRO"), QStringLiteral("SP"), 0},
    };
    TTlsTestServer server;
    QByteArray atual;
    server.Responde = [&atual](const TTlsPedido&) { return TTlsResposta{200, "text/xml", atual}; };
    Configura(server.Url(), QString());
    for (const Caso& caso : casos) {
        atual = caso.resposta;
        TKxScriptedMessageSink sink;
        TGetCepWsHandle handle;
        handle.SetCaFile(server.CaFile());
        handle.Consulta(QStringLiteral("01001000"));
        EXPECT_EQ(sink.Count(), 0) << caso.nome;
        EXPECT_EQ(handle.Encontrado(), caso.encontrado) << caso.nome;
        EXPECT_EQ(handle.Logradouro(), caso.logradouro) << caso.nome;
        EXPECT_EQ(handle.Cidade(), caso.cidade) << caso.nome;
        EXPECT_EQ(handle.Uf(), caso.uf) << caso.nome;
        EXPECT_EQ(handle.Municipio(), caso.municipio) << caso.nome;
    }
}

TEST_F(ConsultaWsTest, CnpjFoundReadsTheCompanysOwnKeys)
{
    // The partners' list comes first and holds a "nome" of its own; the trade
    // name has a comma; phone and CEP come masked.
    const QByteArray json = QStringLiteral(
                                "{\"qsa\": [{\"nome\": \"JOÃO SÓCIO\", \"qual\": \"49-Sócio\"}],"
                                " \"atividade\": \"comércio, \\\"nome\\\": x\","
                                " \"nome\": \"AÇÚCAR & CIA LTDA\", \"fantasia\": \"DOCES, FILIAL SUL\","
                                " \"numero\": \"100-A\", \"cep\": \"01.001-000\", \"email\": \"contato@acucar.com.br\","
                                " \"telefone\": \"(11) 3333-4444\", \"status\": \"OK\"}")
                                .toUtf8();
    TTlsTestServer server;
    server.Responde = [&json](const TTlsPedido&) { return TTlsResposta{200, "application/json", json}; };
    Configura(QString(), server.Url() + QStringLiteral("/"));
    TKxScriptedMessageSink sink;
    TConsultaCnpjWsHandle handle;
    handle.SetCaFile(server.CaFile());
    handle.Consulta(QStringLiteral("11222333000181"));

    EXPECT_EQ(sink.Count(), 0) << qPrintable(sink.Texts().join(QLatin1Char('|')));
    EXPECT_EQ(handle.Nome(), QStringLiteral("AÇÚCAR & CIA LTDA"));
    EXPECT_EQ(handle.Fantasia(), QStringLiteral("DOCES, FILIAL SUL"));
    EXPECT_EQ(handle.Numero(), QStringLiteral("100-A"));
    EXPECT_EQ(handle.Cep(), QStringLiteral("01001000"));
    EXPECT_EQ(handle.Email(), QStringLiteral("contato@acucar.com.br"));
    EXPECT_EQ(handle.Telefone(), QStringLiteral("1133334444"));
    EXPECT_EQ(m_espera, (QStringList{QStringLiteral("show:Aguarde, consultando cnpj..."), QStringLiteral("hide")}));

    const QVector<TTlsPedido> pedidos = server.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Metodo, "GET");
    EXPECT_EQ(pedidos[0].Caminho, "/v1/cnpj/11222333000181");
    EXPECT_TRUE(pedidos[0].Cabecalhos.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2\r\n"));
}

TEST_F(ConsultaWsTest, CnpjKeepsTheLettersOfAnAlphanumericCnpj)
{
    TTlsTestServer server;
    server.Responde = [](const TTlsPedido&) { return TTlsResposta{200, "application/json", "{\"nome\": \"X\"}"}; };
    Configura(QString(), server.Url());
    TKxScriptedMessageSink sink;
    TConsultaCnpjWsHandle handle;
    handle.SetCaFile(server.CaFile());
    handle.Consulta(QStringLiteral("12.abc.345/01de-35"));
    ASSERT_EQ(server.Pedidos().size(), 1);
    EXPECT_EQ(server.Pedidos()[0].Caminho, "/v1/cnpj/12ABC34501DE35");
    EXPECT_EQ(handle.Nome(), QStringLiteral("X"));
    // Nothing but letters and digits reaches the address.
    handle.Consulta(QStringLiteral("11222333000181/../../admin?x=1#"));
    ASSERT_EQ(server.Pedidos().size(), 2);
    EXPECT_EQ(server.Pedidos()[1].Caminho, "/v1/cnpj/11222333000181ADMINX1");
}

TEST_F(ConsultaWsTest, CnpjAnswersThatNameNoCompanyFillNothing)
{
    struct Caso {
        const char* nome;
        TTlsResposta resposta;
        QString mensagem;
    } casos[] = {
        {"too many queries", {429, "application/json", "{\"nome\": \"IGNORADO\"}"}, TConsultaCnpjWsHandle::MensagemFalha},
        {"server error", {500, "text/plain", "erro"}, TConsultaCnpjWsHandle::MensagemFalha},
        {"not JSON", {200, "text/html", "<html>nome: X, fantasia: Y</html>"}, TConsultaCnpjWsHandle::MensagemFalha},
        {"a list, not an object", {200, "application/json", "[{\"nome\": \"X\"}]"}, TConsultaCnpjWsHandle::MensagemFalha},
        {"the service's error answer",
         {200, "application/json", "{\"status\": \"ERROR\", \"message\": \"CNPJ inválido\", \"fantasia\": \"Z\"}"},
         TConsultaCnpjWsHandle::MensagemSemDados},
        {"a blank name", {200, "application/json", "{\"nome\": \"  \", \"fantasia\": \"Z\"}"},
         TConsultaCnpjWsHandle::MensagemSemDados},
    };
    TTlsTestServer server;
    TTlsResposta atual;
    server.Responde = [&atual](const TTlsPedido&) { return atual; };
    Configura(QString(), server.Url());
    for (const Caso& caso : casos) {
        atual = caso.resposta;
        m_espera.clear();
        TKxScriptedMessageSink sink;
        TConsultaCnpjWsHandle handle;
        handle.SetCaFile(server.CaFile());
        handle.Consulta(QStringLiteral("11222333000181"));
        EXPECT_EQ(sink.Texts(), QStringList{caso.mensagem}) << caso.nome;
        EXPECT_TRUE(handle.Nome().isEmpty() && handle.Fantasia().isEmpty() && handle.Cep().isEmpty()) << caso.nome;
        // The wait box is gone before the message shows.
        EXPECT_EQ(m_espera.value(1), QStringLiteral("hide")) << caso.nome;
    }
}

// Failures of the connection itself, the same for both services: each tells
// the user, fills nothing, and sends nothing where it must not.
TEST_F(ConsultaWsTest, LookUpsOnlySpeakVerifiedHttps)
{
    TTlsTestServer confiavel;
    confiavel.Responde = [](const TTlsPedido&) { return TTlsResposta{200, "text/xml", RespostaCep(kSe)}; };
    TTlsTestServer estranho(false);
    estranho.Responde = confiavel.Responde;
    TTlsTestServer mudo;
    mudo.Responde = [](const TTlsPedido&) {
        TTlsResposta resposta;
        resposta.Silencio = true;
        return resposta;
    };
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(confiavel.Porta());

    struct Caso {
        const char* nome;
        QString endereco;
        TTlsTestServer* servidor;
        bool pedidoChega;
        QString cepMensagem;
    } casos[] = {
        {"not configured", QString(), &confiavel, false, QStringLiteral("não está configurado")},
        {"an http address", http, &confiavel, false, QStringLiteral("não é um endereço https válido")},
        {"an address with a user", QStringLiteral("https://user:senha@127.0.0.1:%1").arg(confiavel.Porta()),
         &confiavel, false, QStringLiteral("não é um endereço https válido")},
        {"an untrusted certificate", estranho.Url(), &estranho, false, TGetCepWsHandle::MensagemFalha},
        {"a silent server", mudo.Url(), &mudo, true, TGetCepWsHandle::MensagemFalha},
    };
    for (const Caso& caso : casos) {
        Configura(caso.endereco, caso.endereco);
        const int antes = caso.servidor->Pedidos().size();
        {
            TKxScriptedMessageSink sink;
            TGetCepWsHandle cep;
            cep.SetCaFile(caso.servidor->CaFile());
            cep.SetTimeoutMs(800);
            QElapsedTimer relogio;
            relogio.start();
            cep.Consulta(QStringLiteral("01001000"));
            EXPECT_LT(relogio.elapsed(), 8000) << caso.nome;
            ASSERT_EQ(sink.Count(), 1) << caso.nome;
            EXPECT_TRUE(sink.Last().Text.contains(caso.cepMensagem)) << caso.nome << " " << qPrintable(sink.Last().Text);
            EXPECT_TRUE(cep.Encontrado()) << caso.nome;
            EXPECT_TRUE(cep.Logradouro().isEmpty() && cep.Cidade().isEmpty()) << caso.nome;
            EXPECT_EQ(cep.Municipio(), 0) << caso.nome;
        }
        {
            TKxScriptedMessageSink sink;
            TConsultaCnpjWsHandle cnpj;
            cnpj.SetCaFile(caso.servidor->CaFile());
            cnpj.SetTimeoutMs(800);
            cnpj.Consulta(QStringLiteral("11222333000181"));
            ASSERT_EQ(sink.Count(), 1) << caso.nome;
            EXPECT_TRUE(cnpj.Nome().isEmpty()) << caso.nome;
        }
        EXPECT_EQ(caso.servidor->Pedidos().size() - antes, caso.pedidoChega ? 2 : 0) << caso.nome;
    }
    // The system's authorities do not know the test's own: without its file the
    // trusted server is refused as well.
    Configura(confiavel.Url(), QString());
    TKxScriptedMessageSink sink;
    TGetCepWsHandle semCa;
    semCa.Consulta(QStringLiteral("01001000"));
    EXPECT_EQ(sink.Texts(), QStringList{TGetCepWsHandle::MensagemFalha});
}

// The client neither follows a service that sends it elsewhere, by https or
// http (the other server is never even reached), nor holds an answer past its
// limit; the look-up then fills nothing.
TEST_F(ConsultaWsTest, RedirectionsAndOversizedAnswersAreRefused)
{
    TTlsTestServer destino;
    destino.Responde = [](const TTlsPedido&) { return TTlsResposta{200, "text/xml", RespostaCep(kSe)}; };
    TTlsTestServer origem;
    QByteArray local;
    origem.Responde = [&local](const TTlsPedido&) {
        TTlsResposta resposta{302, "text/plain", "movido"};
        resposta.Cabecalhos = "Location: " + local + "\r\n";
        return resposta;
    };
    Configura(origem.Url(), QString());
    for (const QString& alvo : {destino.Url() + QStringLiteral("/web_cep.php"),
                                QStringLiteral("http://127.0.0.1:%1/web_cep.php").arg(destino.Porta())}) {
        local = alvo.toLatin1();
        TKxScriptedMessageSink sink;
        TGetCepWsHandle handle;
        handle.SetCaFile(origem.CaFile());
        handle.Consulta(QStringLiteral("01001000"));
        EXPECT_EQ(sink.Texts(), QStringList{TGetCepWsHandle::MensagemFalha}) << qPrintable(alvo);
        EXPECT_TRUE(handle.Logradouro().isEmpty() && handle.Cidade().isEmpty()) << qPrintable(alvo);
        EXPECT_EQ(handle.Municipio(), 0) << qPrintable(alvo);
    }
    EXPECT_EQ(origem.Pedidos().size(), 2);
    EXPECT_EQ(destino.Conexoes(), 0);

    TTlsTestServer grande;
    grande.Responde = [](const TTlsPedido&) { return TTlsResposta{200, "text/plain", QByteArray(64 * 1024, 'x')}; };
    TKxHttpsClient client;
    client.CaFile = grande.CaFile();
    client.MaxBytes = 4096;
    const TKxHttpsResposta resposta = client.Get(grande.Url() + QStringLiteral("/x"));
    EXPECT_FALSE(resposta.Ok);
    EXPECT_LE(resposta.Corpo.size(), 4096);
    client.MaxBytes = 64 * 1024;
    EXPECT_TRUE(client.Get(grande.Url() + QStringLiteral("/x")).Ok);
}

} // namespace
