// The contract and item models on a real database: the status and situation
// rules with their logs, the contract number per client, the order number per
// company, the charge and adjustment rows the dates come from.
#include "contratos_fixture.h"

#include "contratoitemcobranca.h"
#include "contratoitemcondpgto.h"
#include "contratoitemreajuste.h"
#include "kxmessagesink.h"

namespace contratostest {
namespace {

using ContratoModeloTest = ContratosTest;

TEST_F(ContratoModeloTest, StatusChangesFollowTheirTable)
{
    using Operacao = std::function<void(TContrato&)>;
    // One status operation, the statuses it may start from, the status it gives and the exact
    // refusal text.
    struct Caso {
        const char* Nome;
        Operacao Faz;
        QVector<int> Permitidos;
        int Resultado;
        const char* Recusa;
    };
    const Caso casos[] = {
        {"liberar", [](TContrato& c) { c.Liberar(); }, {1, 2}, 3, "-O status do contrato não permite liberação!"},
        {"aguardar", [](TContrato& c) { c.AguardarLiberacao(); }, {1}, 2,
         "-O status do contrato não permite que ele passe a aguardar liberação!"},
        {"aprovar", [](TContrato& c) { c.AprovarCobranca(); }, {3}, 8,
         "-O status do contrato não permite aprová-lo para cobrança!"},
        {"finalizar", [](TContrato& c) { c.Finalizar(); }, {3}, 4, "-O status do contrato não permite finalizar!"},
        {"bloquear", [](TContrato& c) { c.Bloquear(7); }, {8}, 6, "-O status do contrato não permite suspensão!"},
        {"desbloquear", [](TContrato& c) { c.Desbloquear(); }, {6}, 8,
         "-O status do contrato não permite desbloqueio!"},
        {"cancelar", [](TContrato& c) { c.Cancelar(QStringLiteral("DESISTIU"), 7); }, {4, 8}, 5,
         "-O status do contrato não permite cancelar!"},
    };
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    for (const Caso& caso : casos) {
        // Status 5 (cancelled) is not among the starting states. The cancelled contract is tested
        // separately, where any edit is refused.
        for (int de : {1, 2, 3, 4, 6, 7, 8}) {
            SCOPED_TRACE(QStringLiteral("%1 from %2").arg(QLatin1String(caso.Nome)).arg(de).toStdString());
            // Sets the status directly and empties the log, so each pass starts clean.
            Status(chave, de);
            m_db.Execute({"DELETE FROM CONTRATOLOGSTATUS"});
            TContrato contrato;
            contrato.LoadByPk(chave);
            // Answers yes to any confirmation the operation asks for. The refusal cases therefore
            // fail on the status, not on the question.
            TKxScriptedMessageSink caixas({IDYES});
            // The operation and the save run together. A refusal from either one is caught as the
            // message.
            const QString mensagem = MensagemDe([&] {
                caso.Faz(contrato);
                Grava(contrato);
            });
            if (caso.Permitidos.contains(de)) {
                EXPECT_EQ(mensagem, "<no exception>");
                EXPECT_EQ(StatusGravado(chave), caso.Resultado);
                // One log row, from the old status to the new.
                EXPECT_EQ(Texto("SELECT FK_STATUSANTIGO, FK_STATUSNOVO FROM CONTRATOLOGSTATUS"),
                          QStringLiteral("%1 %2").arg(de).arg(caso.Resultado));
            } else {
                // Refusals start with "-". A refusal leaves the stored status unchanged and writes
                // no log row.
                EXPECT_EQ(mensagem, QString::fromUtf8(caso.Recusa));
                EXPECT_EQ(StatusGravado(chave), de);
                EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOLOGSTATUS"), "0");
            }
        }
    }
}

TEST_F(ContratoModeloTest, BlockCancelAndQuestionsKeepTheirColumns)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    Status(chave, 8);
    const QString hoje = Texto("SELECT CURRENT_DATE FROM RDB$DATABASE");
    {
        // No to the question: nothing changes, nothing is raised.
        TContrato contrato;
        contrato.LoadByPk(chave);
        // Answering no leaves the status, the block reason and the block date untouched, and
        // throws nothing.
        TKxScriptedMessageSink caixas({IDNO});
        EXPECT_EQ(MensagemDe([&] { contrato.Bloquear(3); }), "<no exception>");
        EXPECT_EQ(caixas.Last().Text, QStringLiteral("Confirma o bloqueio deste contrato ?"));
        EXPECT_EQ(contrato.Status(), 8);
        EXPECT_TRUE(contrato.IsFieldNull(TContrato::Fk_MotivoBloqueio));
        EXPECT_TRUE(contrato.IsFieldNull(TContrato::DataBloqueio));
    }
    TContrato contrato;
    contrato.LoadByPk(chave);
    // Two yes answers are scripted for the confirmations that may come up in the steps below.
    TKxScriptedMessageSink caixas({IDYES, IDYES});
    contrato.Bloquear(3);
    Grava(contrato);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS, FK_MOTIVOBLOQUEIO, DATABLOQUEIO FROM CONTRATO "
                                   "WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              QStringLiteral("6 3 %1").arg(hoje));
    contrato.Desbloquear();
    Grava(contrato);
    // Unblocking clears both the block reason and the block date, so the two trailing columns
    // print empty.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS, FK_MOTIVOBLOQUEIO, DATABLOQUEIO FROM CONTRATO "
                                   "WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              QStringLiteral("8  "));
    contrato.Cancelar(QStringLiteral("CLIENTE ENCERROU"), 4);
    Grava(contrato);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS, MOTIVOCANCELAMENTO, FK_MOTIVOCANCELAMENTO, "
                                   "DATACANCELAMENTO FROM CONTRATO WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              QStringLiteral("5 CLIENTE ENCERROU 4 %1").arg(hoje));
    // A cancelled contract is kept as it is.
    TContrato cancelado;
    cancelado.LoadByPk(chave);
    // Editing any field of a cancelled contract is refused when the field is set.
    EXPECT_EQ(MensagemDe([&] { cancelado.SetFieldAsString(TContrato::obscontrato, QStringLiteral("X")); }),
              TContrato::MsgNaoAlteraCancelado);
    // One log row per status change, in order: block, unblock, cancel.
    EXPECT_EQ(Texto("SELECT FK_STATUSANTIGO, FK_STATUSNOVO FROM CONTRATOLOGSTATUS ORDER BY PK_CONTRATOLOGSTATUS"),
              "8 6|6 8|8 5");
}

TEST_F(ContratoModeloTest, NewContractDefaultsAndOtherEditsLeaveNoLog)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    // A new contract has company 1, status 1, both flags 0 and today's date. HORACADASTRO is eight
    // characters long.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EMPRESA, FK_CONTRATOSTATUS, COBRANCAPELAMATRIZ, AGRUPARGRUPOPROD, "
                                   "CHAR_LENGTH(HORACADASTRO), DATACADASTRO - CURRENT_DATE FROM CONTRATO "
                                   "WHERE PK_CONTRATO = %1")
                        .arg(chave)),
              "1 1 0 0 8 0");
    TContrato contrato;
    contrato.LoadByPk(chave);
    // A change to any field other than the status does not write to the status log.
    contrato.SetFieldAsString(TContrato::StatusCustom, QStringLiteral("EM ANALISE"));
    Grava(contrato);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOLOGSTATUS"), "0");
}

