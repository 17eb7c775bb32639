// The contract billing into outgoing notes: how due items are grouped into
// notes, their payment terms and sellers, the extra expenses that ride along,
// that a simulation or a failed run leaves the database as it was, and the
// forecast titles a simulation turns into.
#include "faturamento_fixture.h"

#include "contratomanutencaohandle.h"
#include "contratoresumofaturamento.h"
#include "empresa.h"
#include "estacoesservidor.h"
#include "kxdataset.h"
#include "kxwaitsink.h"
#include "prefcomercial.h"
#include "relatorio.h"
#include "session.h"


namespace contratostest {
namespace {

TEST_F(FaturamentoContratoTest, ContractsOfOneClientAndDayShareANoteUnlessSeparate)
{
    // Both contracts belong to client 100 and fall due on the 10th, so a run dated 15/02 reaches
    // their February due date of 10/02.
    const qint64 c1 = Aprovado(100, QStringLiteral("C-1"));
    const qint64 c2 = Aprovado(100, QStringLiteral("C-2"));
    const TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    // 2 × 100 = 200. The note's due date is the items' due date, not the processing date 15/02.
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("200.0000"));
    EXPECT_EQ(notas[0].vencimento, D("10/02/2024"));
    // The reference lists both contract numbers after one prefix, and the note carries client 100.
    EXPECT_EQ(Texto(QStringLiteral("SELECT REFERENCIA, FK_CLIFOR FROM NOTASAIDA NS JOIN PEDIDONOTA PN ON "
                                   "PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA")),
              QStringLiteral("REF.CONTRATO(S).: C-1,C-2 100"));
    // Each item: a charge of its value on the note, a link to its note item and the next date.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CB.FK_ITEMCOBRANCA, CB.DATACOBRANCA, CB.VALORCOBRADO, CB.NUMEROPARCELA, "
                                   "CB.ATIVO, CB.FK_PEDIDONOTA, CI.DATAPROXIMACOBRANCA FROM CONTRATOITEMCOBRANCA CB "
                                   "JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = CB.FK_ITEMCOBRANCA ORDER BY 1")),
              QStringLiteral("%1 2024-02-10 100.00 1 1 %3 2024-03-10|%2 2024-02-10 100.00 1 1 %3 2024-03-10")
                  .arg(Item(c1))
                  .arg(Item(c2))
                  .arg(notas[0].nota));
    // One link per contract item ties each item to its line on the shared note.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMNOTALINK L JOIN ITEMPEDIDONOTA I ON "
                                   "I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA WHERE I.FK_PEDIDONOTA = %1")
                        .arg(notas[0].nota)),
              QStringLiteral("2"));
    // Run again on the same date: nothing is due any more.
    EXPECT_TRUE(Fatura(D("15/02/2024")).isEmpty());

    // The next month, the second contract asks for a note of its own.
    m_db.Execute({QStringLiteral("UPDATE CONTRATO SET GERARNOTASEPARADA = '1' WHERE PK_CONTRATO = %1").arg(c2)});
    // February's run moved both next dates to 10/03, so both are due again. The flag on c2 splits
    // the group, and the assertions expect the notes in contract order.
    const TNotasGeradas separadas = Fatura(D("15/03/2024"));
    ASSERT_EQ(separadas.size(), 2);
    EXPECT_EQ(separadas[0].contrato, c1);
    EXPECT_EQ(separadas[1].contrato, c2);
}

TEST_F(FaturamentoContratoTest, HeadOfficeBillsItsBranchOnItsNote)
{
    // Client 101 becomes a branch of 100. Only the contract flagged COBRANCAPELAMATRIZ is billed
    // to the head office.
    m_db.Execute({"UPDATE ALLCLIFOR SET FK_MATRIZ = 100 WHERE PK_CLIFOR = 101"});
    const qint64 filial = Aprovado(101, QStringLiteral("F-1"));
    m_db.Execute({QStringLiteral("UPDATE CONTRATO SET COBRANCAPELAMATRIZ = '1' WHERE PK_CONTRATO = %1").arg(filial)});
    Aprovado(100, QStringLiteral("M-1"));
    // The branch's contract and the head office's own contract end up on a single note for client
    // 100.
    const TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    EXPECT_EQ(notas[0].fk_clifor, 100);
    EXPECT_EQ(notas[0].nome, QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT PN.FK_CLIFOR, NS.REFERENCIA FROM PEDIDONOTA PN JOIN NOTASAIDA NS ON "
                                   "NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA")),
              QStringLiteral("100 REF.CONTRATO(S).: F-1,M-1"));
}

