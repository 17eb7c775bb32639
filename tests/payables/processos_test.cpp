// Processes on whole payable titles: deleting and cancelling the titles of a
// document, deleting one title with what hangs on it, the transfer to another
// supplier, duplication for another value and the bank-instruction changes.
// Each one writes all of it or nothing.
#include "cpag_fixture.h"
#include "fincpagdocbaixa.h"
#include "fincpagrateio.h"

#include "kxconnection.h"

namespace {

using namespace cpagtest;

// Helpers seed titles that carry one row in each dependent table and read the state back as short
// strings, so each test compares whole before-and-after pictures with literal lists.
class ProcessosTest : public CPagTest {
protected:
    // Title of note 500 (origin 220) in a situation, with one row of each
    // kind that hangs on a title.
    void TituloDaNota(qint64 chave, int situacao, int origem = 220, qint64 origemId = 500)
    {
        // Unless overridden, every title made here belongs to origin 220, document 500, so the
        // origin-wide processes see all of them; the last two arguments move a title elsewhere, as
        // title 4 goes to document 501 below.
        Titulo t;
        t.chave = chave;
        t.numero = QStringLiteral("NF-%1").arg(chave);
        t.situacao = situacao;
        t.origem = origem;
        NovoTitulo(t);
        // The origin id is written by a direct UPDATE after the insert and before the dependent
        // rows are added.
        kxsql::Exec(C(), "UPDATE FINCPAG SET FK_ORIGEMDOCID = :O WHERE PK_CPAG = :K", {{"O", origemId}, {"K", chave}});
        Penduricalhos(chave);
    }

    void Penduricalhos(qint64 chave)
    {
        // Each call adds exactly one row to each of the six tables Restos counts, so n titles
        // built this way read "n,n,n,n,n,n" until something removes them.
        NovoRateio(chave, 11, 1, "100.00");
        const QVariantMap p{{"K", chave}};
        kxsql::Exec(C(), "INSERT INTO FINCPAGIMPOSTO (FK_CPAG, FK_IMPOSTO, VALOR) VALUES (:K, 2, 1.5)", p);
        kxsql::Exec(C(), "INSERT INTO FINCPAGINSTRPAGTO (FK_CPAG, SITUACAO) VALUES (:K, '2')", p);
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGOCORRENCIA (FK_CPAG, FK_SITUACAO, DESCRICAO) VALUES (:K, 1, 'INCLUSAO')", p);
        // A write-off cancelled earlier, still linked to the title.
        const qint64 baixa = C()->NextID("FINCPAGDOCBAIXA", false);
        kxsql::Exec(C(),
                    "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
                    "VALORDOCTOPAG) VALUES (:B, 40, 3, '2026-03-05', 10)",
                    {{"B", baixa}});
        kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:K, :B)",
                    {{"K", chave}, {"B", baixa}});
    }

    // "key/situation" of every title, in key order.
    QStringList Titulos() const
    {
        QStringList r;
        // Ordering by key makes the result comparable to literal expected lists.
        for (const auto& l : kxsql::Select(C(), "SELECT PK_CPAG, FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG"))
            r << l[0].toString() + "/" + l[1].toString();
        return r;
    }

    // Rows left on each table that hangs on a title, in one line.
    QString Restos() const
    {
        QStringList r;
        // The six counts come out in this fixed order, and every expected "a,b,c,d,e,f" string in
        // the tests depends on it.
        for (const char* tabela : {"FINCPAGOCORRENCIA", "FINCPAGDOCBAIXALINK", "FINCPAGDOCBAIXA", "FINCPAGAPROPRATEIO",
                                   "FINCPAGINSTRPAGTO", "FINCPAGIMPOSTO"})
            r << QString::number(Conta(QString::fromLatin1(tabela)));
        return r.join(',');
    }
};

