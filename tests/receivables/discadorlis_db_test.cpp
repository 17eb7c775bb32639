#include "discadorlishandle.h"
#include "tlstestserver.h"

#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TTlsResposta Atende(const TTlsPedido&)
{
    TTlsResposta r;
    r.Tipo = "text/plain";
    r.Corpo = "ok";
    return r;
}

TEST(DiscadorLis, PostsNumberExtensionAndKeyAndSaysTheExchangeAnswered)
{
    TTlsTestServer servidor;
    servidor.Responde = Atende;
    TDiscadorLisHandle discador({servidor.Url() + QStringLiteral("/discar"), QStringLiteral("k&y 1"), QStringLiteral("700")});
    discador.CaFile = servidor.CaFile();

    const TDiscagem discagem = discador.DiscaParaURA(QStringLiteral("1133334444"));
    EXPECT_TRUE(discagem.Atendeu);
    EXPECT_TRUE(discagem.Motivo.isEmpty());
    ASSERT_EQ(servidor.Pedidos().size(), 1);
    EXPECT_EQ(servidor.Pedidos().at(0).Caminho, QByteArray("/discar"));
    EXPECT_EQ(servidor.Pedidos().at(0).Corpo, QByteArray("&src=33334444&&dst=700&&key=k%26y%201"));
}

TEST(DiscadorLis, MissingSettingsAndNumbersAreRefusedWithoutARequest)
{
    TTlsTestServer servidor;
    servidor.Responde = Atende;
    const QString url = servidor.Url();
    const struct {
        TDiscadorLisConfig config;
        const char* fone;
        QString motivo;
        bool falta;
    } casos[] = {
        {{url, "k", "700"}, "11", TDiscadorLisHandle::MsgSemNumero, false},
        {{url, "k", "700"}, "11        ", TDiscadorLisHandle::MsgSemNumero, false},
        {{url, "k", ""}, "1133334444", TDiscadorLisHandle::MsgSemRamal, true},
        {{"", "k", "700"}, "1133334444", TDiscadorLisHandle::MsgSemEndereco, true},
        {{url, "", "700"}, "1133334444", TDiscadorLisHandle::MsgSemEndereco, true},
        {{"http://127.0.0.1:9/discar", "k", "700"}, "1133334444", TDiscadorLisHandle::MsgNaoHttps, true},
    };
    for (const auto& caso : casos) {
        TDiscadorLisHandle discador(caso.config);
        discador.CaFile = servidor.CaFile();
        const TDiscagem discagem = discador.DiscaParaURA(QString::fromLatin1(caso.fone));
        EXPECT_FALSE(discagem.Atendeu) << caso.fone;
        EXPECT_EQ(discagem.Motivo, caso.motivo) << caso.fone;
        EXPECT_EQ(discagem.FaltaConfiguracao, caso.falta) << caso.fone;
    }
    EXPECT_EQ(servidor.Pedidos().size(), 0);
    EXPECT_EQ(TDiscadorLisHandle::MsgSemRamal, QStringLiteral("Informe o  Ramal da URA nas Preferencias Comerciais."));
}

TEST(DiscadorLis, AnExchangeThatDoesNotAnswerIsNoSuccess)
{
    TTlsTestServer servidor;
    servidor.Responde = [](const TTlsPedido&) {
        TTlsResposta r;
        r.Status = 500;
        return r;
    };
    TDiscadorLisHandle discador({servidor.Url(), QStringLiteral("k"), QStringLiteral("700")});
    discador.CaFile = servidor.CaFile();
    const TDiscagem discagem = discador.DiscaParaURA(QStringLiteral("1133334444"));
    EXPECT_FALSE(discagem.Atendeu);
    EXPECT_FALSE(discagem.FaltaConfiguracao);
    EXPECT_FALSE(discagem.Motivo.isEmpty());

    // Not the authority it was told to trust: nothing goes out.
    TDiscadorLisHandle semCa({servidor.Url(), QStringLiteral("k"), QStringLiteral("700")});
    semCa.CaFile = QStringLiteral("/nonexistent-ca.pem");
    EXPECT_FALSE(semCa.DiscaParaURA(QStringLiteral("1133334444")).Atendeu);
}

TEST(DiscadorLis, SettingsComeFromTheCompanysCommercialPreferences)
{
    TKxTestDatabase db;
    db.Execute({"UPDATE FATPREFERENCIA SET DISCADORLIS = ' https://pbx.exemplo/discar ', CHVLIS = 'chv', "
                "RAMALURALIS = '701' WHERE PK_PREFERENCIA = (SELECT FK_PREFERENCIA FROM ALLEMPRESAS "
                "WHERE PK_EMPRESAS = 1)"});
    const TDiscadorLisConfig config = TDiscadorLisConfig::DaEmpresa(1);
    EXPECT_EQ(config.Endereco, QStringLiteral("https://pbx.exemplo/discar"));
    EXPECT_EQ(config.Chave, QStringLiteral("chv"));
    EXPECT_EQ(config.RamalUra, QStringLiteral("701"));
    EXPECT_TRUE(TDiscadorLisConfig::DaEmpresa(999).Endereco.isEmpty());
}

} // namespace
