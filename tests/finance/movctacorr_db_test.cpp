// The movement entity: its checks, reconciliation and its cancelling,
// reversal by origin, and what each leaves in the balances when it refuses.
#include "finmovctacorr.h"
#include "fintransacta.h"
#include "razao_fixture.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"

#include <gtest/gtest.h>

namespace {

using namespace razaotest;

// Every date in these tests falls in March 2025, so Dia(1) to Dia(31) is the same range that
// ExpectBalancesMatchRebuild scans day by day.
QDate Dia(int dia)
{
    return QDate(2025, 3, dia);
}

QString Valor(TKxConnection* c, const QString& sql, const QVariantMap& params = {})
{
    const auto linhas = kxsql::Select(c, sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<none>") : linhas[0][0].toString().trimmed();
}

// Lists every movement as "key=situation" in key order, joined by spaces. For example, three rows
// give "1=1 2=4 3=3", and an empty table gives "".
QString Situacoes(TKxConnection* c)
{
    QStringList partes;
    for (const auto& linha :
         kxsql::Select(c, "SELECT PK_MOVCTACORR, FK_SITUACAO FROM FINMOVCTACORR ORDER BY PK_MOVCTACORR"))
        partes << linha[0].toString() + "=" + linha[1].toString();
    return partes.join(' ');
}

// Lists every occurrence as "movement/situation/description" in the order of its own key, joined
// by " | ". Tests compare this with "" or with an earlier snapshot to show that a refused call
// wrote no occurrence.
QString Ocorrencias(TKxConnection* c)
{
    QStringList partes;
    for (const auto& linha : kxsql::Select(c, "SELECT FK_MOVCTACORR, FK_SITUACAO, DESCRICAO FROM FINMOVCTAOCORRENCIA "
                                              "ORDER BY PK_MOVCTAOCORRENCIA"))
        partes << linha[0].toString() + "/" + linha[1].toString() + "/" + linha[2].toString();
    return partes.join(" | ");
}

// gtest builds a new fixture for each TEST_F, so each test works through its own m_db object.
class MovCtaCorrDb : public ::testing::Test {
protected:
    TKxConnection* C() { return m_db.Connection(); }

    // An entity on one saved movement, loaded as a screen would hold it.
    TEntidadeCustom::Ptr<TfinMovCtaCorr> Carrega(qint64 chave)
    {
        auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed Load is reported, and the entity is still returned.
        EXPECT_TRUE(mov->Load(chave));
        return mov;
    }

    void ExpectBalancesMatchRebuild()
    {
        // Accounts 1 and 2, both the unreconciled and the reconciled kind, every day of March: the
        // stored balance is checked against the signed sum of counted movements. Each mismatch is
        // printed on its own line.
        const QStringList d = Diferencas(C(), {1, 2}, Dia(1), Dia(31));
        EXPECT_TRUE(d.isEmpty()) << d.join('\n').toStdString();
    }

    TKxTestDatabase m_db;
};

// One validation case: the field that is spoiled, the value put into it, and the expected message.
struct CasoValidacao {
    const char* nome;
    const char* campo;
    QVariant valor;
    const char* erro;  // first error line, or the raised text
};

TEST_F(MovCtaCorrDb, ChecksListEachFailureWithItsField)
{
    // "reconciled without date" sets situation 2 but leaves DTCONCILIACAO empty. The error is
    // expected on FK_SITUACAO, not on the date field.
    const CasoValidacao casos[] = {
        {"no account", "FK_CONTACORRENTE", 0, "Obrigatório informar o Campo \"Conta Corrente\" ! [FK_ContaCorrente,FK_ContaCorrente,Error]"},
        {"no document type", "FK_TIPODOC", QVariant(), "Obrigatório informar o Campo \"Tipo Docto.\" ! [FK_TipoDoc,FK_TipoDoc,Error]"},
        {"no situation", "FK_SITUACAO", 0, "O Campo \"Situação\" não foi gravado pelo Sistema! [FK_SITUACAO,FK_SITUACAO,Error]"},
        {"reconciled without date", "FK_SITUACAO", 2, "O Campo \"Data Conciliação\" não foi gravado pelo Sistema! [FK_SITUACAO,FK_SITUACAO,Error]"},
        {"zero value", "VALORMOVTO", 0, "Informe um valor p/ o Campo \"Valor do Movimento\" ! [ValorMovto,ValorMovto,Error]"},
        {"negative value", "VALORMOVTO", -1, "Informe um valor p/ o Campo \"Valor do Movimento\" ! [ValorMovto,ValorMovto,Error]"},
        {"no date", "DTMOVTO", QVariant(), "Obrigatório informar o campo \"Data do Movimento\" ! [DtMovto,DtMovto,Error]"},
        {"empty direction", "TIPOMOVTO", QString(), "-Movimento de \"\" Inválido !"},
        {"other direction", "TIPOMOVTO", QString("X"), "-Movimento de \"X\" Inválido !"},
    };
    for (const CasoValidacao& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from a fresh inserted entity with every required field valid. Only the
        // case's field is then overwritten, so the first error belongs to that field.
        auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
        mov->Insert();
        TKxDataSet* ds = mov->DataSet();
        // Insert itself fills DISTRIBUICAOLUCROS with "1" before any field is set.
        EXPECT_EQ(ds->FieldByName("DISTRIBUICAOLUCROS")->AsString(), "1");
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(1000);
        ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
        ds->FieldByName("VALORMOVTO")->SetAsString("10");
        ds->FieldByName("DTMOVTO")->SetAsDate(Dia(5));
        ds->FieldByName("TIPOMOVTO")->SetAsString("C");
        TKxField* campo = ds->FieldByName(caso.campo);
        // A null QVariant means the field is cleared (no value). A 0 writes an explicit zero, so
        // "no account" and "no document type" test different paths.
        if (caso.valor.isNull())
            campo->Clear();
        else
            campo->SetValue(caso.valor);
        const QString esperado = QString::fromUtf8(caso.erro);
        // A leading '-' marks the cases where Save raises EKxError instead of returning false. In
        // this table, both direction cases are raised rather than listed in Errors().
        if (esperado.startsWith('-')) {
            try {
                mov->Save();
                ADD_FAILURE() << "not refused";
            } catch (const EKxError& e) {
                EXPECT_EQ(e.Message(), esperado);
            }
        } else {
            // Only the first error line is compared. Errors() must be non-empty before first() is
            // read.
            EXPECT_FALSE(mov->Save());
            ASSERT_FALSE(mov->Errors().isEmpty());
            EXPECT_EQ(mov->Errors().first(), esperado);
        }
    }
}

TEST_F(MovCtaCorrDb, ASavedMovementPostsItsBalance)
{
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
    mov->Insert();
    TKxDataSet* ds = mov->DataSet();
    // The key is already assigned by Insert, before Save runs.
    const qint64 chave = ds->FieldByName("PK_MOVCTACORR")->AsLargeInt();
    EXPECT_GT(chave, 0);
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(1000);
    ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
    ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(1000);
    // The value is given with a comma as the decimal separator. It is read back from the balance
    // table as 123.4500.
    ds->FieldByName("VALORMOVTO")->SetAsString("123,45");
    ds->FieldByName("DTMOVTO")->SetAsDate(Dia(5));
    ds->FieldByName("TIPOMOVTO")->SetAsString("C");
    ASSERT_TRUE(mov->Save()) << mov->ErrorText().toStdString();
    // Commit follows a successful Save. The balance checks below read the database, not the
    // entity.
    mov->Commit();
    EXPECT_EQ(Guardado(C(), 1, 0, Dia(5)), "123.4500");
    // The unreconciled opening balance of account 1 at day 31 sees the posted 123,45.
    EXPECT_EQ(TfinMovCtaCorr::SaldoInicialContas({"1"}, 0, Dia(31), QDate(), QDate(), false), TKxDecimal(12345, 2));
}

TEST_F(MovCtaCorrDb, ReconcilingNeedsAnOpenMovementAndUndoingAReconciledOne)
{
    // Movement 1 is an open credit of 100. Movements 2 and 3 are debits in situations 4 and 3,
    // which must never be reconciled.
    InsereMov(C(), {1, 1, Dia(5), "C", "100"});
    InsereMov(C(), {2, 1, Dia(6), "D", "40", 4});
    InsereMov(C(), {3, 1, Dia(7), "D", "10", 3});

    // A reversed or cancelled movement would count again if reconciled.
    for (qint64 chave : {2, 3}) {
        auto mov = Carrega(chave);
        try {
            mov->Concilia(Dia(10));
            ADD_FAILURE() << "reconciled movement " << chave;
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("-Alteração não permitida!\r\nMovimento encontra-se "
                                                                 "na Situação de: \"")))
                << e.Message().toStdString();
        }
    }
    {
        auto mov = Carrega(1);
        // An open movement has no reconciliation to undo, so this raises.
        EXPECT_THROW(mov->CancelaConciliacao(), EKxError);
    }
    // The refusals changed no situation and wrote no occurrence.
    EXPECT_EQ(Situacoes(C()), "1=1 2=4 3=3");
    EXPECT_EQ(Ocorrencias(C()), "");