// Titles 1 and 2 are document 500's live titles, 3 is its cancelled one and 4 sits on document
// 501, so only the first two go, with their dependent rows; titles 3 and 4 leave 2 rows in each
// table.
TEST_F(ProcessosTest, DeletingAnOriginsTitlesTakesWhatHangsOnThemAndSparesTheCancelled)
{
    TituloDaNota(1, 1);
    TituloDaNota(2, 1);
    TituloDaNota(3, 3);
    TituloDaNota(4, 1, 220, 501);
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    EXPECT_EQ(cpag->ExcluiTitulosOrigem(500, 220), 2);
    EXPECT_EQ(Titulos(), (QStringList{"3/3", "4/1"}));
    EXPECT_EQ(Restos(), "2,2,2,2,2,2");
    // Nothing left but cancelled titles: nothing to do.
    EXPECT_EQ(cpag->ExcluiTitulosOrigem(500, 220), 0);
}

// One title in situation 9 makes the whole call refuse: title 1, which alone would be deletable,
// keeps its row and all its dependent rows.
TEST_F(ProcessosTest, DeletingAnOriginWithAPartlyPaidTitleDeletesNothing)
{
    TituloDaNota(1, 1);
    TituloDaNota(2, 9);
    TituloDaNota(3, 3);
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    try {
        cpag->ExcluiTitulosOrigem(500, 220);
        // Reached only if the call returned instead of throwing.
        ADD_FAILURE() << "no refusal";
    } catch (const EFinCPagNaoPermitido& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Processo não permitido!"));
    }
    EXPECT_EQ(Titulos(), (QStringList{"1/1", "2/9", "3/3"}));
    EXPECT_EQ(Restos(), "3,3,3,3,3,3");
}

// Titles in situations 1 and 24 both end in 3 and make up the returned 2; title 3, already in 3,
// is neither counted nor given an occurrence.
TEST_F(ProcessosTest, CancellingAnOriginsTitles)
{
    TituloDaNota(1, 1);
    TituloDaNota(2, 24);
    TituloDaNota(3, 3);
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    // With motive 1 the occurrence text is the one asserted below.
    EXPECT_EQ(cpag->CancelaTitulosOrigem(500, 220, 1), 2);
    EXPECT_EQ(Titulos(), (QStringList{"1/3", "2/3", "3/3"}));
    const QString texto = QString::fromUtf8("3/TÍTULO CANCELADO. MOTIVO: DEVOLUÇÃO");
    EXPECT_EQ(Ocorrencias(1), (QStringList{"1/INCLUSAO", texto}));
    EXPECT_EQ(Ocorrencias(2), (QStringList{"1/INCLUSAO", texto}));
    EXPECT_EQ(Ocorrencias(3), QStringList{"1/INCLUSAO"});
    // Only the two changed titles get today's occurrence date.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE DTOCORRENCIA = CURRENT_DATE"), "2");
}

// The refusal comes before any write: title 1 keeps situation 1 and the occurrences stay at the
// two inclusion rows.
TEST_F(ProcessosTest, CancellingAnOriginWithAPartlyPaidTitleRaisesBeforeAnyChange)
{
    TituloDaNota(1, 1);
    TituloDaNota(2, 9);
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    EXPECT_EQ(MensagemDe([&] { cpag->CancelaTitulosOrigem(500, 220, 0); }),
              QString::fromUtf8("-Cancelamento não permitido ! Título não encontra-se como pendente !"));
    EXPECT_EQ(Titulos(), (QStringList{"1/1", "2/9"}));
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 2);
}

// Title 2 has the shape the transfer test asserts for a transfer's new title, origin 120 with the
// old key as its id, so it goes with title 1; title 3 carries id 1 under origin 1000 and stays,
// leaving 1 row in each table.
TEST_F(ProcessosTest, DeletingATitleReachesOnlyTheTitlesItsTransferMade)
{
    TituloDaNota(1, 1, 1000, 0);
    // Its transfer's title, pending, goes with it; another document's title
    // that carries the same key as origin stays.
    TituloDaNota(2, 1, 120, 1);
    TituloDaNota(3, 1, 1000, 1);
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    // The return is 1 although title 2 is removed as well.
    EXPECT_EQ(cpag->ExcluiTitulo(1), 1);
    EXPECT_EQ(Titulos(), QStringList{"3/1"});
    EXPECT_EQ(Restos(), "1,1,1,1,1,1");
}

