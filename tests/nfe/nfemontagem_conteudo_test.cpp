// Whole notes built from the database, signed and checked against the
// official schema: service items, the Simples credit of CSOSN 900, the
// recipient's state registration, an interstate sale to a final consumer
// with its sharing, and texts the layout cannot hold.
#include "nfemontagem_fixture.h"

#include "certificadoa1.h"
#include "nfeassinatura.h"
#include "nfedocumento.h"
#include "nfespedhandle.h"

namespace {

using nfeteste::MensagemDe;
using nfeteste::NfeMontagemTest;
using nfeteste::TCertificadoTeste;
using nfeteste::TItemNotaTeste;

TCertificadoA1& Certificado()
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    return certificado;
}

// The element's text in the XML (the first one), empty when absent.
QString Elemento(const QByteArray& xml, const char* caminho)
{
    QString texto = QString::fromUtf8(xml);
    for (const QString& tag : QString::fromLatin1(caminho).split(u'/')) {
        const int inicio = texto.indexOf(QStringLiteral("<%1>").arg(tag));
        if (inicio < 0)
            return QStringLiteral("<ausente>");
        const int fim = texto.indexOf(QStringLiteral("</%1>").arg(tag), inicio);
        texto = texto.mid(inicio + tag.size() + 2, fim - inicio - tag.size() - 2);
    }
    return texto;
}

class NfeConteudoTest : public NfeMontagemTest {
protected:
    // Builds, signs (which checks the schema first) and answers the signed XML;
    // a failure names its message.
    QByteArray Assinada(int pk)
    {
        TNfeSpedHandle handle;
        QByteArray assinado;
        const QString erro = MensagemDe([&] {
            const QByteArray xml = handle.MontaNFe(m_doc, pk);
            assinado = TNfeAssinatura(Certificado()).AssinarNota(xml);
        });
        EXPECT_FALSE(assinado.isEmpty()) << erro.toStdString();
        return assinado;
    }

    QString Recusa(int pk)
    {
        TNfeSpedHandle handle;
        return MensagemDe([&] { handle.MontaNFe(m_doc, pk); });
    }

    TNfeDocumento m_doc;
};

// A note of one service item of 200.00 at 5 % ISS, carrying an ICMS
// situation as billed items do; `retido` says whether the ISS is withheld.
int NotaDeServico(TKxTestDatabase& db, int pk, bool retido)
{
    nfeteste::InsereNota(db, pk, pk, {{"S1", "000", "", "0", "1", "200.00", "0", "0", "5933"}});
    const QString item = QString::number(pk * 100 + 1);
    const QString iss = retido ? QStringLiteral("VLRISS = 0, VLRISSRETIDO = 10") : QStringLiteral("VLRISS = 10, VLRISSRETIDO = 0");
    db.Execute({QStringLiteral("UPDATE PEDIDONOTAIMPOSTO SET BASEISS = 200, %1 WHERE PK_PEDIDONOTAIMPOSTO IN (%2, %3)")
                    .arg(iss, QString::number(pk), item),
                QStringLiteral("UPDATE ITEMPEDIDONOTA SET ALIQISS = 5 WHERE PK_ITEMPEDIDONOTA = %1").arg(item),
                QStringLiteral("UPDATE PEDIDONOTA SET TOTALSERVICO = 200, TOTALPRODUTO = 0 WHERE PK_PEDIDONOTA = %1")
                    .arg(pk)});
    return pk;
}

TEST_F(NfeConteudoTest, NotaDeServicoTemIssqnNoLugarDoIcmsEORetidoSoQuandoRetido)
{
    const struct {
        bool retido;
        const char* regime;  // the company's special tax regime
        const char* vISSRet;
        const char* cRegTrib;
    } casos[] = {{false, "NULL", "<ausente>", "<ausente>"}, {true, "'6'", "10.00", "6"}};
    m_db.Execute({"INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO) VALUES ('14.01', 'MANUTENCAO')",
                  "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5933', 'Prestação de serviço')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, CST1DIGITO, PRODUTOSERVICO, "
                  "FK_CODIGOSERVICO) VALUES ('S1', 'Manutenção', 1, '0', 'S', '14.01')"});
    int pk = 20;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.retido ? "retido" : "não retido");
        m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET REGIMEESPECIALTRIB = %1 WHERE PK_EMPRESAS = 1")
                          .arg(QString::fromLatin1(caso.regime))});
        const QByteArray xml = Assinada(NotaDeServico(m_db, ++pk, caso.retido));
        ASSERT_FALSE(xml.isEmpty());
        const QString imposto = Elemento(xml, "det/imposto");
        EXPECT_FALSE(imposto.contains("<ICMS>")) << imposto.toStdString();
        EXPECT_FALSE(imposto.contains("<IPI>")) << imposto.toStdString();
        EXPECT_EQ(Elemento(xml, "ISSQN/vISSQN"), "10.00");
        EXPECT_EQ(Elemento(xml, "ISSQN/cListServ"), "14.01");
        EXPECT_EQ(Elemento(xml, "ISSQN/vISSRet"), caso.vISSRet);
        EXPECT_EQ(Elemento(xml, "ISSQN/indISS"), "1");
        EXPECT_EQ(Elemento(xml, "ISSQNtot/vISS"), "10.00");
        EXPECT_EQ(Elemento(xml, "ISSQNtot/vISSRet"), caso.vISSRet);
        EXPECT_EQ(Elemento(xml, "ISSQNtot/cRegTrib"), caso.cRegTrib);
    }
}