TEST_F(FaturamentoContratoTest, ItemNotDueIsUntouchedAndPriceZeroOnlyMovesTheDate)
{
    const qint64 cedo = Aprovado(100, QStringLiteral("C-1"));
    const qint64 gratis = Aprovado(101, QStringLiteral("C-2"));
    // The item of cedo now falls due on the 20th, so on 15/02 its February date is not reached.
    // The item of gratis costs 0.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET DIAVENCIMENTOFATURA = 20 WHERE FK_CONTRATO = %1").arg(cedo),
                  QStringLiteral("UPDATE CONTRATOITEM SET PRECOUNITARIO = 0 WHERE FK_CONTRATO = %1").arg(gratis)});
    // Snapshot of the next date, to show that an item not yet due is left untouched.
    const QString antes = Texto(QStringLiteral("SELECT DATAPROXIMACOBRANCA FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(cedo));
    const TNotasGeradas notas = Fatura(D("15/02/2024"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM CONTRATOITEMCOBRANCA WHERE FK_ITEMCOBRANCA = %1").arg(Item(cedo))),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATAPROXIMACOBRANCA FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(cedo)), antes);
    // The free item still gets a charge dated 10/02 of 0.00, and its next date moves on one month
    // to 10/03.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATACOBRANCA, VALORCOBRADO FROM CONTRATOITEMCOBRANCA WHERE FK_ITEMCOBRANCA = %1")
                        .arg(Item(gratis))),
              QStringLiteral("2024-02-10 0.00"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT DATAPROXIMACOBRANCA FROM CONTRATOITEM WHERE FK_CONTRATO = %1").arg(gratis)),
              QStringLiteral("2024-03-10"));
    ASSERT_EQ(notas.size(), 1);
    // A zero-value note is still reported.
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("0.0000"));
}

TEST_F(FaturamentoContratoTest, OneNotePerContractChecksEachItem)
{
    const qint64 chave = Aprovado(100, QStringLiteral("C-1"));
    // Turns on one note per contract for this contract only.
    m_db.Execute({QStringLiteral("UPDATE CONTRATO SET GERANOTACONTRATO = 1 WHERE PK_CONTRATO = %1").arg(chave)});
    {
        TContrato contrato;
        contrato.LoadByPk(chave);
        TContratoItem* item = contrato.GetItems();
        // Adds two items of 50, the first due on the 10th and the second on the 25th. With the
        // original item, the contract has three items.
        for (int i = 0; i < 2; ++i) {
            item->Append();
            item->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
            item->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
            item->SetFieldDecimal(TContratoItem::quantidade, 1.0);
            item->SetFieldDecimal(TContratoItem::precoUnitario, 50.0);
            item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, i == 0 ? 10 : 25);
            item->SetFieldAsString(TContratoItem::tipoDiaVencimento, QStringLiteral("2"));
            item->Post();
        }
        Grava(contrato);
    }
    // The second item is finished, the third is due only on the 25th.
    const QString itens = Texto(QStringLiteral("SELECT LIST(PK_CONTRATOITEM) FROM (SELECT PK_CONTRATOITEM FROM "
                                               "CONTRATOITEM WHERE FK_CONTRATO = %1 ORDER BY 1)")
                                    .arg(chave));
    // LIST over the ordered subquery gives "a,b,c" in ascending key order, so chaves[1] is the
    // first added item, which is then marked finished ('F').
    const QStringList chaves = itens.split(QLatin1Char(','));
    ASSERT_EQ(chaves.size(), 3);
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET SITUACAO = 'F' WHERE PK_CONTRATOITEM = %1").arg(chaves[1])});
    const TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    // Only the original item of 100 is billed: the finished one is skipped, and the 25th has not
    // yet come by 15/02 for the last one.
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("100.0000"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_ITEMCOBRANCA FROM CONTRATOITEMCOBRANCA")), chaves[0]);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM ITEMPEDIDONOTA")), QStringLiteral("1"));
}

