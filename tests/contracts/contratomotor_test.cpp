// The contract engine: billing and adjustment dates, the accumulated index,
// applying it (percentage and multiplying indexes), undoing a month's
// adjustments and the last billing.
#include "contratos_fixture.h"

#include "contratoenvioemail.h"
#include "contratoitemcobranca.h"
#include "contratoitemreajuste.h"
#include "contratomanutencaohandle.h"
#include "kxmessagesink.h"

namespace contratostest {
namespace {

using ContratoMotorTest = ContratosTest;

// Parses a decimal literal such as "3.02" into a TKxDecimal, so the expectations compare exact
// decimals rather than doubles.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Each case points the item at billing period row Periodo, sets that row's increment and checks
// the date that ProximaCobranca derives from De. The due day is clamped to the month's last day:
// 31 becomes 28 in a common February and 29 in a leap one. An 18-month step from July 2020 lands
// in January 2022, on due day 5.
TEST_F(ContratoMotorTest, NextDatesFollowThePeriodKind)
{
    struct Caso {
        const char* Nome;
        int Periodo;  // billing period (5 and above: months)
        // Written into the period row's INCREMENTO before the case: a count of days for period 3
        // and a count of months for period 5.
        int Incremento;
        // Due day of the invoice, set on the item as diaVencimentoFatura.
        int Dia;
        const char* De;
        const char* Proxima;
    };
    const Caso casos[] = {
        {"monthly, due 31, common year", 5, 1, 31, "31/01/2023", "28/02/2023"},
        {"monthly, due 31, leap year", 5, 1, 31, "31/01/2024", "29/02/2024"},
        {"monthly, due 10 from the month's end", 5, 1, 10, "30/04/2024", "10/05/2024"},
        {"fifteen plain days", 3, 15, 10, "01/03/2024", "16/03/2024"},
        {"eighteen months over two years", 5, 18, 5, "15/07/2020", "05/01/2022"},
        {"december carries the year", 5, 1, 10, "10/12/2024", "10/01/2025"},
    };
    // One contract serves every case; only its period row and its item fields change between
    // cases.
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Periodo is used as the key of CONTRATOPERIODOCOBRANCA, so this changes the increment of
        // the very period the item is then pointed at.
        m_db.Execute({QStringLiteral("UPDATE CONTRATOPERIODOCOBRANCA SET INCREMENTO = %1 "
                                     "WHERE PK_CONTRATOPERIODOCOBRANCA = %2")
                          .arg(caso.Incremento)
                          .arg(caso.Periodo)});
        // The contract is loaded again in each case, so nothing set on the item for an earlier
        // case carries over.
        TContrato contrato;
        contrato.LoadByPk(chave);
        TContratoItem* item = contrato.GetItems();
        item->SetFieldAsInteger(TContratoItem::fk_PeriodoCobranca, caso.Periodo);
        item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, caso.Dia);
        EXPECT_EQ(TContratoManutencaoHandle::ProximaCobranca(item, D(caso.De)), D(caso.Proxima));
    }
}

