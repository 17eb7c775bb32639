// The release of pre-contracts: price tolerance, completeness, credit, and
// the release itself, all or nothing.
#include "precontrato_fixture.h"

#include "liberacaoprecontratohandle.h"

#include "kxdataset.h"

namespace campotest {
namespace {

using THandle = TLiberacaoPreContratoHandle;

// Parses the literal into a decimal without checking TryParse's result, so every literal passed
// here must be valid decimal text with a dot separator.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Each boundary is probed one step of 0.0001 to each side: 95 and 110 are the inclusive ends of
// the range around the table price of 100, while 94.9999 and 110.0001 fall just outside. The 0
// case shows that a zero price gets no special treatment.
TEST_F(PreContratoTest, PrecoNaToleranciaIncluiOsLimites)
{
    // Table price 100,00: from 95,0000 to 110,0000, both included.
    const struct {
        const char* Preco;
        bool Dentro;
    } casos[] = {{"95", true},   {"94.9999", false}, {"110", true}, {"110.0001", false},
                 {"100", true}, {"0", false}};
    for (const auto& caso : casos) {
        // Labels any failure with the price text, so the failing row of the table can be
        // identified.
        SCOPED_TRACE(caso.Preco);
        EXPECT_EQ(THandle::PrecoNaTolerancia(5, QStringLiteral("P1"), Dec(caso.Preco)), caso.Dentro);
    }
    // No row for the product in the table: always within.
    EXPECT_TRUE(THandle::PrecoNaTolerancia(5, QStringLiteral("GER"), Dec("1000000")));
    // With 9 as the first argument instead of 5, no row matches either, so even a price of 1 is
    // accepted.
    EXPECT_TRUE(THandle::PrecoNaTolerancia(9, QStringLiteral("P1"), Dec("1")));
}

TEST_F(PreContratoTest, ListaSoPreContratosDoPeriodo)
{
    // CriaQuery builds a dataset from the SQL that SqlPreContratos describes. The dataset must be
    // opened before it is read. The range is today to today plus 30 days.
    std::unique_ptr<TKxDataSet> lista = THandle::SqlPreContratos(1, Hoje(), Hoje().addDays(30)).CriaQuery();
    lista->Open();
    QStringList numeros;
    // NUMERO is trimmed so that padding in the stored text doesn't affect the comparison.
    for (lista->First(); !lista->Eof(); lista->Next())
        numeros << lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
    // The contract 50 of the fixture is kind "C": not listed.
    EXPECT_EQ(numeros, (QStringList{"PC-001", "PC-002", "PC-003"}));
    // Moving the start of the range to tomorrow leaves nothing. This shows that the start bound is
    // applied and excludes the fixture's pre-contracts.
    lista = THandle::SqlPreContratos(1, Hoje().addDays(1), Hoje().addDays(30)).CriaQuery();
    lista->Open();
    EXPECT_TRUE(lista->IsEmpty());
}

TEST_F(PreContratoTest, CamposQueFaltamNaOrdemDaVerificacao)
{
    struct Caso {
        const char* Nome;
        const char* Comando;
        const char* Mensagem;
    };
    // The first case has an empty command and expects an empty message, which proves that the
    // restored record is complete. Each later case breaks exactly one field on top of that
    // complete record.
    const Caso casos[] = {
        {"complete", "", ""},
        {"no document", "UPDATE ALLCLIFOR SET CPF = '' WHERE PK_CLIFOR = 200",
         "O campo CPF/CGC não pode estar em branco!"},
        {"no activity", "UPDATE ALLCLIFOR SET FK_ATIVIDADEEMPRESA = NULL WHERE PK_CLIFOR = 200",
         "O campo Atividade da Empresa não pode estar em branco!"},
        {"no contact", "UPDATE FATCONTRATOSERVICO SET FK_CONTATOCLIFOR = NULL WHERE PK_CONTRATOSERVICO = 61",
         "O campo Contato não pode estar em branco!"},
        {"no billing kind", "UPDATE FATCONTRATOSERVICO SET TIPOFATURAMENTO = NULL WHERE PK_CONTRATOSERVICO = 61",
         "O tipo de faturamento não pode estar em branco"},
        {"period without its day", "UPDATE FATCONTRATOSERVICO SET TIPOFATURAMENTO = 'P' WHERE PK_CONTRATOSERVICO = 61",
         "Dia do faturamento não pode estar em branco"},
        {"dated without its start", "UPDATE FATCONTRATOSERVICO SET TIPOFATURAMENTO = 'D' WHERE PK_CONTRATOSERVICO = 61",
         "Data inicio faturamento nao pode estar em branco"},
        {"no delivery number", "UPDATE FATCONTRATOSERVICO SET NUMEROENTREGA = ' ' WHERE PK_CONTRATOSERVICO = 61",
         "Numero do endereço de entrega não pode estar em branco"},
        {"no district", "UPDATE FATCONTRATOSERVICO SET BAIRROENTREGA = NULL WHERE PK_CONTRATOSERVICO = 61",
         "O campo Bairro de entrega não pode estar em branco!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Every iteration rebuilds pre-contract 61 and restores the document and activity of party
        // 200, so a change made by one case never leaks into the next.
        m_db.Execute({"DELETE FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = 61",
                      "UPDATE ALLCLIFOR SET CPF = '11222333000181', FK_ATIVIDADEEMPRESA = 5 WHERE PK_CLIFOR = 200"});
        PreContrato(61, 200, "PC-001", true);
        // An empty command is detected by its first character being the terminator, and no change
        // is applied.
        if (*caso.Comando)
            m_db.Execute({QString::fromUtf8(caso.Comando)});
        // Pendencia yields the message of the first missing field, or an empty string when nothing
        // is missing.
        EXPECT_EQ(THandle::Pendencia(200, 61), QString::fromUtf8(caso.Mensagem));
    }
    // Two commercial addresses of the party: the first row decides, no refusal.
    m_db.Execute({"DELETE FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = 61"});
    PreContrato(61, 200, "PC-001", true);
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL) VALUES (401, 200, '1')",
                  "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL) VALUES (402, 200, '1')"});
    EXPECT_EQ(THandle::Pendencia(200, 61), QString());
}