TEST_F(FaturamentoContratoTest, PaymentTermOfTheNote)
{
    // Monthly: the custom term with one instalment on the billing date at 100 %.
    const qint64 mensal = Aprovado(100, QStringLiteral("C-1"));
    // The single instalment is dated 10/02, the item's due date, and not the processing date
    // 15/02.
    TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT PN.FK_CONDPAGTO, P.DATAPAGTO, P.PERCENTUAL FROM PEDIDONOTA PN JOIN "
                                   "PEDIDONOTACONDPAGTO P ON P.FK_PEDIDONOTA = PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA = %1")
                        .arg(notas[0].nota)),
              QStringLiteral("905 2024-02-10 100.0000"));

    // Period 10 with its own non-cash term keeps it, with no instalments.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET FK_PERIODOCOBRANCA = 10, FK_CONDPAGTO = 930 WHERE FK_CONTRATO = %1")
                      .arg(mensal)});
    // The previous run set the next date to 10/03, so the item is due again on 15/03.
    notas = Fatura(D("15/03/2024"));
    ASSERT_EQ(notas.size(), 1);
    // "930 0" means the note keeps the item's term 930 and has no instalment rows.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONDPAGTO, (SELECT COUNT(*) FROM PEDIDONOTACONDPAGTO WHERE FK_PEDIDONOTA = %1) "
                                   "FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1")
                        .arg(notas[0].nota)),
              QStringLiteral("930 0"));

    // Period 10 with the cash term: its split rows become the instalments.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET FK_CONDPAGTO = 901 WHERE FK_CONTRATO = %1").arg(mensal),
                  QStringLiteral("INSERT INTO CONTRATOITEMCONDPGTO (PK_CONTRATOITEMCONDPGTO, FK_CONTRATOITEM, PERCENTUAL, "
                                 "DATAPAGTO) VALUES (1, %1, 40, '2024-04-10')")
                      .arg(Item(mensal)),
                  QStringLiteral("INSERT INTO CONTRATOITEMCONDPGTO (PK_CONTRATOITEMCONDPGTO, FK_CONTRATOITEM, PERCENTUAL, "
                                 "DATAPAGTO) VALUES (2, %1, 60, '2024-05-10')")
                      .arg(Item(mensal))});
    // The split rows of 40 % and 60 % add up to 100 %. The note carries term 905 with one
    // instalment per row, ordered by date, even though the item's own term is 901.
    notas = Fatura(D("15/04/2024"));
    ASSERT_EQ(notas.size(), 1);
    EXPECT_EQ(Texto(QStringLiteral("SELECT PN.FK_CONDPAGTO, P.DATAPAGTO, P.PERCENTUAL FROM PEDIDONOTA PN JOIN "
                                   "PEDIDONOTACONDPAGTO P ON P.FK_PEDIDONOTA = PN.PK_PEDIDONOTA WHERE PN.PK_PEDIDONOTA = %1 "
                                   "ORDER BY P.DATAPAGTO")
                        .arg(notas[0].nota)),
              QStringLiteral("905 2024-04-10 40.0000|905 2024-05-10 60.0000"));
}

TEST_F(FaturamentoContratoTest, ItemSellersByScopeAndPeriod)
{
    const qint64 chave = Aprovado(100, QStringLiteral("C-1"));
    const qint64 item = Item(chave);
    // Seller 200 on every instalment ("0"); 201 only on instalment 2 ("2").
    m_db.Execute({
        QStringLiteral("INSERT INTO CONTRATOITEMVENDEDOR (PK_CONTRATOITEMVENDEDOR, FK_CONTRATOITEM, FK_VENDEDOR, "
                       "ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO, VALORITEM) VALUES (1, %1, 200, '0', 5, 100, '1')")
            .arg(item),
        QStringLiteral("INSERT INTO CONTRATOITEMVENDEDOR (PK_CONTRATOITEMVENDEDOR, FK_CONTRATOITEM, FK_VENDEDOR, "
                       "ESCOPOCOMISSAO, PERCCOMISSAO, PERCBASECOMISSAO) VALUES (2, %1, 201, '2', 3, 100)")
            .arg(item),
        "INSERT INTO CONTRATOITEMVENDEDORPARC (PK_CONTRATOITEMVENDEDORPARC, FK_CONTRATOITEMVENDEDOR, PARCELA) VALUES (1, 2, 2)",
    });
    // One row per seller on the note's items, ordered by seller, with the instalments of that
    // seller row listed together.
    const QString sql = QStringLiteral(
        "SELECT V.FK_VENDEDOR, V.ESCOPOCOMISSAO, V.PERCCOMISSAO, (SELECT LIST(PARCELA) FROM ITEMPEDIDONOTAVENDEDORPARC P "
        "WHERE P.FK_ITEMPEDIDONOTAVENDEDOR = V.PK_PEDIDONOTAVENDEDOR) FROM ITEMPEDIDONOTAVENDEDOR V JOIN ITEMPEDIDONOTA I "
        "ON I.PK_ITEMPEDIDONOTA = V.FK_ITEMPEDIDONOTA WHERE I.FK_PEDIDONOTA = %1 ORDER BY 1");
    // Instalment 1: only the seller of every instalment, scope "2", one row.
    TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    // "200 2 5.0000 1" reads as seller 200, scope stored as "2", 5 % commission and instalment 1.
    EXPECT_EQ(Texto(sql.arg(notas[0].nota)), QStringLiteral("200 2 5.0000 1"));
    // Instalment 2: both.
    notas = Fatura(D("15/03/2024"));
    ASSERT_EQ(notas.size(), 1);
    // On instalment 2, seller 201 joins in, and both rows carry scope "2" and instalment 1.
    EXPECT_EQ(Texto(sql.arg(notas[0].nota)), QStringLiteral("200 2 5.0000 1|201 2 3.0000 1"));
    // Period 10 or above, billed before: scope "2" is skipped, others keep their scope.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET FK_PERIODOCOBRANCA = 10 WHERE PK_CONTRATOITEM = %1").arg(item)});
    notas = Fatura(D("15/04/2024"));
    ASSERT_EQ(notas.size(), 1);
    // Seller 201 is absent. Seller 200 keeps scope "0", and its instalment list is empty, which is
    // why the string ends with a space.
    EXPECT_EQ(Texto(sql.arg(notas[0].nota)), QStringLiteral("200 0 5.0000 "));
}