TEST_F(ContratoMotorTest, IndexAccumulatesAndFallsBackToTheDefault)
{
    // Rates are compounded, not added: 1.01 × 1.02 = 1.0302, an accumulated 3.02 %. An empty list
    // gives 0.
    EXPECT_EQ(TContratoManutencaoHandle::AcumulaIndice({Dec("1"), Dec("2")}), Dec("3.02"));
    EXPECT_EQ(TContratoManutencaoHandle::AcumulaIndice({}), Dec("0"));
    // A bimonthly adjustment from 01/2024 reads January and February.
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"), D("01/01/2024"), 1, 7);
    // Only January and February values exist. That is enough for the 01/01 to 01/03 window and one
    // month short for 01/02 to 01/04.
    m_db.Execute({"INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9001, 'IGPM', '2024-01-01', 1)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9002, 'IGPM', '2024-02-01', 2)"});
    TContrato contrato;
    contrato.LoadByPk(chave);
    // The window takes the months from the first date up to the month before the second, here
    // January and February.
    EXPECT_EQ(TContratoManutencaoHandle::CalculaIndice(&contrato, D("01/01/2024"), D("01/03/2024")), Dec("3.02"));
    // Too few values: refused with the period.
    EXPECT_EQ(MensagemDe([&] { TContratoManutencaoHandle::CalculaIndice(&contrato, D("01/02/2024"), D("01/04/2024")); }),
              "-Falta cadastrar valores para o índice de reajuste IGPM no período de 02/24 a 04/24 !");
    // A negative rate falls back to the default index, and the larger rate holds.
    m_db.Execute({"UPDATE ALLVLRINDICE SET VALOR = -1",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9003, 'IPCA', '2024-01-01', 0.5)",
                  "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9004, 'IPCA', '2024-02-01', 0.5)"});
    // With both IGP-M months at -1, the contract's own rate is 0.99 × 0.99 = 0.9801, or -1.99 %.
    // The IPCA months give 1.005 × 1.005 = 1.010025, or 1.0025 %, which is larger and is returned.
    EXPECT_EQ(TContratoManutencaoHandle::CalculaIndice(&contrato, D("01/01/2024"), D("01/03/2024")), Dec("1.0025"));
    // When the default is worse still, the contract's own rate stays.
    m_db.Execute({"UPDATE ALLVLRINDICE SET VALOR = -3 WHERE FK_INDICE = 'IPCA'"});
    // IPCA at -3 twice gives 0.97 × 0.97 = 0.9409, or -5.91 %, which is below -1.99 %, so the
    // contract's own index is kept.
    EXPECT_EQ(TContratoManutencaoHandle::CalculaIndice(&contrato, D("01/01/2024"), D("01/03/2024")), Dec("-1.99"));
}

TEST_F(ContratoMotorTest, AdjustmentAppliesToDueItemsOnly)
{
    // Yearly adjustment, 12 monthly values of 0 but two: 1 % and 2 %.
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"), D("01/01/2024"), 1, 11);
    // Twelve IGP-M rows for 2024, keyed 9001 to 9012 and dated on the first of each month with a
    // two-digit month. Only March (1) and July (2) are non-zero, so the year compounds to 3.02 %.
    QStringList valores;
    for (int mes = 1; mes <= 12; ++mes)
        valores << QStringLiteral("INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) "
                                  "VALUES (%1, 'IGPM', '2024-%2-01', %3)")
                       .arg(9000 + mes)
                       .arg(mes, 2, 10, QLatin1Char('0'))
                       .arg(mes == 3 ? 1 : mes == 7 ? 2 : 0);
    m_db.Execute(valores);
    // Not billing-approved: nothing is due.
    {
        TContrato contrato;
        contrato.LoadByPk(chave);
        // Positions the item dataset on its first row, the row ReajusteDevido reads.
        contrato.GetItems()->First();
        // This check runs before Status sets 8: a date past the due date is not enough on its own.
        EXPECT_FALSE(TContratoManutencaoHandle::ReajusteDevido(&contrato, D("01/02/2025")));
    }
    Status(chave, 8);
    TContrato contrato;
    contrato.LoadByPk(chave);
    contrato.GetItems()->First();
    // One day before the yearly due date of 01/01/2025, the adjustment is not due yet.
    EXPECT_FALSE(TContratoManutencaoHandle::ReajusteDevido(&contrato, D("31/12/2024")));
    TResultadoReajuste resultado;
    TParametrosReajuste parametros;
    {
        // The adjustment and ApplyUpdates run in one transaction; Commit makes the rows visible to
        // the Texto queries below.
        TKxTransacao transacao;
        TContratoManutencaoHandle::AplicaReajuste(&contrato, resultado, parametros, D("01/02/2025"));
        contrato.ApplyUpdates(0);
        transacao.Commit();
    }
    EXPECT_EQ(resultado.indice, "IGP-M");
    EXPECT_EQ(resultado.valorAnterior, Dec("100"));
    // 100 × 1.0302 = 103.02.
    EXPECT_EQ(resultado.valorAtual, Dec("103.02"));
    // The row keeps the new price, the accumulated percentage, the due date it was made for (not
    // the processing date 01/02/2025) and the active flag.
    EXPECT_EQ(Texto("SELECT PRECOUNITARIO, PERCENTUALAPLICADO, DATAREAJUSTE, ATIVO FROM CONTRATOITEMREAJUSTE"),
              "103.0200 3.020000 2025-01-01 1");
    // The item's next adjustment date moves on one year from the date just applied.
    EXPECT_EQ(Texto("SELECT DATAPROXIMOREAJUSTE FROM CONTRATOITEM"), "2026-01-01");
    // An item with adjustment period 1 is never due.
    m_db.Execute({"UPDATE CONTRATOITEM SET FK_PERIODOREAJUSTE = 1"});
    TContrato semReajuste;
    semReajuste.LoadByPk(chave);
    semReajuste.GetItems()->First();
    // Even years later, nothing is due for this adjustment period.
    EXPECT_FALSE(TContratoManutencaoHandle::ReajusteDevido(&semReajuste, D("01/01/2030")));
}