    {
        auto mov = Carrega(1);
        EXPECT_TRUE(mov->Concilia(Dia(10)));
    }
    EXPECT_EQ(Valor(C(), "SELECT DTCONCILIACAO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 1"), "2025-03-10");
    // The reconciled balance is dated at the reconciliation day (10), not the movement day (5).
    // Day 9 is still 0 and day 10 is 100.
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(9)), "0.0000");
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(10)), "100.0000");
    ExpectBalancesMatchRebuild();
    {
        auto mov = Carrega(1);
        // The movement is now in situation 2, so reconciling it again raises. Undoing the
        // reconciliation then succeeds.
        EXPECT_THROW(mov->Concilia(Dia(11)), EKxError);
        EXPECT_TRUE(mov->CancelaConciliacao());
    }
    EXPECT_EQ(Situacoes(C()), "1=1 2=4 3=3");
    // Guardado gives "0.0000" both for a row that nets to zero and for no row at all. Either way,
    // no reconciled value is left.
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(31)), "0.0000");
    // One occurrence is written per step: situation 2 when reconciled, then situation 1 when
    // undone.
    EXPECT_EQ(Ocorrencias(C()), QString::fromUtf8("1/2/MOVIMENTO CONCILIADO | 1/1/conciliação cancelada no título"));
    ExpectBalancesMatchRebuild();
}