TEST_F(PreContratoTest, UmIncompletoOuSemCreditoNaoLiberaNenhum)
{
    const QString antes = Situacao();
    // One of the three marked rows lacks a billing address. The check returns that message, and
    // the snapshot comparison shows that the other marked rows were not released either.
    const QVector<THandle::TMarcado> marcados{{61, 200, Dec("1000")}, {63, 210, Dec("1000")}, {62, 200, Dec("1000")}};
    EXPECT_EQ(THandle::VerificaPreContratos(1, marcados),
              QStringLiteral("O campo Endereço de cobrança não pode estar em branco!"));
    EXPECT_EQ(Situacao(), antes);

    // With the credit limit in use, a limit below the total is refused as it stands.
    LimiteCredito(true, "500");
    try {
        // Unlike a missing field, which comes back as a returned string, the credit refusal is
        // thrown as EKxError.
        THandle::VerificaPreContratos(1, {{61, 200, Dec("1000")}});
        FAIL() << "credit above the limit passed";
    } catch (const EKxError& erro) {
        EXPECT_TRUE(erro.Message().startsWith(QStringLiteral("-Valor da Venda mais os títulos em aberto superam")))
            << erro.Message().toStdString();
    }
    // With the limit turned off, the same sale of 1000 passes and the result is an empty string.
    LimiteCredito(false, "500");
    EXPECT_EQ(THandle::VerificaPreContratos(1, {{61, 200, Dec("1000")}}), QString());
}

TEST_F(PreContratoTest, LiberadoViraClienteTambemNosOutrosPreContratos)
{
    THandle::Libera({{61, 200, Dec("1000")}});
    // Contract 61 is a contract; the party is a client, no longer a pre-client,
    // also on its other pre-contract (62), which stays a pre-contract.
    EXPECT_EQ(Situacao(), QStringLiteral("61 C 200 - 1|62 P 200 - 1|63 P 210 1 0"));

    // Inside a caller's transaction the caller decides: rolled back, nothing.
    {
        // The transaction object goes out of scope without a commit, so its destructor's rollback
        // decides. The unchanged snapshot shows that Libera wrote through the caller's transaction
        // instead of committing on its own.
        TKxTransacao transacao(m_db.Connection());
        THandle::Libera({{63, 210, Dec("1000")}});
    }
    EXPECT_EQ(Situacao(), QStringLiteral("61 C 200 - 1|62 P 200 - 1|63 P 210 1 0"));
}

} // namespace
} // namespace campotest