TEST_F(FaturamentoContratoTest, PerNoteCommissionAddsEachSellerOnce)
{
    // Per-note commission is switched on before the contract is made.
    Comissao(true);
    const qint64 chave = Aprovado(100, QStringLiteral("C-1"));
    {
        TContrato contrato;
        contrato.LoadByPk(chave);
        TContratoItem* item = contrato.GetItems();
        item->Append();
        item->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
        item->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
        // The second item is 2 × 100 = 200, so the note totals 300 with the original item.
        item->SetFieldDecimal(TContratoItem::quantidade, 2.0);
        item->SetFieldDecimal(TContratoItem::precoUnitario, 100.0);
        item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, 10);
        item->SetFieldAsString(TContratoItem::tipoDiaVencimento, QStringLiteral("2"));
        item->Post();
        Grava(contrato);
    }
    // 200 on every instalment; 201 from instalment 2 on ("1"), so not yet.
    m_db.Execute({
        QStringLiteral("INSERT INTO CONTRATOVENDEDOR (PK_CONTRATOVENDEDOR, FK_CONTRATO, FK_VENDEDOR, ESCOPOCOMISSAO, "
                       "PERCCOMISSAO, PERCBASECOMISSAO) VALUES (1, %1, 200, '0', 5, 100)")
            .arg(chave),
        QStringLiteral("INSERT INTO CONTRATOVENDEDOR (PK_CONTRATOVENDEDOR, FK_CONTRATO, FK_VENDEDOR, ESCOPOCOMISSAO, "
                       "PERCCOMISSAO, PERCBASECOMISSAO) VALUES (2, %1, 201, '1', 2, 100)")
            .arg(chave),
        "INSERT INTO CONTRATOVENDEDORPARC (PK_CONTRATOVENDEDORPARC, FK_CONTRATOVENDEDOR, PARCELA) VALUES (1, 2, 2)",
    });
    // Sellers are read at the note level here, not per item.
    const QString sql = QStringLiteral("SELECT FK_VENDEDOR, ESCOPOCOMISSAO, PERCCOMISSAO FROM PEDIDONOTAVENDEDOR "
                                       "WHERE FK_PEDIDONOTA = %1 ORDER BY 1");
    TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("300.0000"));
    // Only one row for seller 200, although the note has two items.
    EXPECT_EQ(Texto(sql.arg(notas[0].nota)), QStringLiteral("200 0 5.0000"));
    notas = Fatura(D("15/03/2024"));
    ASSERT_EQ(notas.size(), 1);
    // From instalment 2 on, seller 201 is added, and both rows are stored with scope "0".
    EXPECT_EQ(Texto(sql.arg(notas[0].nota)), QStringLiteral("200 0 5.0000|201 0 2.0000"));
}

TEST_F(FaturamentoContratoTest, ExtraExpensesUpToTheBillingDateRideAlong)
{
    Aprovado(100, QStringLiteral("C-1"));
    // Both expenses fall before the processing date 15/02. The first is dated 05/02, before the
    // due date 10/02, and the second is dated 12/02, after it.
    m_db.Execute({
        "INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, DATADESPESA, "
        "COBRADO, VALOR, DESCRICAORED) VALUES (1, 1, 100, 'D1', '2024-02-05', '0', 35.5, 'VIAGEM A SANTOS')",
        "INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, DATADESPESA, "
        "COBRADO, VALOR, DESCRICAORED) VALUES (2, 1, 100, 'D1', '2024-02-12', '0', 20, 'VIAGEM TARDIA')",
    });
    const TNotasGeradas notas = Fatura(D("15/02/2024"));
    ASSERT_EQ(notas.size(), 1);
    // 100 + 35.50 = 135.5000.
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("135.5000"));
    // The expense becomes a note line of quantity 1, with its value as the unit price, CONSUMO set
    // to 1, and the expense's own short text as the description.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QUANTIDADE, CAST(VLRUNITARIO AS NUMERIC(15, 4)), CONSUMO, DESCRICAO FROM ITEMPEDIDONOTA "
                                   "WHERE FK_PEDIDONOTA = %1 AND FK_PRODUTO = 'D1'")
                        .arg(notas[0].nota)),
              QStringLiteral("D1 1.0000 35.5000 1 VIAGEM A SANTOS"));
    // Only the 05/02 expense is marked billed. The 12/02 one stays unbilled.
    EXPECT_EQ(Texto(QStringLiteral("SELECT PK_DESPESASEXTRASCLIENTE, COBRADO FROM DESPESASEXTRASCLIENTE ORDER BY 1")),
              QStringLiteral("1 1|2 0"));
}