TEST_F(MovCtaCorrDb, ReconcilingATransferMovementFollowsTheTransferAndFailsWithIt)
{
    // Transfer 7 moves 50 from account 1 to account 2 and starts in situation 1.
    m_db.Execute({"INSERT INTO FINTRANSCTA (PK_TRANSCTA, FK_CONTACORRENTEORIG, FK_CONTACORRENTEDEST, DATATRANSF, "
                  "NUMDOCTO, VALORTRANSF, FK_EMPRESAS, FK_INDICE, FK_SITUACAO) VALUES (7, 1, 2, '2025-03-05', 'T1', 50, "
                  "1, 'R$', 1)"});
    // Movement 1 points at transfer 7 through origin 85 and origin id 7. Movement 2 points at id
    // 99, which has no transfer row.
    InsereMov(C(), {1, 1, Dia(5), "D", "50", 1, QDate(), 85, 7});
    // InsereMov always writes document type 1000, so type 500 is set afterwards.
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_TIPODOC = 500 WHERE PK_MOVCTACORR = 1");
    InsereMov(C(), {2, 2, Dia(5), "C", "50", 1, QDate(), 85, 99});
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_TIPODOC = 500 WHERE PK_MOVCTACORR = 2");

    {
        auto mov = Carrega(1);
        EXPECT_TRUE(mov->Concilia(Dia(8)));
    }
    // Reconciling the movement also moves the transfer to situation 2. Undoing it puts the
    // transfer back to 1.
    EXPECT_EQ(Valor(C(), "SELECT FK_SITUACAO FROM FINTRANSCTA"), "2");
    {
        auto mov = Carrega(1);
        EXPECT_TRUE(mov->CancelaConciliacao());
    }
    EXPECT_EQ(Valor(C(), "SELECT FK_SITUACAO FROM FINTRANSCTA"), "1");

    // A movement whose transfer is missing is refused before anything changes.
    {
        auto mov = Carrega(2);
        try {
            mov->Concilia(Dia(8));
            ADD_FAILURE() << "not refused";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("-Transferência não encontrada para conciliação !"));
        }
    }

    // The transfer row cannot be saved: the failure is raised and the
    // movement's reconciliation goes back with it.
    m_db.Execute({"CREATE EXCEPTION TESTE_TRANSF 'transferencia travada'",
                  "CREATE TRIGGER TESTE_TRANSF FOR FINTRANSCTA BEFORE UPDATE AS BEGIN EXCEPTION TESTE_TRANSF; END"});
    const QString ocorrenciasAntes = Ocorrencias(C());
    auto mov = Carrega(1);
    try {
        mov->Concilia(Dia(8));
        ADD_FAILURE() << "a failed transfer reconciliation answered as done";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Erro na conciliação da Transferência Entre Contas !")))
            << e.Message().toStdString();
    }
    // After the failure, the movement is still in situation 1, no occurrence was added and the
    // reconciled balance is unchanged.
    EXPECT_EQ(Situacoes(C()), "1=1 2=1");
    EXPECT_EQ(Ocorrencias(C()), ocorrenciasAntes);
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(31)), "0.0000");

    // The same entity tries again once the transfer can be saved.
    m_db.Execute({"DROP TRIGGER TESTE_TRANSF"});
    // The entity that failed is reused as it is. Its state after the failure must allow a clean
    // retry.
    EXPECT_TRUE(mov->Concilia(Dia(8)));
    EXPECT_EQ(Situacoes(C()), "1=2 2=1");
    EXPECT_EQ(Valor(C(), "SELECT FK_SITUACAO FROM FINTRANSCTA"), "2");
    // The reconciled balance of account 1 is -50 because movement 1 is a debit.
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(31)), "-50.0000");
}