TEST_F(ContratoModeloTest, NumberIsUniquePerClientAndOrderNumberPerCompany)
{
    const qint64 primeiro = NovoContrato(100, QStringLiteral("C-1"));
    // Same number for another client: accepted.
    const qint64 outro = NovoContrato(101, QStringLiteral("C-1"));
    // Typed order number stays.
    const qint64 digitado = NovoContrato(101, QStringLiteral("C-2"), D("01/01/2024"), 10, 11,
                                         QStringLiteral("IGPM"), QStringLiteral("PED-9"));
    // Contracts with no typed order number get sequential six-digit numbers across clients.
    EXPECT_EQ(Texto(QStringLiteral("SELECT SEUPEDIDO FROM CONTRATO WHERE PK_CONTRATO IN (%1, %2, %3) "
                                   "ORDER BY PK_CONTRATO")
                        .arg(primeiro)
                        .arg(outro)
                        .arg(digitado)),
              "000001|000002|PED-9");
    // Same number for the same client: refused, nothing written.
    EXPECT_TRUE(MensagemDe([&] { NovoContrato(100, QStringLiteral("C-1")); })
                    .contains(TContrato::MsgNumeroRepetido));
    // The repeated number raises an exception before anything is written, so the count stays at 3.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATO"), "3");
    // An index without monthly values is refused.
    EXPECT_TRUE(MensagemDe([&] { NovoContrato(100, QStringLiteral("C-9"), D("01/01/2024"), 10, 11,
                                              QStringLiteral("REAL")); })
                    .contains(TContrato::MsgIndiceSemValorMensal));
}