TEST_F(ContratoMotorTest, MultiplyingIndexMultipliesThePrice)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"), D("01/01/2024"), 1, 11, QStringLiteral("UFIR"));
    // A single UFIR value of 5.2 in June 2024 and a unit price of 10.
    m_db.Execute({"INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (9001, 'UFIR', '2024-06-01', 5.2)",
                  "UPDATE CONTRATOITEM SET PRECOUNITARIO = 10"});
    Status(chave, 8);
    TContrato contrato;
    contrato.LoadByPk(chave);
    TResultadoReajuste resultado;
    TKxTransacao transacao;
    TContratoManutencaoHandle::AplicaReajuste(&contrato, resultado, {}, D("01/02/2025"));
    contrato.ApplyUpdates(0);
    transacao.Commit();
    // 10 × 5.2 = 52: the price is multiplied by the index value instead of raised by a percentage.
    EXPECT_EQ(resultado.valorAtual, Dec("52"));
    // For this index, percentualAplicado holds the factor 5.2 itself.
    EXPECT_DOUBLE_EQ(resultado.percentualAplicado, 5.2);
    EXPECT_EQ(Texto("SELECT PRECOUNITARIO, PERCENTUALAPLICADO, ATIVO FROM CONTRATOITEMREAJUSTE"), "52.0000 5.200000 1");
}

TEST_F(ContratoMotorTest, CancellingAMonthUndoesOnlyTheItemsLatestAdjustment)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    TContratoItemReajuste* reajuste = contrato.GetItems()->GetItemReajuste();
    // Appends an active adjustment row with the given date and price to the item's adjustment
    // detail; the rows reach the database only through Grava.
    auto reajusta = [&](const char* data, double preco) {
        reajuste->Append();
        reajuste->SetFieldAsDateTime(TContratoItemReajuste::dataReajuste, QDateTime(D(data), QTime()));
        reajuste->SetFieldDecimal(TContratoItemReajuste::precoUnitario, preco);
        reajuste->SetFieldAsBoolean(TContratoItemReajuste::ativo, true);
        reajuste->Post();
    };
    reajusta("10/01/2025", 110.0);
    reajusta("10/01/2026", 120.0);
    Grava(contrato);
    // January 2025 is not the latest: it stays in force.
    EXPECT_EQ(TContratoManutencaoHandle::CancelaReajustesMes(1, QStringLiteral("01/2025")), 0);
    EXPECT_EQ(TContratoManutencaoHandle::CancelaReajustesMes(1, QStringLiteral("01/2026")), 1);
    // Cancelling clears ATIVO and keeps the row.
    EXPECT_EQ(Texto("SELECT DATAREAJUSTE, ATIVO FROM CONTRATOITEMREAJUSTE ORDER BY DATAREAJUSTE"),
              "2025-01-10 1|2026-01-10 0");
    // Then January 2025 is the latest one and may go.
    EXPECT_EQ(TContratoManutencaoHandle::CancelaReajustesMes(1, QStringLiteral("01/2025")), 1);
    // After both cancellations, no active adjustment remains.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMREAJUSTE WHERE ATIVO = '1'"), "0");
}

} // namespace
} // namespace contratostest

