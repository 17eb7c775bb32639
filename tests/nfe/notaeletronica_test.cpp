// The service e-invoice of an outgoing note: its query with bound filters,
// the printable invoice's link and the number in the city's answer; and the
// register of correction-letter occurrence codes.
#include "notaeletronica.h"
#include "ocorrenciacartacorrecao.h"

#include "nfe_fixture.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;

TEST(NotaEletronicaLink, ModeloComCcmDuasVezesEPadrao)
{
    EXPECT_EQ(TNFEEletronicaConsultaDAO::Link("https://prefeitura.teste/nf?ccm=@CCM&nf=@NF&cod=@COD&c2=@ccm", "4.123.456-7",
                                              "887", "AB12CD34"),
              "https://prefeitura.teste/nf?ccm=4.123.456-7&nf=887&cod=AB12CD34&c2=4.123.456-7");
    // A value never adds a parameter of its own.
    EXPECT_EQ(TNFEEletronicaConsultaDAO::Link("https://p.teste/?nf=@NF", "", "1&admin=1", ""),
              "https://p.teste/?nf=1%26admin%3D1");
    EXPECT_TRUE(TNFEEletronicaConsultaDAO::Link("", "123", "9", "X").endsWith(
        "/contribuinte/notaprint.aspx?ccm=123&nf=9&cod=X"));
}

TEST(NotaEletronicaNumero, LidoPeloParserEmQualquerPrefixo)
{
    struct TCaso {
        const char* xml;
        const char* numero;
    } casos[] = {
        {"<ns2:Resp xmlns:ns2=\"a\" xmlns:ns4=\"b\"><ns4:InfNfse><ns4:Numero>2024000123</ns4:Numero></ns4:InfNfse></ns2:Resp>",
         "2024000123"},
        {"<Resp><InfNfse><Numero> 77 </Numero><Outro><Numero>99</Numero></Outro></InfNfse></Resp>", "77"},
        {"<Resp><NumeroLote>5</NumeroLote></Resp>", ""},
        {"não é XML <Numero>", ""},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.xml);
        EXPECT_EQ(TNFEEletronicaConsultaDAO::NumeroNFSe(caso.xml), caso.numero);
    }
}

class NotaEletronicaTest : public ::testing::Test {
protected:
    TKxTestDatabase m_banco;
};

TEST_F(NotaEletronicaTest, ConsultaPorNumeroESerieComValoresVinculados)
{
    m_banco.Execute(
        {"Update Or Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie) Values ('S', 'S', '99', 'NF') "
         "Matching (Pk_SerieNota)",
         "Insert Into PedidoNota (Pk_PedidoNota, Numero, Fk_CliFor, Fk_Empresa, TipoDocumento) Values (60, '000060', Null, 1, '4')",
         "Insert Into Nota (Pk_PedidoNota, Fk_SerieNota, DataEmissao) Values (60, 'S', '2026-12-01')",
         "Insert Into NotaSaida (Pk_PedidoNota, DataSaida, Fk_NotaSaidaStatus) Values (60, '2026-12-01', 2)",
         "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, CodVerificacao, DtVenctoImposto, "
         "DtTransmissao) Values (1, 60, '887', 'AB12CD34', '1899-12-30', '2026-12-02')"});
    const auto consulta = [](const QString& numero, const QString& serie) {
        std::unique_ptr<TKxDataSet> q = TNFEEletronicaConsultaDAO::SqlNotaEletronica(1, numero, serie, {}, {}).CriaQuery();
        q->Open();
        return q;
    };
    auto achada = consulta("000060", "S");
    ASSERT_EQ(achada->RecordCount(), 1);
    EXPECT_EQ(achada->FieldByName("NUMERONFE")->AsString(), "887");
    EXPECT_TRUE(achada->FieldByName("DTVENCTOIMPOSTO")->IsNull()) << "the stored empty date shows empty";
    EXPECT_EQ(consulta("000060' OR '1'='1", "S")->RecordCount(), 0);
    EXPECT_EQ(consulta("000061", "S")->RecordCount(), 0);
    EXPECT_EQ(consulta("", "")->RecordCount(), 1);
}

TEST_F(NotaEletronicaTest, OcorrenciaExigeCodigoEDescricao)
{
    for (const auto& [codigo, descricao] : {std::pair<QString, QString>{"", "ENDERECO"}, {"01", ""}}) {
        TOcorrenciaCartaCorrecao ocorrencia;
        ocorrencia.LoadNew();
        ocorrencia.Append();
        ocorrencia.SetFieldAsString(TOcorrenciaCartaCorrecao::CodigoOcorrencia, codigo);
        ocorrencia.SetFieldAsString(TOcorrenciaCartaCorrecao::Descricao, descricao);
        EXPECT_FALSE(ocorrencia.IsValid());
    }
    TOcorrenciaCartaCorrecao ocorrencia;
    ocorrencia.LoadNew();
    ocorrencia.Append();
    ocorrencia.SetFieldAsString(TOcorrenciaCartaCorrecao::CodigoOcorrencia, "01");
    ocorrencia.SetFieldAsString(TOcorrenciaCartaCorrecao::Descricao, "ENDERECO DO DESTINATARIO");
    ocorrencia.Post();
    ocorrencia.ApplyUpdates(0);
    std::unique_ptr<TKxDataSet> busca =
        TSqlComando{TOcorrenciaCartaCorrecaoFacade::GetSQL(1), {}}.CriaQuery();
    busca->Open();
    ASSERT_EQ(busca->RecordCount(), 1);
    EXPECT_EQ(busca->FieldByName(QString::fromUtf8("Código"))->AsString(), "01");
    EXPECT_EQ(busca->FieldByName(QString::fromUtf8("Descrição"))->AsString(), "ENDERECO DO DESTINATARIO");
    EXPECT_TRUE(TOcorrenciaCartaCorrecaoFacade::GetSQL(2).isEmpty());
}

}  // namespace