// The item starts in situation A. Every change writes a log row carrying the reason held in
// MotivoStatus at that moment.
TEST_F(ContratoModeloTest, ItemSituationsRefuseAndLogWithTheReason)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    TContratoItem* item = contrato.GetItems();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(MensagemDe([&] { item->Desbloquear(); }), "-Situação atual não permite Desbloquear o ítem");
    item->MotivoStatus = 5;
    // Blocking with reason 5 stores situation B and today's date as the start of the billing
    // suspension.
    item->Bloquear();
    EXPECT_EQ(MensagemDe([&] { item->Bloquear(); }), "-Situação atual não permite Bloquear o ítem");
    Grava(contrato);
    EXPECT_EQ(Texto("SELECT SITUACAO, DATAINICIOSUSPENSAOCOBRANCA FROM CONTRATOITEM"), "B " + hoje);
    item->MotivoStatus = 0;
    item->Desbloquear();
    // Unblock and finish happen before a single save, yet two log rows appear. A row is written
    // for each change, not for each save.
    item->Finalizar();
    EXPECT_EQ(MensagemDe([&] { item->Finalizar(); }), "-Situação atual não permite finalizar o ítem");
    Grava(contrato);
    // Finishing from A leaves no suspension date.
    EXPECT_EQ(Texto("SELECT SITUACAO, DATAINICIOSUSPENSAOCOBRANCA FROM CONTRATOITEM"), "F ");
    EXPECT_EQ(Texto("SELECT SITUACAO_ANTIGA, SITUACAO_NOVA, FK_MOTIVOCONTRATOSERVICO FROM CONTRATOITEMLOGSTATUS "
                    "ORDER BY PK_CONTRATOITEMLOGSTATUS"),
              "A B 5|B A |A F ");
    // A post that keeps the situation writes none.
    item->SetFieldAsString(TContratoItem::Licenca, QStringLiteral("L-1"));
    Grava(contrato);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOITEMLOGSTATUS"), "3");
}

TEST_F(ContratoModeloTest, ItemChecksAndWhatTheNextItemTakes)
{
    // The contract starts on 10/03/2024, with due day 20 and adjustment period 8.
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"), D("10/03/2024"), 20, 8);
    TContrato contrato;
    contrato.LoadByPk(chave);
    TContratoItem* item = contrato.GetItems();
    item->Edit();
    item->Post();
    // Because the first item was posted just before, the appended item copies its period, due day
    // and due-day type.
    item->Append();
    // The second item takes the periods and due day of the first one posted.
    EXPECT_EQ(item->GetFieldAsInteger(TContratoItem::fk_PeriodoReajuste), 8);
    EXPECT_EQ(item->GetFieldAsInteger(TContratoItem::diaVencimentoFatura), 20);
    EXPECT_EQ(item->GetFieldAsString(TContratoItem::tipoDiaVencimento), "2");
    EXPECT_EQ(item->GetFieldAsString(TContratoItem::descricaoRed), "");
    item->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
    item->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
    // Setting the price table and product fills the short description from the product.
    EXPECT_EQ(item->GetFieldAsString(TContratoItem::descricaoRed), "SUPORTE");
    item->SetFieldDecimal(TContratoItem::quantidade, 2.0);
    // The price comes from the table.
    EXPECT_EQ(item->GetFieldAsCurrency(TContratoItem::precoUnitario), TKxDecimal(1000000, 4));
    item->SetFieldAsDateTime(TContratoItem::dataInicioValidade, QDateTime(D("01/03/2024"), QTime()));
    // The validity start 01/03 is before the contract start 10/03, so the post is refused. The
    // message names the client and the contract.
    EXPECT_TRUE(MensagemDe([&] { item->Post(); })
                    .contains(QStringLiteral("-Data de início de validade do ítem é menor que a data de início do "
                                             "contrato ! cliente 100 contrato %1")
                                  .arg(chave)));
    item->SetFieldAsDateTime(TContratoItem::dataInicioValidade, QDateTime(D("10/03/2024"), QTime()));
    // With the date fixed, a zero quantity is refused next.
    item->SetFieldDecimal(TContratoItem::quantidade, 0.0);
    EXPECT_TRUE(MensagemDe([&] { item->Post(); }).contains(QStringLiteral("-Quantidade deve ser maior que zero !")));
}