TEST_F(ProcessosTest, DeletingATitleIsRefusedOrSkipped)
{
    // A situacaoGerado of 0 means no transfer-made title is built; a null esperado means a refusal
    // is expected instead of a count.
    struct Caso {
        const char* nome;
        int situacao;
        int situacaoGerado;
        const char* esperado;
    };
    const Caso casos[] = {
        {"a paid title is not deleted", 10, 0, "0"},
        {"its transfer's title already paid refuses", 1, 9, nullptr},
        {"its transfer's cancelled title stays", 23, 3, "1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Keys 1 and 2 are reused in every case, so all seven tables are emptied, the dependent
        // ones before FINCPAG.
        m_db.Execute({"DELETE FROM FINCPAGOCORRENCIA", "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA",
                      "DELETE FROM FINCPAGAPROPRATEIO", "DELETE FROM FINCPAGINSTRPAGTO", "DELETE FROM FINCPAGIMPOSTO",
                      "DELETE FROM FINCPAG"});
        TituloDaNota(1, caso.situacao, 1000, 0);
        if (caso.situacaoGerado)
            TituloDaNota(2, caso.situacaoGerado, 120, 1);
        const QStringList antes = Titulos();
        auto cpag = TEntidadeCustom::Create<TfinCPag>();
        // Throwing the count as an EKxError lets one MensagemDe call yield either the count as
        // text or the refusal's message, so every case compares a single string.
        const QString resultado = MensagemDe([&] { throw EKxError(QString::number(cpag->ExcluiTitulo(1))); });
        if (caso.esperado) {
            EXPECT_EQ(resultado, QString::fromLatin1(caso.esperado));
        } else {
            EXPECT_EQ(resultado, QString::fromUtf8("-Exclusão não permitida! \r\nTítulo [NF-1] encontra-se na "
                                                   "Situação de: \"BAIXA PARCIAL\", gerado por  \"TRANSFERÊNCIA DE "
                                                   "FORNECEDOR\""));
            // After the refusal neither title has changed.
            EXPECT_EQ(Titulos(), antes);
        }
    }
}

// Adds supplier 300, whose collection instruction has 3 credit days, and a pending title 1 under
// origin 1000 for each test.
class TransferenciaTest : public ProcessosTest {
protected:
    void SetUp() override
    {
        ProcessosTest::SetUp();
        // The new supplier's collection instruction credits in 3 days: a
        // receivable's forecast would move by them, a payable's does not.
        m_db.Execute({"INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, DIASCREDITO) "
                      "VALUES (1, 'TRES DIAS', 3)",
                      "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, FK_INSTRUCAOCOBRANCA) "
                      "VALUES (300, 'OUTRO FORNECEDOR', '0', '1', 1)"});
        TituloDaNota(1, 1, 1000, 0);
    }
};

TEST_F(TransferenciaTest, MovesTheOpenBalanceToANewTitleAndWritesTheOldOneOff)
{
    auto titulo = Carrega(1);
    // The arguments are the new supplier, the appropriation 12 and cost centre 2 asserted on the
    // new apportionment, the due date, and the date asserted as both issue and entry date.
    const qint64 novo =
        titulo->TransfereFornecedor(300, 12, 2, QDate(2026, 5, 4), QDate(2026, 4, 20));
    const auto linha = kxsql::Select(C(),
                                     "SELECT FK_CLIFOR, NUMDOCTO, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTENTRADA, "
                                     "DTVENCIMENTO, DTPREVISAOPAG, CAST(VALORPARCELA AS NUMERIC(18,2)), FK_SITUACAO "
                                     "FROM FINCPAG WHERE PK_CPAG = :K",
                                     {{"K", novo}});
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0][0].toInt(), 300);
    // The new title keeps the old number with "(T)" appended.
    EXPECT_EQ(linha[0][1].toString(), "NF-1(T)");
    // Origin 120 with the old key 1 as id is the link ExcluiTitulo follows when the old title is
    // deleted.
    EXPECT_EQ(linha[0][2].toInt(), 120);
    EXPECT_EQ(linha[0][3].toInt(), 1);
    EXPECT_EQ(linha[0][4].toDate(), QDate(2026, 4, 20));
    EXPECT_EQ(linha[0][5].toDate(), QDate(2026, 4, 20));
    EXPECT_EQ(linha[0][6].toDate(), QDate(2026, 5, 4));
    // A Monday, no holiday: the payable forecast keeps it.
    EXPECT_EQ(linha[0][7].toDate(), QDate(2026, 5, 4));
    // The whole 100.00 moves to the new title, which starts in situation 1.
    EXPECT_EQ(linha[0][8].toString(), "100.00");
    EXPECT_EQ(linha[0][9].toInt(), 1);
    // The new title's apportionment carries the full value under the appropriation and cost centre
    // passed in.
    EXPECT_EQ(Coluna("SELECT FK_APROPFINAN || '/' || FK_CENTROCUSTO || '/' || CAST(VALORRATEIO AS NUMERIC(18,2)) "
                     "FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :K",
                     {{"K", novo}}),
              "12/2/100.00");

    // The old title is written off in full: its paid value equals the 100.00 moved and it ends in
    // situation 10.
    EXPECT_EQ(Coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"),
              "100.00/10");
    // Excluding situation 3 skips the cancelled write-off Penduricalhos linked, leaving the
    // transfer's own: type 145, number "transf.", situation 10.
    EXPECT_EQ(Coluna("SELECT BX.FK_TIPODOC || '/' || BX.NUMDOCTOPAG || '/' || BX.FK_SITUACAO FROM FINCPAGDOCBAIXA BX "
                     "JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = BX.PK_CPAGDOCBAIXA "
                     "WHERE L.FK_CPAG = 1 AND BX.FK_SITUACAO <> 3"),
              "145/transf./10");
    // The write-off moves no money, so no current-account movement is written.
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
}