// A deposited cheque of a client is cleared on the account when its movement
// is reconciled, and back to deposited when that is undone.
TEST_F(MovCtaCorrDb, ReconcilingADepositedChequeClearsIt)
{
    // The cheque table is created here only when it is not already in the Firebird catalog.
    if (kxsql::Select(C(), "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FINCHEQUETERCEIRO'").isEmpty())
        m_db.Execute({"CREATE TABLE FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO INTEGER NOT NULL PRIMARY KEY, "
                      "FK_CHEQUETERCEIROSTATUS INTEGER, DATACOMPENSACAO DATE, FK_CONTACORRENTE INTEGER)"});
    m_db.Execute({"INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, FK_CHEQUETERCEIROSTATUS) VALUES (5, 2)"});
    // Movement 1 points at cheque 5 through origin 110. Movement 2 has origin id 0, which matches
    // no cheque.
    InsereMov(C(), {1, 2, Dia(5), "C", "80", 1, QDate(), 110, 5});
    InsereMov(C(), {2, 2, Dia(5), "C", "80", 1, QDate(), 110, 0});
    // No WHERE clause: both movements get document type 180.
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_TIPODOC = 180");
    // Shows the cheque as status/clearing date/account, with '-' for a null.
    const QString cheque = "SELECT FK_CHEQUETERCEIROSTATUS || '/' || COALESCE(DATACOMPENSACAO, '-') || '/' || "
                           "COALESCE(FK_CONTACORRENTE, '-') FROM FINCHEQUETERCEIRO";
    auto mov = Carrega(1);
    EXPECT_TRUE(mov->Concilia(Dia(9)));
    // Reconciliation sets status 4, the reconciliation day and the movement's account 2.
    EXPECT_EQ(Valor(C(), cheque), "4/2025-03-09/2");
    EXPECT_TRUE(mov->CancelaConciliacao());
    // Undoing restores status 2 and clears the date, but the account stays 2.
    EXPECT_EQ(Valor(C(), cheque), "2/-/2");

    auto semCheque = Carrega(2);
    try {
        semCheque->Concilia(Dia(9));
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("-Cheque não encontrado para conciliação !"));
    }
    // The refused movement 2 is left open.
    EXPECT_EQ(Situacoes(C()), "1=1 2=1");
}