TEST_F(ContratoModeloTest, ReferenceDatesAndPriceInForce)
{
    // The contract starts 05/01/2023 with due day 31.
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"), D("05/01/2023"), 31);
    TContrato contrato;
    contrato.LoadByPk(chave);
    TContratoItem* item = contrato.GetItems();
    TContratoItemCobranca* cobranca = item->GetItemCobranca();
    TContratoItemReajuste* reajuste = item->GetItemReajuste();
    // No billing: the start month on the due day; none adjusted: the contract's start.
    EXPECT_EQ(cobranca->UltimaCobranca(), D("31/01/2023"));
    EXPECT_EQ(reajuste->UltimoReajuste(), D("05/01/2023"));
    EXPECT_EQ(reajuste->PrecoVigente(), TKxDecimal(1000000, 4));
    auto cobra = [&](const char* data, int parcela, bool ativo) {
        cobranca->Append();
        cobranca->SetFieldAsDateTime(TContratoItemCobranca::dataCobranca, QDateTime(D(data), QTime()));
        cobranca->SetFieldAsInteger(TContratoItemCobranca::numeroParcela, parcela);
        cobranca->SetFieldAsBoolean(TContratoItemCobranca::ativo, ativo);
        cobranca->Post();
    };
    cobra("15/01/2023", 1, true);
    cobra("15/02/2023", 2, true);
    cobra("15/03/2023", 3, false);
    // Only active charges count, so 15/03 is ignored. The last one is February on due day 31,
    // which falls to 28/02/2023. The next instalment is 3, even though an inactive row numbered 3
    // exists.
    EXPECT_EQ(cobranca->UltimaCobranca(), D("28/02/2023"));
    EXPECT_EQ(cobranca->ProximaParcela(), 3);
    item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, 10);
    // The date is worked out again from the item's current due day: February on day 10.
    EXPECT_EQ(cobranca->UltimaCobranca(), D("10/02/2023"));
    auto reajusta = [&](const char* data, double preco, bool ativo) {
        reajuste->Append();
        reajuste->SetFieldAsDateTime(TContratoItemReajuste::dataReajuste, QDateTime(D(data), QTime()));
        reajuste->SetFieldDecimal(TContratoItemReajuste::precoUnitario, preco);
        reajuste->SetFieldAsBoolean(TContratoItemReajuste::ativo, ativo);
        reajuste->Post();
    };
    reajusta("05/01/2024", 110.0, true);
    reajusta("05/01/2025", 120.0, true);
    // The active adjustment with the latest date gives the price in force.
    EXPECT_EQ(reajuste->PrecoVigente(), TKxDecimal(1200000, 4));
    EXPECT_EQ(reajuste->UltimoReajuste(), D("05/01/2025"));
    Grava(contrato);
    // The next dates are stored with the item.
    EXPECT_EQ(Texto("SELECT DATAPROXIMACOBRANCA, DATAPROXIMOREAJUSTE FROM CONTRATOITEM"), "2023-03-10 2026-01-10");
    for (reajuste->First(); !reajuste->Eof(); reajuste->Next())
        reajuste->SetFieldAsBoolean(TContratoItemReajuste::ativo, false);
    // With every adjustment inactive, the price falls back to the item's own 100.
    EXPECT_EQ(reajuste->PrecoVigente(), TKxDecimal(1000000, 4));
}

} // namespace
} // namespace contratostest

namespace contratostest {
namespace {

TEST_F(ContratoModeloTest, PaymentSplitTotals)
{
    const qint64 chave = NovoContrato(100, QStringLiteral("C-1"));
    TContrato contrato;
    contrato.LoadByPk(chave);
    // Payment split rows of the contract's first item.
    TContratoItemCondPgto* split = contrato.GetItems()->GetCondPgto();
    for (double valor : {30.0, 70.0}) {
        split->Append();
        split->SetFieldDecimal(TContratoItemCondPgto::valor, valor);
        split->Post();
    }
    EXPECT_EQ(split->TotalValor(), TKxDecimal(1000000, 4));
    split->First();
    split->Edit();
    // While a row is edited, the others' total; before an insert, all of them.
    EXPECT_EQ(split->TotalOutros, TKxDecimal(700000, 4));
    split->Post();
    split->Append();
    EXPECT_EQ(split->TotalOutros, TKxDecimal(1000000, 4));
    // Cancel drops the appended empty row, so only the two saved rows reach the database.
    split->Cancel();
    Grava(contrato);
    EXPECT_EQ(Texto("SELECT SUM(VALOR) FROM CONTRATOITEMCONDPGTO"), "100.0000");
}

} // namespace
} // namespace contratostest