TEST_F(NfeConteudoTest, SimplesCsosn900CreditaATaxaDoSimplesENaoOIcms)
{
    Simples("1000000");
    // 40.00 with 7.20 of ICMS; the formula's Simples credit rate is 1.25 %.
    const int pk = Nota(30, 30, {{"P2", "", "900", "18", "1", "40.00", "40.00", "7.20"}});
    const QByteArray xml = Assinada(pk);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(Elemento(xml, "ICMSSN900/vICMS"), "7.20");
    EXPECT_EQ(Elemento(xml, "ICMSSN900/pCredSN"), "1.25");
    EXPECT_EQ(Elemento(xml, "ICMSSN900/vCredICMSSN"), "0.50");
}

TEST_F(NfeConteudoTest, InscricaoEstadualDoDestinatarioConferidaPeloEstado)
{
    const struct {
        const char* ie;
        const char* contribuinte;
        const char* recusa;  // part of the refusal; nullptr = built
        const char* indIEDest;
        const char* ieEscrita;
    } casos[] = {
        // Letters would be dropped and name another registration.
        {"24A.1B1.222.113", "1", "\"24A.1B1.222.113\" do cliente 100 - Cliente & Filhos <Ltda>", nullptr, nullptr},
        {"---", "1", "\"---\" do cliente 100", nullptr, nullptr},
        {"110.042.490.115", "1", "não é válida para o estado SP", nullptr, nullptr},
        {"ISENTO", "1", nullptr, "2", "<ausente>"},
        {"", "1", nullptr, "2", "<ausente>"},
        {"110.042.490.114", "1", nullptr, "1", "110042490114"},
        {"", "0", nullptr, "9", "<ausente>"},
    };
    int pk = 40;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ie);
        ++pk;
        Nota(pk, pk, {{"P1", "000", "", "18", "1", "100.00", "100.00", "18.00"}});
        m_db.Execute({QStringLiteral("UPDATE ALLENDCLIFOR SET IE = '%1' WHERE PK_ENDCLIFOR = 1001")
                          .arg(QString::fromLatin1(caso.ie)),
                      QStringLiteral("UPDATE ALLCLIFORCONFIG SET CONTRIBUINTE = '%1' WHERE PK_CLIFOR = 100")
                          .arg(QString::fromLatin1(caso.contribuinte))});
        if (caso.recusa) {
            const QString erro = Recusa(pk);
            EXPECT_TRUE(erro.startsWith("-A Inscrição Estadual")) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.recusa))) << erro.toStdString();
            EXPECT_TRUE(m_doc.LoteNFe().isEmpty());
            continue;
        }
        const QByteArray xml = Assinada(pk);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(Elemento(xml, "dest/indIEDest"), caso.indIEDest);
        EXPECT_EQ(Elemento(xml, "dest/IE"), caso.ieEscrita);
    }

    // A natural person's address holds the RG where a company's holds the
    // IE: a consumer who is no contributor, whatever the RG looks like.
    ++pk;
    Nota(pk, pk, {{"P1", "000", "", "18", "1", "100.00", "100.00", "18.00"}});
    m_db.Execute({"UPDATE ALLCLIFOR SET TIPOPESSOA = 'F', CPF = '52998224725' WHERE PK_CLIFOR = 100",
                  "UPDATE ALLENDCLIFOR SET IE = '12.345.678-9', CNPJ_CPF = '52998224725' WHERE PK_ENDCLIFOR = 1001",
                  "UPDATE ALLCLIFORCONFIG SET CONTRIBUINTE = '0' WHERE PK_CLIFOR = 100"});
    {
        const QByteArray xml = Assinada(pk);
        ASSERT_FALSE(xml.isEmpty()) << Recusa(pk).toStdString();
        EXPECT_EQ(Elemento(xml, "dest/CPF"), "52998224725");
        EXPECT_EQ(Elemento(xml, "dest/indIEDest"), "9");
        EXPECT_EQ(Elemento(xml, "dest/IE"), "<ausente>");
    }

    // A name of blanks is no name.
    m_db.Execute({"UPDATE ALLCLIFOR SET NOME = '   ' WHERE PK_CLIFOR = 100"});
    const QString erro = Recusa(pk);
    EXPECT_TRUE(erro.startsWith("-O cliente 100 não tem nome")) << erro.toStdString();
}

