// The NF-e settings refuse a text longer than its column, naming the
// setting, instead of the database's truncation error.
#include "nfeconfiguracao.h"

#include "nfe_fixture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(NfeConfiguracao, TextoMaiorQueAColunaRecusadoPeloNomeDaConfiguracao)
{
    TKxTestDatabase banco;
    TNfeConfiguracao configuracao = TNfeConfiguracao::Carrega(1);
    configuracao.AssuntoNFe = QString(201, u'A');
    EXPECT_EQ(nfeteste::MensagemDe([&] { configuracao.Grava(1); }).toStdString(),
              "-O campo \"Assunto do e-mail da NF-e\" aceita no máximo 200 caracteres; foram informados 201.");
    EXPECT_TRUE(TNfeConfiguracao::Carrega(1).AssuntoNFe.isEmpty());

    configuracao.AssuntoNFe.chop(1);
    configuracao.Grava(1);
    EXPECT_EQ(TNfeConfiguracao::Carrega(1).AssuntoNFe, QString(200, u'A'));
}

}  // namespace