TEST_F(FaturamentoContratoTest, SimulationListsTheNotesAndChangesNothing)
{
    Aprovado(100, QStringLiteral("C-1"));
    Aprovado(100, QStringLiteral("C-2"));
    Aprovado(101, QStringLiteral("C-3"));
    // An expense of 10 for client 101 puts an expense into the simulated notes as well.
    m_db.Execute({"INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, "
                  "DATADESPESA, COBRADO, VALOR) VALUES (1, 1, 101, 'D1', '2024-02-05', '0', 10)"});
    const QString antes = Estado();
    // A simulation run: Estado must come back unchanged.
    const TNotasGeradas notas = Fatura(D("15/02/2024"), true);
    EXPECT_EQ(Estado(), antes);
    ASSERT_EQ(notas.size(), 2);
    // Notes are expected in client-name order, so CLIENTE DOIS comes first. Its total is 100 + 10
    // = 110, and its key is 0 because no note row is written.
    EXPECT_EQ(notas[0].nome, QStringLiteral("CLIENTE DOIS"));
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("110.0000"));
    EXPECT_EQ(notas[0].nota, 0);
    EXPECT_EQ(notas[1].nome, QStringLiteral("CLIENTE UM"));
    // The two contracts of client 100 share one note: 2 × 100.
    EXPECT_EQ(notas[1].valor.ToString(), QStringLiteral("200.0000"));
}

TEST_F(FaturamentoContratoTest, FailureAtTheThirdContractRollsBackTheWholeRun)
{
    m_db.Execute({"INSERT INTO DESPESASEXTRASCLIENTE (PK_DESPESASEXTRASCLIENTE, FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, "
                  "DATADESPESA, COBRADO, VALOR) VALUES (1, 1, 101, 'D1', '2024-02-05', '0', 10)"});
    Aprovado(101, QStringLiteral("C-1"));
    Aprovado(102, QStringLiteral("C-2"));
    const qint64 terceiro = Aprovado(100, QStringLiteral("C-3"));
    // The third client (by name) has no delivery address: its note is refused.
    Q_UNUSED(terceiro);
    // Without its address, client 100 (CLIENTE UM) comes after CLIENTE DOIS and CLIENTE TRES by
    // name, so two notes are built before the refusal. Estado then shows that those notes are
    // undone too.
    m_db.Execute({"DELETE FROM ALLENDCLIFOR WHERE FK_CLIFOR = 100"});
    const QString antes = Estado();
    // The expected message is compared exactly, including its leading hyphen.
    EXPECT_EQ(MensagemDe([&] { Fatura(D("15/02/2024")); }), QStringLiteral("-Endereço de Entrega não definido!"));
    EXPECT_EQ(Estado(), antes);
}