// A sale to a final consumer in Minas Gerais: the ICMS difference shared with
// the destination and its poverty fund, saved under a sharing of 100 % while
// the preference says 0 today.
TEST_F(NfeConteudoTest, VendaInterestadualAConsumidorFinalComPartilhaGravada)
{
    m_db.Execute({
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE) VALUES (3, 'Belo Horizonte', 'MG', "
        "'3106200')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, CPF) VALUES (101, 'Maria da Silva', '1', 'F', "
        "'12345678909')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (101, '0')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENDDEFAULT, ENDERECO, NUMERO, "
        "BAIRRO, CEP, FK_UF, FK_PAIS) VALUES (1011, 101, 3, '1', '1', 'Rua da Bahia', '10', 'Centro', '30160-010', "
        "'MG', 1058)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('6108', 'Venda a não contribuinte')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (3, 1, 'MG', 12, '00')",
        "UPDATE FATPREFERENCIA SET PERCPARTILHA = 0",
    });
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    const int pk = Nota(50, 50, {{"P1", "000", "", "12", "1", "1000.00", "1000.00", "120.00", "6108"}});
    m_db.Execute({
        "UPDATE PEDIDONOTA SET FK_CLIFOR = 101, FK_ENDCOMERCIAL = 1011, IDDEST = '2', CONSUMIDORFINAL = '1' "
        "WHERE PK_PEDIDONOTA = 50",
        "UPDATE NOTASAIDA SET FK_ENDENTREGA = 1011 WHERE PK_PEDIDONOTA = 50",
        "UPDATE ITEMPEDIDONOTA SET ALIQINTERNAICMS = 18, ALIQFCP = 2 WHERE PK_ITEMPEDIDONOTA = 5001",
        "UPDATE PEDIDONOTAIMPOSTO SET VLRBASEICMSDEST = 1000, VLRPARTILHADEST = 60, VLRPARTILHAORIG = 0, "
        "VLRFUNDOPOBREZA = 20, PERCPARTILHA = 100 WHERE PK_PEDIDONOTAIMPOSTO = 5001",
        "UPDATE PEDIDONOTAIMPOSTO SET VLRPARTILHADEST = 60, VLRPARTILHAORIG = 0, VLRFUNDOPOBREZA = 20 "
        "WHERE PK_PEDIDONOTAIMPOSTO = 50",
    });
    const QByteArray xml = Assinada(pk);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(Elemento(xml, "ide/idDest"), "2");
    EXPECT_EQ(Elemento(xml, "dest/CPF"), "12345678909");
    EXPECT_EQ(Elemento(xml, "dest/indIEDest"), "9");
    EXPECT_EQ(Elemento(xml, "ICMSUFDest/pICMSInter"), "12.00");
    EXPECT_EQ(Elemento(xml, "ICMSUFDest/pICMSInterPart"), "100.00");
    EXPECT_EQ(Elemento(xml, "ICMSUFDest/vICMSUFDest"), "60.00");
    EXPECT_EQ(Elemento(xml, "ICMSUFDest/vFCPUFDest"), "20.00");
    EXPECT_EQ(Elemento(xml, "ICMSTot/vICMSUFDest"), "60.00");
    EXPECT_EQ(Elemento(xml, "ICMSTot/vFCPUFDest"), "20.00");
    EXPECT_EQ(Elemento(xml, "ICMSTot/vICMSUFRemet"), "0.00");
}

// What the schema would refuse with its own words is refused first, in
// Portuguese, naming the field and its limit or the character.
TEST_F(NfeConteudoTest, TextoLongoOuComCaractereForaDoLeiauteRecusadoPeloCampo)
{
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"UPDATE ALLENDCLIFOR SET ENDERECO = 'Avenida ' || LPAD('', 67, 'X') WHERE PK_ENDCLIFOR = 1001",
         "-O campo \"Logradouro do destinatário\" (xLgr) da NF-e tem 75 caracteres; o limite é 60."},
        {"UPDATE ITEMPEDIDONOTA SET DESCRICAO = 'Caneta € azul' WHERE FK_PEDIDONOTA = %1",
         "-O campo \"Descrição do produto\" (xProd) do item 1 da NF-e contém o caractere \"€\", que a NF-e não "
         "aceita."},
    };
    int pk = 60;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        ++pk;
        Nota(pk, pk, {{"P1", "000", "", "18", "1", "100.00", "100.00", "18.00"}});
        m_db.Execute({QString::fromUtf8(caso.sql).replace(QStringLiteral("%1"), QString::number(pk))});
        EXPECT_EQ(Recusa(pk).toStdString(), caso.esperado);
        EXPECT_TRUE(m_doc.LoteNFe().isEmpty());
        m_db.Execute({"UPDATE ALLENDCLIFOR SET ENDERECO = 'Avenida Brasil' WHERE PK_ENDCLIFOR = 1001"});
    }
}

}  // namespace