TEST_F(MovCtaCorrDb, DeletionIsRefusedNamingTheModule)
{
    struct Caso {
        const char* nome;
        int situacao;
        int origem;
        int tipoDoc;
        const char* tipo;
        const char* mensagem;
    };
    // Only "typed and open" may be deleted. The message names a module chosen from origin and
    // document type: 85/500 is a transfer, 1000/1000 is "Ctas. Receber", and 60/1 is "Ctas.
    // Pagar". The situation name follows: CONCILIADO or NORMAL.
    const Caso casos[] = {
        {"typed and open", 1, 1000, 1000, "C", nullptr},
        {"reconciled transfer", 2, 85, 500, "D",
         "-Exclusão não permitida!\r\nLançamento gerado pelo módulo \"Transferência Entre Contas Correntes\" na "
         "Situação de: \"CONCILIADO\""},
        {"reconciled credit typed by hand", 2, 1000, 1000, "C",
         "-Exclusão não permitida!\r\nLançamento gerado pelo módulo \"Ctas. Receber\" na Situação de: \"CONCILIADO\""},
        {"open debit of a settlement", 1, 60, 1, "D",
         "-Exclusão não permitida!\r\nLançamento gerado pelo módulo \"Ctas. Pagar\" na Situação de: \"NORMAL\""},
    };
    int chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++chave;
        // Keys grow with each case, so earlier rows stay in the table. A reconciliation date of
        // day 6 is written even for open rows.
        InsereMov(C(), {chave, 1, Dia(5), caso.tipo, "10", caso.situacao, Dia(6), caso.origem});
        kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_TIPODOC = :T WHERE PK_MOVCTACORR = :K",
                    {{"T", caso.tipoDoc}, {"K", chave}});
        auto mov = Carrega(chave);
        // A null message means both deletion and change are allowed.
        if (!caso.mensagem) {
            EXPECT_TRUE(mov->PodeExcluir());
            EXPECT_TRUE(mov->PodeAlterar());
            continue;
        }
        try {
            // A refusal is raised as EKxError, not returned as false.
            mov->PodeExcluir();
            ADD_FAILURE() << "not refused";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.mensagem));
        }
    }
}