TEST_F(FaturamentoContratoTest, OnlyTheChosenContractsAreBilled)
{
    QVector<qint64> escolhidos;
    // i = 0, 2 and 4 give client 100 (100 + i % 2) and are chosen. The odd ones belong to client
    // 101 and are left out.
    for (int i = 0; i < 5; ++i) {
        const qint64 chave = Aprovado(100 + i % 2, QStringLiteral("C-%1").arg(i));
        if (i % 2 == 0)
            escolhidos << chave;
    }
    // Keys that are no contract at all travel too, and are simply not met.
    for (qint64 k = 100000; k < 102000; ++k)
        escolhidos << k;
    // The list passed in holds 2003 keys: 3 contracts and 2000 keys with no contract.
    const TNotasGeradas notas = Fatura(D("15/02/2024"), false, escolhidos);
    ASSERT_EQ(notas.size(), 1);
    // The three chosen contracts of client 100 share one note: 3 × 100.
    EXPECT_EQ(notas[0].valor.ToString(), QStringLiteral("300.0000"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT REFERENCIA FROM NOTASAIDA")), QStringLiteral("REF.CONTRATO(S).: C-0,C-2,C-4"));
}

// Static calculation, so no fixture is needed. In these cases, due days 29 to 31 land on the last
// day of the forecast month (29 in March gives 31/03, 31 in February 2100 gives 28/02/2100) while
// day 10 keeps its day. The day of the second date plays no part: 30/04 and 01/02 both serve only
// for their month and year.
TEST(FaturamentoContratoPrevisao, ForecastDayFollowsTheMonthOfTheForecast)
{
    const struct {
        const char* Vencimento;
        const char* Mes;
        const char* Previsao;
    } casos[] = {
        {"10/01/2024", "30/04/2024", "10/04/2024"},
        {"28/01/2024", "28/02/2023", "28/02/2023"},
        {"31/01/2024", "30/04/2024", "30/04/2024"},  // 31 in a month of 30
        {"29/01/2024", "31/03/2024", "31/03/2024"},  // 29 in a month of 31
        {"29/01/2024", "29/02/2024", "29/02/2024"},  // leap year
        {"30/01/2024", "28/02/2023", "28/02/2023"},
        {"31/01/2024", "01/02/2100", "28/02/2100"},  // a century not divisible by 400
    };
    // The streamed text names the failing case.
    for (const auto& caso : casos)
        EXPECT_EQ(TContratoManutencaoGerarNotaFiscalHandle::VencimentoPrevisao(D(caso.Vencimento), D(caso.Mes)),
                  D(caso.Previsao))
            << caso.Vencimento << " -> " << caso.Mes;
}

TEST_F(FaturamentoContratoTest, ForecastTitlesReplaceTheCompanysMonth)
{
    // Makes account 77 the appropriation that forecast titles are split to.
    m_db.Execute({"INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (77, 'RECEITA CONTRATOS')",
                  "UPDATE FINPREFERENCIA SET FK_APROPFINAN_CREC = 77"});
    const qint64 c1 = Aprovado(100, QStringLiteral("C-1"));
    Aprovado(101, QStringLiteral("C-2"));
    // c1 falls due on the 31st, which April does not have.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET DIAVENCIMENTOFATURA = 31 WHERE FK_CONTRATO = %1").arg(c1)});
    // Each call simulates a run on 29/02/2024 and then writes the April forecast, returning how
    // many titles it made.
    const auto previsao = [&] {
        TContratoManutencaoGerarNotaFiscalHandle handle;
        handle.Empresa = 1;
        handle.Simulacao = true;
        handle.SetDataProcessamento(D("29/02/2024"));
        handle.Executa(TFiltroFaturamento{}, true);
        return handle.GeraTitulosPrevisao(D("30/04/2024"));
    };
    const QString titulos = QStringLiteral(
        "SELECT T.NUMDOCTO, T.FK_CLIFOR, T.FK_EMPRESAS, T.FK_TIPODOC, T.FK_ORIGEMDOC, T.FK_ORIGEMDOCID, T.DESCRICAO, "
        "T.DTVENCIMENTO, T.VALORPARCELA, R.FK_APROPFINAN, R.VALORRATEIO FROM FINCREC T "
        "JOIN FINCRECAPROPRATEIO R ON R.FK_CREC = T.PK_CREC WHERE T.FK_EMPRESAS = 1 ORDER BY T.FK_CLIFOR");
    EXPECT_EQ(previsao(), 2);
    // Each title has the number "<contract>/01", company 1, type and origin 200, the contract key
    // as origin id, and value 100 split fully to 77. c1's due day 31 becomes 30/04, and c2 keeps
    // 10/04. The second key is taken as c1 + 1, so the expectation relies on consecutive contract
    // keys.
    const QString esperado = QStringLiteral(
        "%1/01 100 1 200 200 %1 PREVISAO DE CONTRATOS 2024-04-30 100.0000 77 100.0000|"
        "%2/01 101 1 200 200 %2 PREVISAO DE CONTRATOS 2024-04-10 100.0000 77 100.0000")
                                 .arg(c1)
                                 .arg(c1 + 1);
    EXPECT_EQ(Texto(titulos), esperado) << Texto(titulos).toStdString();
    // Another company's forecast of the month stays; the company's own is replaced.
    m_db.Execute({QStringLiteral("UPDATE FINCREC SET FK_EMPRESAS = 2 WHERE NUMDOCTO = '%1/01'").arg(c1)});
    // The moved title now belongs to company 2 and stays. Company 1's two titles are written
    // again, so there are 3 appropriation rows: 2 new plus the one kept.
    EXPECT_EQ(previsao(), 2);
    EXPECT_EQ(Texto(titulos), esperado) << Texto(titulos).toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FINCREC WHERE FK_EMPRESAS = 2")), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FINCRECAPROPRATEIO")), QStringLiteral("3"));
    // A real run of April takes the company's forecast of April away.
    Fatura(D("15/04/2024"));
    // After the real April run, only company 2's forecast is left.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EMPRESAS, COUNT(*) FROM FINCREC WHERE FK_TIPODOC = 200 GROUP BY 1")),
              QStringLiteral("2 1"));
}