namespace contratostest {
namespace {

// Records the notices instead of sending them.
class TEnvioGravado final : public TContratoEnvioEmail {
public:
    // Keeps each message in Enviadas instead of mailing it.
    void Envia(const TMensagemContrato& mensagem) override { Enviadas << mensagem; }
    QVector<TMensagemContrato> Enviadas;
};

TEST_F(ContratoMotorTest, AdjustmentNoticeGoesToClientsWithAnAddress)
{
    auto envio = std::make_shared<TEnvioGravado>();
    // Instala replaces the sender used when adjusting. It is reset to nullptr at the end, so later
    // tests do not record into this instance.
    TContratoEnvioEmail::Instala(envio);
    QStringList valores;
    for (int mes = 1; mes <= 12; ++mes)
        valores << QStringLiteral("INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) "
                                  "VALUES (%1, 'IGPM', '2024-%2-01', 1)")
                       .arg(9000 + mes)
                       .arg(mes, 2, 10, QLatin1Char('0'));
    m_db.Execute(valores);
    TParametrosReajuste parametros;
    // With enviaemail set, AplicaReajuste fills <CLIENTE>, <contrato> and <DataReajuste> in the
    // body and sends the notice.
    parametros.enviaemail = true;
    parametros.assunto = QStringLiteral("Reajuste");
    parametros.corpo = QStringLiteral("Prezado <CLIENTE>, o contrato <contrato> será reajustado em <DataReajuste>.");
    for (int cliente : {100, 101}) {
        SCOPED_TRACE(cliente);
        // Client 100 has an e-mail address and client 101 has none; each gets its own yearly
        // contract due on 01/01/2025.
        const qint64 chave = NovoContrato(cliente, QStringLiteral("C-%1").arg(cliente), D("01/01/2024"), 1, 11);
        Status(chave, 8);
        TContrato contrato;
        contrato.LoadByPk(chave);
        TResultadoReajuste resultado;
        // Collects the message boxes raised during the adjustment instead of showing them.
        TKxScriptedMessageSink caixas;
        TKxTransacao transacao;
        TContratoManutencaoHandle::AplicaReajuste(&contrato, resultado, parametros, D("01/02/2025"));
        contrato.ApplyUpdates(0);
        transacao.Commit();
        // The client without an address gets one warning box, and its adjustment still goes
        // through.
        EXPECT_EQ(caixas.Count(), cliente == 100 ? 0 : 1);
        if (cliente == 101)
            EXPECT_EQ(caixas.Last().Text,
                      "Atenção! cliente CLIENTE DOIS não possui e-mail cadastrado.\nE-mail não enviado!");
    }
    // Both adjustments recorded, one notice sent.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMREAJUSTE WHERE ATIVO = '1'"), "2");
    ASSERT_EQ(envio->Enviadas.size(), 1);
    EXPECT_EQ(envio->Enviadas[0].Destinatario, "um@cliente.com.br");
    // <DataReajuste> is filled with the due date 01/01/2025, not the processing date.
    EXPECT_EQ(envio->Enviadas[0].Corpo, "Prezado CLIENTE UM, o contrato C-100 será reajustado em 01/01/2025.");
    TContratoEnvioEmail::Instala(nullptr);
}

} // namespace
} // namespace contratostest