TEST_F(MovCtaCorrDb, ReversalByOrigin)
{
    // One unloaded entity is reused: EstornaMovimentosOrigem finds rows by origin, origin id and
    // account, not by its own record.
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();

    // Nothing open for the origin on that account.
    InsereMov(C(), {1, 1, Dia(5), "C", "10", 1, QDate(), 50, 300});
    // A wrong account (2) or a wrong origin id (301) finds nothing, returns false and changes
    // nothing.
    EXPECT_FALSE(mov->EstornaMovimentosOrigem(50, 300, 2));
    EXPECT_FALSE(mov->EstornaMovimentosOrigem(50, 301, 1));
    EXPECT_EQ(Situacoes(C()), "1=1");

    // The second movement reconciled: nothing is reversed, not even the first.
    InsereMov(C(), {2, 1, Dia(6), "D", "4", 1, QDate(), 60, 400});
    // Origin 60/400 has an open movement (2) and a reconciled one (3).
    InsereMov(C(), {3, 1, Dia(7), "D", "5", 2, Dia(8), 60, 400});
    // A snapshot of account 1's stored balances for every day, to prove that the refusal posts
    // nothing.
    const QStringList antes = Fotografia(C(), {1}, Dia(1), Dia(31));
    try {
        mov->EstornaMovimentosOrigem(60, 400, 1);
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("-Estorno não permitido ! Movimento já Conciliado !"));
    }
    // Inside the caller's transaction too, the refusal leaves nothing reversed.
    {
        // Inside an open caller transaction, the raise leaves the situations unchanged both before
        // and after tx ends without Commit.
        TKxTransacao tx(C());
        EXPECT_THROW(mov->EstornaMovimentosOrigem(60, 400, 1), EKxError);
        EXPECT_EQ(Situacoes(C()), "1=1 2=1 3=2");
    }
    EXPECT_EQ(Situacoes(C()), "1=1 2=1 3=2");
    EXPECT_EQ(Fotografia(C(), {1}, Dia(1), Dia(31)), antes);

    // A cheque's movement cancels every cheque of that number on that account.
    m_db.Execute({"INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_CONTACORRENTE, SITUACAOCHEQUE) VALUES (1, '000123', 1, 1)",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_CONTACORRENTE, SITUACAOCHEQUE) VALUES (2, '000123', 1, 1)",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_CONTACORRENTE, SITUACAOCHEQUE) VALUES (3, '000123', 2, 1)",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, FK_CONTACORRENTE, SITUACAOCHEQUE) VALUES (4, '000124', 1, 1)"});
    InsereMov(C(), {4, 1, Dia(9), "D", "70", 1, QDate(), 110, 1});
    // The cheque number is tied to the movement through NUMDOCTOORIGEM.
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET NUMDOCTOORIGEM = '000123' WHERE PK_MOVCTACORR = 4");
    EXPECT_TRUE(mov->EstornaMovimentosOrigem(110, 1, 1));
    // Only movement 4 becomes situation 4. The other origins are untouched.
    EXPECT_EQ(Situacoes(C()), "1=1 2=1 3=2 4=4");
    QStringList cheques;
    for (const auto& l : kxsql::Select(C(), "SELECT PK_CHEQUE, SITUACAOCHEQUE, IIF(DTCANCELAMENTO IS NULL, 'n', 's') "
                                            "FROM FINCHEQUE ORDER BY PK_CHEQUE"))
        cheques << l[0].toString() + "=" + l[1].toString() + l[2].toString();
    // Cheques 1 and 2 (number 000123 on account 1) become situation 3 with a cancellation date.
    // Cheque 3 is on account 2 and cheque 4 has another number, so both stay 1 with no date.
    EXPECT_EQ(cheques.join(' '), "1=3s 2=3s 3=1n 4=1n");
    EXPECT_EQ(Ocorrencias(C()), QString::fromUtf8("4/4/ESTORNO DE TRANSFERÊNCIA ENTRE CONTAS CORRENTES"));
    // Reversing it again finds nothing open.
    EXPECT_FALSE(mov->EstornaMovimentosOrigem(110, 1, 1));
    ExpectBalancesMatchRebuild();
}

