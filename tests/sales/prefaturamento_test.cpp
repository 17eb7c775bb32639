// Pre-billing summary support: the billed period, the fixed-width field and
// the statements over contracts, addresses and the notes a row produced.
#include "../documents/documentos_fixture.h"

#include "prefaturamento.h"
#include "prefaturamentofacade.h"

#include "kxdataset.h"
#include "kxfield.h"

namespace prefaturamento_test {
namespace {

// Each case gives PeriodoCobranca an optional start, end and last billed date. A last billed date
// moves the start to the day after it, even over a given start, and any bound still empty takes
// padrao. For example, start 15/01 with last billed 31/01 gives 01/02 to 10/03/2026.
TEST(PreFaturamento, BillingPeriodStartsAfterTheLastBilledDate)
{
    const QDate padrao(2026, 3, 10);
    const struct {
        const char* Nome;
        QDate Inicio;
        QDate Fim;
        QDate Ultimo;
        QDate InicioEsperado;
        QDate FimEsperado;
    } casos[] = {
        {"last billed 31/01 wins over the start", QDate(2026, 1, 15), QDate(), QDate(2026, 1, 31), QDate(2026, 2, 1),
         padrao},
        {"nothing given: the default date", QDate(), QDate(), QDate(), padrao, padrao},
        {"start and end given", QDate(2026, 1, 15), QDate(2026, 2, 20), QDate(), QDate(2026, 1, 15),
         QDate(2026, 2, 20)},
        {"last billed at a year's end", QDate(), QDate(2027, 1, 31), QDate(2026, 12, 31), QDate(2027, 1, 1),
         QDate(2027, 1, 31)},
    };
    // The last case crosses a year: a last billed date of 31/12/2026 must give a start of
    // 01/01/2027.
    for (const auto& caso : casos) {
        // Names the failing case in the gtest output, since all cases share one loop.
        SCOPED_TRACE(caso.Nome);
        QDate inicio;
        QDate fim;
        // Results come back through the first two references. The fallback date comes next, then
        // the given start, end and last billed date.
        TPreFaturamento::PeriodoCobranca(inicio, fim, padrao, caso.Inicio, caso.Fim, caso.Ultimo);
        EXPECT_EQ(inicio, caso.InicioEsperado);
        EXPECT_EQ(fim, caso.FimEsperado);
    }
}

// Campo10 pads on the left to ten characters and keeps longer text whole. '' gives ten blanks,
// '1.234,56' (8 characters) gets two blanks before it, and the 11-digit text comes back unchanged.
TEST(PreFaturamento, Campo10RightAlignsWithoutCutting)
{
    const struct {
        const char* Texto;
        const char* Campo;
    } casos[] = {{"", "          "}, {"1.234,56", "  1.234,56"}, {"12345678901", "12345678901"}};
    for (const auto& caso : casos) {
        QString campo;
        // The padded text is written into the second argument, not returned.
        TPreFaturamento::Campo10(QString::fromLatin1(caso.Texto), campo);
        EXPECT_EQ(campo, QString::fromLatin1(caso.Campo));
    }
}

// Fixture that adds, on top of the DocumentosTest data, the addresses, contracts, pre-billing
// rows, notes and links read by the statement tests.
class PreFaturamentoDAOTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // Address 1010 carries both the billing and default flags, 1011 the billing flag only,
        // 1012 is the collection address named by contract 40, and 1013 is a default delivery one.
        // Link 5 also ties item 31 of note 000011 to row 60, so row 60 reaches notes of both March
        // and April.
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('S001', 'MANUTENCAO MENSAL', 'MANUT', 'S', '1')",
            "UPDATE ALLENDCLIFOR SET NUMERO = '10' WHERE PK_ENDCLIFOR = 1001",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FATURAMENTO, ENDDEFAULT, ENDERECO, "
            "NUMERO, IE, CNPJ_CPF, FK_UF) VALUES (1010, 100, 1, '1', '1', 'RUA DA FATURA', '20', 'ISENTO', "
            "'11.222.333/0001-81', 'SP')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FATURAMENTO, ENDDEFAULT, ENDERECO) "
            "VALUES (1011, 100, 1, '1', '0', 'RUA VELHA')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COBRANCA, ENDERECO, NUMERO) "
            "VALUES (1012, 100, 1, '1', 'RUA DA COBRANCA', '30')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, NUMERO) "
            "VALUES (1013, 100, 1, '1', '1', 'RUA DA ENTREGA', '40')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE) VALUES (7, 100, 'ANA', '1133334444')",
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_CONTATOCLIFOR, "
            "FK_ENDCOBRANCA, FK_EMPRESAS) VALUES (40, 100, 'CT-40', 'PORTARIA', 7, 1012, 1)",
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS) "
            "VALUES (41, 100, 'CT-41', 2)",
            // Row 60 made two items of note 000010 (March), 61 an item of note
            // 000011 (April), 62 belongs to another company's contract.
            "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_EQUIPAMENTO, FK_PRODUTO, "
            "DESCRICAO) VALUES (60, 40, 5, 'S001', 'MARCO')",
            "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_PRODUTO, DESCRICAO) "
            "VALUES (61, 40, 'S001', 'ABRIL')",
            "INSERT INTO FATPREFATURAMENTO (PK_PREFATURAMENTO, FK_CONTRATOSERVICO, FK_PRODUTO, DESCRICAO) "
            "VALUES (62, 41, 'S001', 'OUTRA EMPRESA')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
            "VALUES (2, 1, 100, '000010', '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (2, '2026-03-05')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
            "VALUES (3, 1, 100, '000011', '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (3, '2026-04-10')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
            "VALUES (4, 2, 100, '000001', '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (4, '2026-03-06')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (21, 2, 'S001')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (22, 2, 'S001')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (31, 3, 'S001')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (41, 4, 'S001')",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (1, 21, 60)",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (2, 22, 60)",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (3, 31, 61)",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (4, 41, 62)",
            "INSERT INTO PREFATITEMNOTALINK (PK_PREFATITEMNOTALINK, FK_ITEMNOTA, FK_PREFATURAMENTO) VALUES (5, 31, 60)",
        });
    }

    // The named columns of every row, "|" between rows.
    static QString Linhas(const TSqlComando& comando, const QStringList& colunas)
    {
        // Opens the statement's query; the caller gets a text built only from the columns it
        // names.
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        query->Open();
        QStringList linhas;
        // Walks the whole result from the first row. With no rows the list stays empty and the
        // join gives an empty string, which the tests compare with QString().
        for (query->First(); !query->Eof(); query->Next()) {
            QStringList campos;
            for (const QString& coluna : colunas)
                campos << query->FieldByName(coluna)->AsString().trimmed();
            // Columns of a row are joined by one blank, so a value with inner blanks such as 'RUA
            // DA FATURA' reads as several words in the expected text.
            linhas << campos.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }
};