TEST_F(TransferenciaTest, APaidTitleIsNotTransferred)
{
    // With 40 already paid in situation 9 the transfer is refused; title 1 keeps its situation and
    // no new title appears.
    kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 9, VALORPAGO = 40, VALORBRUTOPAGO = 40 WHERE PK_CPAG = 1");
    auto titulo = Carrega(1);
    EXPECT_EQ(MensagemDe([&] { titulo->TransfereFornecedor(300, 12, 2, QDate(2026, 5, 4), QDate(2026, 4, 20)); }),
              QString::fromUtf8("-Título já foi pago, não pode ser Transferido!"));
    EXPECT_EQ(Titulos(), QStringList{"1/9"});
}

// The old title's write-off fails after the new title was written: the new
// title goes too, so the supplier is never owed twice.
TEST_F(TransferenciaTest, AFailedWriteOffLeavesNoNewTitle)
{
    // A trigger raising E_TESTE makes every insert into FINCPAGDOCBAIXALINK fail, which is the
    // write-off step after the new title was written.
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'falha forçada'",
                  "CREATE TRIGGER FALHA_BAIXA FOR FINCPAGDOCBAIXALINK BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"});
    auto titulo = Carrega(1);
    EXPECT_TRUE(MensagemDe([&] { titulo->TransfereFornecedor(300, 12, 2, QDate(2026, 5, 4), QDate(2026, 4, 20)); })
                    .contains(QString::fromUtf8("falha forçada")));
    // Only title 1 remains, still pending, and each dependent table still holds just its one row.
    EXPECT_EQ(Titulos(), QStringList{"1/1"});
    EXPECT_EQ(Restos(), "1,1,1,1,1,1");

    // Tried again on the same entity once the cause is gone: one new title
    // and one write-off, not the failed try's write-off as well.
    m_db.Execute({"DROP TRIGGER FALHA_BAIXA"});
    // The same entity is reused, so any state the failed try left on it would show up as a second
    // write-off or title.
    const qint64 nova = titulo->TransfereFornecedor(300, 12, 2, QDate(2026, 5, 4), QDate(2026, 4, 20));
    // Title 1 ends in 10 and the returned key is the only new title, pending.
    EXPECT_EQ(Titulos(), (QStringList{"1/10", QStringLiteral("%1/1").arg(nova)}));
    // Beside the cancelled write-off the title came with.
    EXPECT_EQ(Coluna("SELECT LIST(COALESCE(FK_SITUACAO, 0) || ':' || COALESCE(TRIM(NUMDOCTOPAG), '-'), ',') FROM "
                     "(SELECT FK_SITUACAO, NUMDOCTOPAG FROM FINCPAGDOCBAIXA ORDER BY PK_CPAGDOCBAIXA)"),
              QStringLiteral("3:-,10:transf."));
    // Two links: the cancelled write-off from Penduricalhos and the transfer's.
    EXPECT_EQ(Conta("FINCPAGDOCBAIXALINK"), 2);
}

