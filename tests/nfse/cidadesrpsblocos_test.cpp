// The RPS-block batches (São Paulo's model, the Padrão Único cities, Maringá,
// Campinas) against their reference files and rules, and Fortaleza's answers
// read back.
#include "nfse_fixture.h"

#include "nfsearaucariahandle.h"
#include "nfsecampinashandle.h"
#include "nfsecubataoxmlhandle.h"
#include "nfsefortalezahandle.h"
#include "nfsemaringahandle.h"
#include "nfsepadraounicohandle.h"
#include "nfsesaopaulohandle.h"

#include "kxexception.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The numero and the message are found under any namespace prefix. A NumeroLote is not taken as
// the number, and an empty Mensagem gives an empty message. Text that is not well-formed XML gives
// empty even when the tag appears inside it.
TEST(NFSeFortaleza, RespostasLidasPeloParser)
{
    const QByteArray resposta =
        "<ns2:Resp xmlns:ns2=\"a\" xmlns:ns3=\"b\" xmlns:ns4=\"c\"><ns4:InfNfse><ns4:Numero>2024000123</ns4:Numero>"
        "</ns4:InfNfse><ns3:ListaMensagemRetorno><ns3:Mensagem>Cancelamento efetuado com sucesso</ns3:Mensagem>"
        "</ns3:ListaMensagemRetorno></ns2:Resp>";
    EXPECT_EQ(TNFSeFortalezaHandle::ExtraiNumeroNFSe(resposta), "2024000123");
    EXPECT_EQ(TNFSeFortalezaHandle::ExtraiMensagem(resposta), "Cancelamento efetuado com sucesso");
    EXPECT_EQ(TNFSeFortalezaHandle::ExtraiNumeroNFSe("<Resp><NumeroLote>5</NumeroLote></Resp>"), "");
    EXPECT_EQ(TNFSeFortalezaHandle::ExtraiMensagem("<Resp><Mensagem></Mensagem></Resp>"), "");
    EXPECT_EQ(TNFSeFortalezaHandle::ExtraiMensagem("texto <ns3:Mensagem>sucesso</ns3:Mensagem> sem XML"), "");
}

// Same data-home swap as CidadesRpsTest, but with a Simples company and note 000123 holding two
// items. The note's place of service is municipality 3509502.
class RpsBlocosTest : public nfseteste::NfseTest {
protected:
    RpsBlocosTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        // AliqIss and CodIr are set on municipality 1 and also on 3509502, the municipality
        // NotaSaida is pointed to below.
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11222333000181', NomeEmpresa = 'Kova Serviços Ltda', Cnae = '6201500', "
            "OptanteSimples = '1', CodigoAtividadePrefeitura = '0107', Telefone = '3232-1000', Ie = '110042490114', "
            "Endereco = 'Rua Alfa', Numero = '10', Bairro = 'Centro', Cep = '01001000' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 2, CodIr = '6291' Where Pk_Municipio In (1, 3509502)",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into AllContatoCliFor (Pk_ContatoCliFor, Fk_CliFor, Fone) Values (1, 100, '1133334444')",
            "Update AllCliFor Set Email = 'contato@acao.com.br; fiscal@acao.com.br' Where Pk_CliFor = 100",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000123", "A", 100, 2, 0, "2026-11-03", 1,
                    {{11, "SRV1", 2, 150, "Consultoria"}, {12, "SRV1", 1, 100, "Consultoria"}}});
        // VlrDeducaoIss 10 applies to every item of the note.
        m_banco.Execute({
            "Update ItemPedidoNota Set DescricaoRed = 'Consult.', VlrDeducaoIss = 10",
            "Update PedidoNotaImposto Set VlrIss = 8, VlrPis = 2.6, VlrCofins = 12, VlrCsll = 4 Where Pk_PedidoNotaImposto = 100",
            "Update NotaSaida Set Fk_Municipio_Prest = 3509502 Where Pk_PedidoNota = 1",
        });
    }

    ~RpsBlocosTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    QTemporaryDir m_pasta;
    QByteArray m_xdgAntigo;
};

TEST_F(RpsBlocosTest, LoteDeCadaCidadeIgualAoArquivoDeReferencia)
{
    const struct {
        const char* nome;
        std::function<QString(int)> gera;
    } cidades[] = {
        {"saopaulo", &TNFSeSaoPauloHandle::GerarTx2},
        {"padraounico", &TNFsePadraoUnicoHandle::GerarTx2},
        {"maringa", &TNFSeMaringaHandle::GerarTx2},
        {"campinas", &TNFSeCampinasHandle::GerarTx2},
        {"cubatao", &TNFSeCubataoXmlHandle::GerarTx2},
        {"araucaria", &TNFSeAraucariaHandle::GerarTx2},
    };
    for (const auto& c : cidades) {
        SCOPED_TRACE(c.nome);
        // Compared byte for byte with tx2/<nome>.txt, so encoding and line ends must match
        // exactly.
        QFile gerado(c.gera(1));
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly));
        const QByteArray bytes = gerado.readAll();
        QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/tx2/") + QString::fromLatin1(c.nome) + QStringLiteral(".txt"));
        ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes, referencia.readAll());
    }
}

TEST_F(RpsBlocosTest, NotaSemDadosEMaringaSemTotal)
{
    InsereNota({2, "000124", "A", 100, 2, 0, "2026-11-03", 2, {{21, "SRV1", 1, 10, "Venda"}}});
    // A note without service data gives an empty path for São Paulo, Maringá, Cubatão and
    // Araucária, while Campinas throws.
    EXPECT_EQ(TNFSeSaoPauloHandle::GerarTx2(2), QString());
    EXPECT_EQ(TNFSeMaringaHandle::GerarTx2(2), QString());
    EXPECT_THROW(TNFSeCampinasHandle::GerarTx2(2), EKxError);
    EXPECT_EQ(TNFSeCubataoXmlHandle::GerarTx2(2), QString());
    EXPECT_EQ(TNFSeAraucariaHandle::GerarTx2(2), QString());
    // With TotalServico 0, Maringá and Cubatão refuse note 1, and the message begins with its
    // number.
    m_banco.Execute({"Update PedidoNota Set TotalServico = 0 Where Pk_PedidoNota = 1"});
    for (const auto& gera : {std::function<QString(int)>(&TNFSeMaringaHandle::GerarTx2),
                             std::function<QString(int)>(&TNFSeCubataoXmlHandle::GerarTx2)}) {
        try {
            gera(1);
            ADD_FAILURE() << "no error";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-A nota 000123 ")));
        }
    }
}

TEST(NFSeValores, CubataoNaturezaEAraucariaValores)
{
    // Cubatão's nature is 512 for a positive withheld value, 511 for zero and 0 for a negative
    // one.
    EXPECT_EQ(TNFSeCubataoXmlHandle::NaturezaOperacao(10), 512);
    EXPECT_EQ(TNFSeCubataoXmlHandle::NaturezaOperacao(0), 511);
    EXPECT_EQ(TNFSeCubataoXmlHandle::NaturezaOperacao(-1), 0);
    // Araucária uses a dot for thousands and a comma for decimals: 2750.5 becomes 2.750,50.
    EXPECT_EQ(TNFSeAraucariaHandle::FormataValor(2750.5), "2.750,50");
    EXPECT_EQ(TNFSeAraucariaHandle::FormataValor(0), "0,00");
}

} // namespace