TEST_F(MovCtaCorrDb, ReconciliationByOrigin)
{
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
    // With no movements at all, reconciliation by origin returns false.
    EXPECT_FALSE(mov->ConciliaMovimentoOrigem(85, 7, 1, Dia(9)));
    InsereMov(C(), {1, 1, Dia(5), "D", "50", 1, QDate(), 85, 7});
    // The matching movement on account 2 is already reversed (situation 4).
    InsereMov(C(), {2, 2, Dia(5), "C", "50", 4, QDate(), 85, 7});
    // Only account 1's movement is reconciled. The -50 debit appears in its reconciled balance on
    // day 9.
    EXPECT_TRUE(mov->ConciliaMovimentoOrigem(85, 7, 1, Dia(9)));
    EXPECT_EQ(Situacoes(C()), "1=2 2=4");
    EXPECT_EQ(Guardado(C(), 1, 1, Dia(9)), "-50.0000");
    // A reversed movement is not brought back into the balances.
    try {
        // Asking for account 2 reaches the reversed movement and raises. Its situation stays 4.
        mov->ConciliaMovimentoOrigem(85, 7, 2, Dia(9));
        ADD_FAILURE() << "not refused";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Erro na conciliação do movimento em contas correntes !")));
    }
    EXPECT_EQ(Situacoes(C()), "1=2 2=4");
    ExpectBalancesMatchRebuild();
}

struct CasoSaldoInicial {
    const char* nome;
    QDate data;
    int conciliado;
    const char* saldo;
};

TEST_F(MovCtaCorrDb, BalanceAtADateIsTheLatestRowOnOrBeforeIt)
{
    // Account 1 has unreconciled rows on 10 May (100) and 12 May (150) and a reconciled row on 11
    // May (30.005). Account 2 has an unreconciled row of 7.
    m_db.Execute({"INSERT INTO FINCONTACORRENTESALDO VALUES (1, '0', '2025-05-10', 100)",
                  "INSERT INTO FINCONTACORRENTESALDO VALUES (1, '0', '2025-05-12', 150)",
                  "INSERT INTO FINCONTACORRENTESALDO VALUES (1, '1', '2025-05-11', 30.005)",
                  "INSERT INTO FINCONTACORRENTESALDO VALUES (2, '0', '2025-05-01', 7)"});
    // 11 May takes the 10 May row (100). 9 May is before any row, so it gives 0. The reconciled
    // 30.005 at 30 May is rounded to 30.01.
    const CasoSaldoInicial casos[] = {
        {"between two rows", QDate(2025, 5, 11), 0, "100"},
        {"on a row", QDate(2025, 5, 12), 0, "150"},
        {"before any row", QDate(2025, 5, 9), 0, "0"},
        {"reconciled, rounded to the money mask", QDate(2025, 5, 30), 1, "30.01"},
        {"no date", QDate(), 0, "0"},
    };
    QStringList mostrados;
    // The wait sink is replaced to record each shown text and each hide as "hide". The previous
    // sink is saved so it can be restored after the loop.
    const TKxWaitSink anterior = KxSetWaitSink({[&](const QString& texto, int) { mostrados << texto; }, [] {},
                                                [&] { mostrados << "hide"; }});
    for (const CasoSaldoInicial& caso : casos) {
        SCOPED_TRACE(caso.nome);
        mostrados.clear();
        TKxDecimal esperado;
        TKxDecimal::TryParse(caso.saldo, &esperado);
        EXPECT_EQ(TfinMovCtaCorr::SaldoInicialContas({"1"}, caso.conciliado, caso.data, QDate(), QDate(), false),
                  esperado);
        // Without a date the box is not even shown.
        const QStringList esperados = caso.data.isValid()
            ? QStringList{"Calculando Saldo Inicial em Contas Correntes ...", "hide"}
            : QStringList();
        EXPECT_EQ(mostrados, esperados);
    }
    KxSetWaitSink(anterior);
    // Both accounts on 12 May: 150 from account 1 plus 7 from account 2 gives 157.
    EXPECT_EQ(TfinMovCtaCorr::SaldoInicialContas({"1", "2"}, 0, QDate(2025, 5, 12), QDate(), QDate(), false),
              TKxDecimal::FromInt(157));
    // An account key that is not a plain value raises EKxError instead of reaching the query.
    EXPECT_THROW(TfinMovCtaCorr::SaldoInicialContas({"1 OR 1=1"}, 0, QDate(2025, 5, 12), QDate(), QDate(), false),
                 EKxError);
}

} // namespace