TEST_F(ProcessosTest, DuplicatingSharesTheApportionmentInFourPlacesTheRemainderLast)
{
    struct Caso {
        const char* parcela;
        QStringList rateios;
        const char* valor;
        QString esperado;
    };
    // Each case gives the original value, its apportionment rows, the copy's value and the copy's
    // shares at four decimals, the last row taking what remains: 1.00 over 1/1/1 of 3.00 gives
    // 0.3333 twice and 1.0000 - 0.6666 = 0.3334; 60/40 of 100.00 on 40.00 gives 24 and 16.
    const Caso casos[] = {
        {"100.00", {"60.00", "40.00"}, "40.00", "24.0000,16.0000"},
        {"3.00", {"1.00", "1.00", "1.00"}, "1.00", "0.3333,0.3333,0.3334"},
        {"100.00", {"33.33", "33.33", "33.34"}, "10.00", "3.3330,3.3330,3.3340"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor);
        // Emptied per case so the original is always key 1 and the copy is the highest key read
        // below.
        m_db.Execute({"DELETE FROM FINCPAGIMPOSTO", "DELETE FROM FINCPAGAPROPRATEIO", "DELETE FROM FINCPAG"});
        Titulo t;
        t.valor = caso.parcela;
        // The original has 30.00 paid, so the 0.00 checked on the copy shows payments are not
        // carried over.
        t.pago = "30.00";
        NovoTitulo(t);
        for (const QString& rateio : caso.rateios)
            NovoRateio(1, 11, 1, rateio.toLatin1().constData());
        kxsql::Exec(C(), "INSERT INTO FINCPAGIMPOSTO (FK_CPAG, FK_IMPOSTO, VALOR) VALUES (1, 2, 1.5)");
        auto titulo = Carrega(1);
        // The copy comes back as an entity whose number and value are set here before Save and
        // Commit write it.
        auto novo = titulo->DuplicaTitulo(Dec(caso.valor));
        TKxDataSet* ds = novo->DataSet();
        ds->Edit();
        ds->FieldByName("NUMDOCTO")->SetAsString("P-2");
        ds->FieldByName("VALORPARCELA")->SetAsBCD(Dec(caso.valor));
        // ASSERT ends the case on a failed save and prints the entity's error text.
        ASSERT_TRUE(novo->Save()) << novo->ErrorText().toStdString();
        novo->Commit();
        const qint64 chave = Coluna("SELECT MAX(PK_CPAG) FROM FINCPAG").toLongLong();
        EXPECT_EQ(Coluna("SELECT LIST(V, ',') FROM (SELECT CAST(VALORRATEIO AS VARCHAR(20)) AS V FROM "
                         "FINCPAGAPROPRATEIO WHERE FK_CPAG = :K ORDER BY PK_CPAGAPROPRATEIO)",
                         {{"K", chave}}),
                  caso.esperado);
        // The tax row keeps its 1.50 whatever the copy's value, as the first case's 40.00 shows.
        EXPECT_EQ(Coluna("SELECT FK_IMPOSTO || '/' || CAST(VALOR AS NUMERIC(18,2)) FROM FINCPAGIMPOSTO "
                         "WHERE FK_CPAG = :K",
                         {{"K", chave}}),
                  "2/1.50");
        // Nothing paid on the copy.
        EXPECT_EQ(Coluna("SELECT CAST(VALORPAGO + VALORBRUTOPAGO AS NUMERIC(18,2)) FROM FINCPAG WHERE PK_CPAG = :K",
                         {{"K", chave}}),
                  "0.00");
    }
}