// Contract 40 must take 1010 for billing rather than the non-default 1011, take 1012 for
// collection through FK_ENDCOBRANCA, 1013 for delivery and contact 7. Municipality 1 of each
// address prints as São Paulo.
TEST_F(PreFaturamentoDAOTest, ContractAddressesTakeTheDefaultBillingAndDeliveryOnes)
{
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlEnderecosContrato(40),
                     {"NUMERO", "LOCALENTREGA", "ENDERECOFAT", "MUMEROFAT", "IEFAT", "CPFFAT", "MUNICIPIOFAT",
                      "ENDERECOCOB", "NUMEROCOB", "MUNICIPIOCOB", "ENDERECOENT", "NUMEROENT", "MUNICIPIOENT",
                      "CONTATONOME", "CONTATOFONE"}),
              QStringLiteral("CT-40 PORTARIA RUA DA FATURA 20 ISENTO 11.222.333/0001-81 São Paulo RUA DA COBRANCA 30 "
                             "São Paulo RUA DA ENTREGA 40 São Paulo ANA 1133334444"));
}

TEST_F(PreFaturamentoDAOTest, PeriodListsEachRowOfTheCompanyOnceByNoteIssueDate)
{
    // Company 1 on the session keeps row 62, whose contract 41 belongs to company 2, out of every
    // result below.
    RunTimeSession()->SetCompany(1);
    const QStringList colunas = {"PK_PREFATURAMENTO", "DESCRICAO", "FK_CLIFOR", "NOME", "NUMERO", "DESCRICAORED"};
    // Row 60 has two items in March and one in April; 62 is of company 2.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlPreFaturamentoPeriodo(QDate(2026, 3, 1), QDate(2026, 3, 31)), colunas),
              QStringLiteral("60 MARCO 100 CLIENTE CT-40 MANUT"));
    // The end date counts: note 000011, issued on 10/04, brings in row 61. Row 60 is listed once
    // although it is linked to three items in two notes.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlPreFaturamentoPeriodo(QDate(2026, 3, 1), QDate(2026, 4, 10)),
                     {"PK_PREFATURAMENTO"}),
              QStringLiteral("60|61"));
    // No note is issued in May, so no row comes back.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlPreFaturamentoPeriodo(QDate(2026, 5, 1), QDate(2026, 5, 31)),
                     {"PK_PREFATURAMENTO"}),
              QString());
}

TEST_F(PreFaturamentoDAOTest, NoteNumbersOfARowAndTheCompany)
{
    // Row 60 is linked to items 21 and 22 of note 000010 and item 31 of note 000011; each note
    // number appears once, in ascending order.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlNumerosNota(60), {"NUMERO"}), QStringLiteral("000010|000011"));
    // A row key with no links gives no numbers.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlNumerosNota(99), {"NUMERO"}), QString());
    // SqlEmpresa returns the row of the company whose key it is given.
    EXPECT_EQ(Linhas(TPreFaturamentoFacade::SqlEmpresa(1), {"PK_EMPRESAS"}), QStringLiteral("1"));
}

} // namespace
} // namespace prefaturamento_test