// Two workstations bill the same contract through the server: the second,
// whose run began before the first committed, bills nothing again.
TEST(FaturamentoContratoServidor, TwoWorkstationsBillTheSameContractOnce)
{
    // Skips, giving the reason, when the workstation server cannot be used.
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("faturamento"));
    // The whole setup is inserted here, including contract 1 with status 8 and one item of 100 due
    // on the 10th, because this test does not use the fixture.
    estacoes.Executa({
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
        "MATCHING (PK_UNIDADEFISICA)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, FK_UNIDADEESTOQUE, "
        "FK_UNIDADEVENDA) VALUES ('S1', 'SUPORTE MENSAL', 'SUPORTE', 'S', '1', 'UN', 'UN')",
        "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) VALUES ('IGPM', 'IGP-M', '1', "
        "'0') MATCHING (PK_INDICE)",
        "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'R$', 'VAREJO') "
        "MATCHING (PK_TABPRECO)",
        "UPDATE OR INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (1, 'SUPORTE') MATCHING (PK_CONTRATOTIPO)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('5.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('6.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, SERVICO) VALUES ('7.933', 'SERVICO', '1') MATCHING (PK_CFOP)",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, MACROATIVA, SAIDA, FK_CFOPFORA, FK_CFOPEXT, FK_CFOPEST) "
        "VALUES ('MS', 'SERVICO', '1', '1', '6.933', '7.933', '5.933')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, SERVICO, AUTOFISCALPADRAO) "
        "VALUES (901, 'SERVICO', '1', '1', '1')",
        "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (901, 901, 'MS', 'MS')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (901, 'A VISTA')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FK_CONDPAGTOESPEC) VALUES (905, 'CUSTOMIZADA', 5)",
        "UPDATE OR INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE, MODELODOCTO) VALUES ('S', 'SERVICO', 'S', "
        "'99') MATCHING (PK_SERIENOTA)",
        "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, FK_MACRO, "
        "FK_MACROPESFISICA, FK_OPERFISICA, ATIVO, DESDOBRAMENTOIPI, FK_SERIENOTA) VALUES (901, 901, 901, 'MS', 'MS', 1, 1, "
        "'1', 'S')",
        "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, TIPOLINK) "
        "VALUES (901, 901, 1, 1)",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO, TIPOPESSOA) VALUES (100, 'CLIENTE UM', '1', 'A', 'J')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
        "VALUES (1001, 100, 1, '1', '1', '1', 'RUA UM', 'SP')",
        "INSERT INTO CONTRATO (PK_CONTRATO, FK_CLIFOR, FK_EMPRESA, FK_INDICE, FK_CONTRATOSTATUS, FK_CONTRATOTIPO, "
        "COBRANCAPELAMATRIZ, AGRUPARGRUPOPROD, GERARNOTASEPARADA, NUMEROCONTRATO, DATAINICIOVALIDADE) "
        "VALUES (1, 100, 1, 'IGPM', 8, 1, '0', '0', '0', 'C-1', '2024-01-01')",
        "INSERT INTO CONTRATOITEM (PK_CONTRATOITEM, FK_CONTRATO, FK_PRODUTO, DESCRICAO, QUANTIDADE, PRECOUNITARIO, "
        "DATAINICIOVALIDADE, FK_PERIODOCOBRANCA, FK_PERIODOREAJUSTE, DIAVENCIMENTOFATURA, TIPODIAVENCIMENTO, SITUACAO, "
        "FK_TABPRECO, ADICIONAL, COMODATO) VALUES (1, 1, 'S1', 'SUPORTE', 1, 100, '2024-01-01', 5, 11, 10, '2', 'A', 1, "
        "'0', '0')",
    });
    InstalaCalculoImpostos();
    InstalaFaturamento();
    // Switches the default connection to the given workstation and reloads the commercial
    // preferences on it before billing, then returns the number of notes the run produced.
    const auto executa = [&](TKxConnection* conexao) {
        TKxConnection::SetDefault(conexao);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TContratoManutencaoGerarNotaFiscalHandle handle;
        handle.Empresa = 1;
        handle.SetDataProcessamento(D("15/02/2024"));
        handle.Executa(TFiltroFaturamento{}, true);
        return handle.NotasGeradas().size();
    };
    // The second workstation's run has read the due contract when the first
    // one bills it and commits.
    bool primeira = false;
    qsizetype notasPrimeira = 0;
    // primeira makes the first call run the first workstation's complete billing from inside the
    // second workstation's run. It then hands the default connection back to the second
    // workstation so that run continues on its own connection. Later calls return at once.
    TKxWaitSink anterior = KxSetWaitSink({[&](const QString&, int) {
                                               if (primeira)
                                                   return;
                                               primeira = true;
                                               notasPrimeira = executa(estacoes.Primeira());
                                               TKxConnection::SetDefault(estacoes.Segunda());
                                           },
                                           {}, {}});
    const qsizetype notasSegunda = executa(estacoes.Segunda());
    // Restores the previous wait sink and the main connection, so later tests are not affected.
    KxSetWaitSink(anterior);
    TKxConnection::SetDefault(estacoes.Principal());
    EXPECT_EQ(notasPrimeira, 1);
    // The second run bills nothing, and the database holds a single note and a single charge dated
    // 10/02.
    EXPECT_EQ(notasSegunda, 0);
    EXPECT_EQ(estacoes.Coluna(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")), QStringLiteral("1"));
    EXPECT_EQ(estacoes.Coluna(QStringLiteral("SELECT COUNT(*) || '/' || MAX(DATACOBRANCA) FROM CONTRATOITEMCOBRANCA")),
              QStringLiteral("1/2024-02-10"));
}

TEST(FaturamentoContratoResumo, PdfNameWithoutSlashesAndAccents)
{
    // The client text is trimmed, accents are stripped, slashes and backslashes are removed, the
    // result is upper-cased, and it is prefixed with the client code and " - ".
    EXPECT_EQ(TContratoResumoFaturamento::NomeArquivo(QStringLiteral("/tmp/resumos"),
                                                      TContratoResumoFaturamento::TextoCliente(
                                                          12, QStringLiteral(" José/Conceição\\Ltda "))),
              QStringLiteral("/tmp/resumos/12 - JOSECONCEICAOLTDA.pdf"));
    EXPECT_EQ(TContratoResumoFaturamento::Periodo(D("01/03/2024"), D("31/03/2024")),
              QStringLiteral("Período: 01/03/2024 à 31/03/2024"));
}

TEST_F(FaturamentoContratoTest, SummaryShowsARepeatedItemOnlyBySeriesAndLicence)
{
    const qint64 chave = Aprovado(100, QStringLiteral("C-1"));
    // Gives the contract's item a licence, so both billed rows carry LIC-9.
    m_db.Execute({QStringLiteral("UPDATE CONTRATOITEM SET LICENCA = 'LIC-9' WHERE FK_CONTRATO = %1").arg(chave)});
    Fatura(D("15/02/2024"));
    Fatura(D("15/03/2024"));
    // Two runs give two notes of the same item, and both notes get the same exit date.
    m_db.Execute({"UPDATE NOTASAIDA SET DATASAIDA = '2024-03-01'"});
    const QDate hoje = GetDefaultConnection()->DATE();
    std::unique_ptr<TKxDataSet> dados =
        TContratoManutencaoHandle::GetResumoFaturamento(100, false, hoje.addDays(-1), hoje.addDays(1), {}, {});
    ASSERT_EQ(dados->RecordCount(), 2);
    std::unique_ptr<TRelatorio> relatorio = TContratoResumoFaturamento::CriaRelatorio(
        dados.get(), TContratoResumoFaturamento::Periodo(hoje, hoje),
        TContratoResumoFaturamento::TextoCliente(100, QStringLiteral("CLIENTE UM")));
    const TRelatorioDocumento documento = relatorio->Gera();
    ASSERT_EQ(documento.FolhaCount(), 1);
    QStringList descricoes, licencas, totais;
    QString cliente;
    for (const TRelatorioItem& item : documento.Folhas[0].Itens) {
        const QString cor = item.Cor == QColor(Qt::white) ? QStringLiteral("branco") : QStringLiteral("preto");
        if (item.Nome == QLatin1String("txtVlrItem"))
            descricoes << item.Texto + QLatin1Char(' ') + cor;
        else if (item.Nome == QLatin1String("txtLicenca"))
            licencas << item.Texto + QLatin1Char(' ') + cor;
        else if (item.Nome.startsWith(QLatin1String("sum")))
            totais << item.Nome + QLatin1Char('=') + item.Texto;
        else if (item.Nome == QLatin1String("Cliente"))
            cliente = item.Texto;
    }
    // The same value of 100,00 appears twice, black on the first row and white on the repeated
    // one, while the licence stays black on both.
    EXPECT_EQ(descricoes, QStringList({QStringLiteral("100,00 preto"), QStringLiteral("100,00 branco")}));
    EXPECT_EQ(licencas, QStringList({QStringLiteral("LIC-9 preto"), QStringLiteral("LIC-9 preto")}));
    // Totals count both rows, 2 × 100,00 and quantity 2,00, written with comma decimals.
    EXPECT_TRUE(totais.contains(QStringLiteral("sumTotal GeralVlrItem=200,00"))) << totais.join(u';').toStdString();
    EXPECT_TRUE(totais.contains(QStringLiteral("sumTotalQtde=2,00"))) << totais.join(u';').toStdString();
    EXPECT_EQ(cliente, QStringLiteral("Cliente: 100 - CLIENTE UM"));
}

} // namespace
} // namespace contratostest