// Each case starts a title in situation de, runs one bank operation through a member pointer, and
// checks the situation reached, the instruction rows' SITUACAO values and the single occurrence
// written.
TEST_F(ProcessosTest, BankInstructionChanges)
{
    struct Caso {
        const char* nome;
        int de;
        bool (TfinCPag::*operacao)();
        int para;
        const char* instrucoes;
        const char* ocorrencia;
    };
    const Caso casos[] = {
        {"confirmed by hand", 4, &TfinCPag::ConfirmaBanco, 5, "3,2", "5/CONFIRMADO PELO BANCO REALIZADO MANUALMENTE"},
        {"release undone", 2, &TfinCPag::EstornaLiberacaoBanco, 1, "0,2", "1/ESTORNO DE LIBERAÇÃO AO BANCO REALIZADO"},
        {"sending undone", 4, &TfinCPag::EstornaEnvioBanco, 1, "2,2", "1/ESTORNO DE ENVIO AO BANCO REALIZADO"},
        {"rejection undone", 6, &TfinCPag::EstornaRejeicaoBanco, 1, "<null>",
         "1/ESTORNO DE REJEITADO PELO BANCO REALIZADO"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM FINCPAGOCORRENCIA", "DELETE FROM FINCPAGINSTRPAGTO", "DELETE FROM FINCPAG"});
        Titulo t;
        t.situacao = caso.de;
        NovoTitulo(t);
        // Two identical instruction rows show what each operation rewrites or removes: confirming
        // sets the first by key to 3, undoing the release sets it to 0, undoing the sending leaves
        // both, and undoing the rejection leaves none, so LIST yields null.
        kxsql::Exec(C(), "INSERT INTO FINCPAGINSTRPAGTO (FK_CPAG, SITUACAO) VALUES (1, '2')");
        kxsql::Exec(C(), "INSERT INTO FINCPAGINSTRPAGTO (FK_CPAG, SITUACAO) VALUES (1, '2')");
        auto titulo = Carrega(1);
        // The operation is called on the loaded entity and must report success.
        EXPECT_TRUE((titulo.get()->*caso.operacao)());
        // The loaded dataset shows the new situation as well as the stored row.
        EXPECT_EQ(titulo->DataSet()->FieldByName("FK_SITUACAO")->AsInteger(), caso.para);
        // The stored row gets today's occurrence date together with the new situation.
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE DTOCORRENCIA = CURRENT_DATE").toInt(), caso.para);
        EXPECT_EQ(Coluna("SELECT LIST(S, ',') FROM (SELECT SITUACAO AS S FROM FINCPAGINSTRPAGTO "
                         "ORDER BY PK_CPAGINSTRPAGTO)"),
                  QString::fromLatin1(caso.instrucoes));
        // The operation's occurrence is the only one on the title.
        EXPECT_EQ(Ocorrencias(1), QStringList{QString::fromUtf8(caso.ocorrencia)});
    }
}

// A title another workstation moved since it was loaded is left alone.
TEST_F(ProcessosTest, BankInstructionChangeOnAStaleTitleIsRefused)
{
    // Loaded in situation 2; the direct UPDATE to 4 plays the other workstation, so
    // EstornaLiberacaoBanco refuses with MsgTituloAlterado, leaves 4 and writes no occurrence.
    Titulo t;
    t.situacao = 2;
    NovoTitulo(t);
    auto titulo = Carrega(1);
    kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 4 WHERE PK_CPAG = 1");
    EXPECT_EQ(MensagemDe([&] { titulo->EstornaLiberacaoBanco(); }),
              QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG"), "4");
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 0);
}

} // namespace
