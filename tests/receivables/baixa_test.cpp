// Receipts against receivable titles and their cancelling: amounts, situation,
// occurrences, the bank movement and the client's advance row, each exact to
// the cent and written whole or not at all.
#include "crec_fixture.h"
#include "fincrecdocbaixa.h"

#include "empresa.h"
#include "estacoesservidor.h"
#include "kxconnection.h"
#include "prefcomercial.h"
#include "session.h"
#include "kxmessagesink.h"


#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace crectest;

struct Recebimento {
    const char* valor = "100.00";
    int tipoDoc = 40;
    QDate data = QDate(2026, 3, 10);
    const char* adiantamento = "0";
    const char* juros = "0";
    int conta = 1;
};

class BaixaTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({"UPDATE FATPREFERENCIA SET VLRRECMAIORCRIAADTO = '1'"});
        // The session keeps its preferences while their key stays: read them again.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Inserts, saves and posts one receipt on the loaded title, committed.
    qint64 Recebe(TfinCRec* titulo, const Recebimento& r, bool conciliado = false)
    {
        TKxTransacao tx(titulo->Connection());
        const qint64 chave = Lanca(titulo, r);
        titulo->EfetuaBaixa(true, conciliado);
        tx.Commit();
        return chave;
    }

    // The receipt typed and saved, not posted.
    qint64 Lanca(TfinCRec* titulo, const Recebimento& r)
    {
        TfinCRecDocBaixa* baixa = titulo->Baixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(r.tipoDoc);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(r.conta);
        ds->FieldByName("DTRECEBIMENTO")->SetAsDate(r.data);
        ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec(r.valor));
        ds->FieldByName("VALORADIANTAMENTO")->SetAsBCD(Dec(r.adiantamento));
        ds->FieldByName("VALORJUROSREC")->SetAsBCD(Dec(r.juros));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
        return ds->FieldByName("PK_CRECDOCBAIXA")->AsLargeInt();
    }

    void Cancela(TfinCRec* titulo, qint64 baixa)
    {
        TKxTransacao tx(titulo->Connection());
        ASSERT_TRUE(titulo->Baixa()->Load(baixa));
        titulo->Baixa()->CancelaBaixa();
        tx.Commit();
    }

    QString Saldo(qint64 cliente = 100, const char* tipo = "R") const
    {
        return Coluna("SELECT CAST(COALESCE(SUM(VALOR), 0) AS NUMERIC(18,2)) FROM FINADIANTAMENTOCLI "
                      "WHERE FK_CLIFOR = :C AND TIPO = :T",
                      {{"C", cliente}, {"T", QString::fromLatin1(tipo)}});
    }

    // "origin/kind/value" of the client's receivable advance rows, in key order.
    QStringList Adiantamentos() const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(),
                                           "SELECT FK_ORIGEMDOC, TIPOMOVTO, CAST(VALOR AS NUMERIC(18,2)) FROM "
                                           "FINADIANTAMENTOCLI WHERE TIPO = 'R' ORDER BY PK_ADIANTAMENTOCLI"))
            r << l[0].toString() + "/" + l[1].toString().trimmed() + "/" + l[2].toString();
        return r;
    }

    // "received/gross/situation" of the stored title.
    QString Estado(qint64 titulo = 1) const
    {
        const auto l = kxsql::Select(C(),
                                     "SELECT CAST(VALORRECEBIDO AS NUMERIC(18,2)), CAST(VALORBRUTORECEBIDO AS "
                                     "NUMERIC(18,2)), FK_SITUACAO FROM FINCREC WHERE PK_CREC = :K",
                                     {{"K", titulo}});
        return l[0][0].toString() + "/" + l[0][1].toString() + "/" + l[0][2].toString();
    }

    // Whatever a receipt writes, to tell that a refused one wrote nothing.
    QString Fotografia() const
    {
        return Estado() + "|" +
               Coluna("SELECT LIST(PK_CRECDOCBAIXA || ':' || FK_SITUACAO, ',') FROM FINCRECDOCBAIXA") + "|" +
               Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK") + "|" +
               Coluna("SELECT LIST(FK_SITUACAO, ',') FROM FINMOVCTACORR") + "|" +
               Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA") + "|" + Adiantamentos().join(',');
    }

    void Credita(const char* valor, qint64 cliente = 100, const char* tipo = "R", int origem = 1000,
                 qint64 origemId = 1)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTADIANTAMENTO, VALOR, "
                    "TIPOMOVTO, DESCRICAO, TIPO) VALUES (:C, :O, :K, '2026-03-01', CAST(:V AS NUMERIC(18,4)), 'C', "
                    "'CREDITO', :T)",
                    {{"C", cliente}, {"O", origem}, {"K", origemId}, {"V", QString::fromLatin1(valor)},
                     {"T", QString::fromLatin1(tipo)}});
    }
};

// The kind of a receipt compares the received value and the balance cut to cents.
TEST_F(BaixaTest, KindOfReceiptFollowsTheBalanceToTheCent)
{
    struct Caso {
        const char* titulo;
        const char* recebido;
        const char* estado;
        const char* ocorrencia;
        bool liquidado;
    };
    const Caso casos[] = {
        {"100.00", "100.00", "100.00/100.00/10", "10/BAIXA TOTAL REALIZADA", true},
        {"100.00", "99.99", "99.99/99.99/9", "9/BAIXA PARCIAL REALIZADA", false},
        {"100.01", "100.009", "100.01/100.01/9", "9/BAIXA PARCIAL REALIZADA", false},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.recebido);
        Titulo t;
        t.chave = ++chave;
        t.numero = QStringLiteral("T-%1").arg(chave);
        t.valor = caso.titulo;
        NovoTitulo(t);
        auto titulo = Carrega(t.chave);
        const qint64 baixa = Recebe(titulo.get(), {caso.recebido});
        EXPECT_EQ(Estado(t.chave), QString::fromLatin1(caso.estado));
        EXPECT_EQ(Ocorrencias(t.chave), QStringList{QString::fromUtf8(caso.ocorrencia)});
        EXPECT_EQ(Coluna("SELECT DTLIQUIDACAO FROM FINCREC WHERE PK_CREC = :K", {{"K", t.chave}}),
                  caso.liquidado ? QStringLiteral("2026-03-10") : QStringLiteral("<null>"));
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK WHERE FK_CREC = :K AND FK_CRECDOCBAIXA = :B",
                         {{"K", t.chave}, {"B", baixa}}),
                  "1");
        // Cash creates one open credit movement of the net received on the receipt's account.
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || TIPOMOVTO || '/' || CAST(VALORMOVTO AS NUMERIC(18,2)) FROM "
                         "FINMOVCTACORR WHERE FK_ORIGEMDOC = 50 AND FK_ORIGEMDOCID = :B",
                         {{"B", baixa}}),
                  QStringLiteral("1/C/") + Txt(Dec(caso.recebido)));
    }
}

// An over-receipt credits the client, an advance used debits him, and the
// receipt keeps one row with the net of both; cancelling reverses it once and
// leaves the client's balance as it was.
TEST_F(BaixaTest, OverReceiptAndAdvanceUsedKeepOneNetRowReversedOnce)
{
    struct Caso {
        const char* nome;
        const char* saldoAntes;
        Recebimento recebimento;
        QStringList depois;
        const char* saldoDepois;
        QStringList cancelado;
        int tipoTitulo = 100;
    };
    const Caso casos[] = {
        {"150 on 100 credits 50", "0", {"150.00"}, {"50/C/50.00"}, "50.00", {"50/C/50.00", "70/D/-50.00"}},
        {"150 with 30 from the advance", "30", {"150.00", 40, QDate(2026, 3, 10), "30.00"},
         {"1000/C/30.00", "50/D/-10.00"}, "20.00", {"1000/C/30.00", "50/D/-10.00", "70/C/10.00"}},
        {"a title that is an advance credits what it received", "0", {"80.00"}, {"50/C/80.00"}, "80.00",
         {"50/C/80.00", "70/D/-80.00"}, 60},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        kxsql::Exec(C(), "DELETE FROM FINADIANTAMENTOCLI");
        kxsql::Exec(C(), "DELETE FROM FINCREC");
        if (QString::fromLatin1(caso.saldoAntes) != "0")
            Credita(caso.saldoAntes);
        NovoTitulo(Titulo{});
        kxsql::Exec(C(), "UPDATE FINCREC SET FK_TIPODOC = :T", {{"T", caso.tipoTitulo}});
        auto titulo = Carrega(1);
        const QString antes = Saldo();
        const qint64 baixa = Recebe(titulo.get(), caso.recebimento);
        EXPECT_EQ(Adiantamentos(), caso.depois);
        EXPECT_EQ(Saldo(), QString::fromLatin1(caso.saldoDepois));
        Cancela(titulo.get(), baixa);
        EXPECT_EQ(Adiantamentos(), caso.cancelado);
        EXPECT_EQ(Saldo(), antes);
        EXPECT_EQ(Estado(), "0.00/0.00/1");
    }
}

TEST(BaixaDataCredito, CardPaymentDayAndDaysToCredit)
{
    struct Caso {
        QDate recebimento;
        int dia;
        int dias;
        QDate esperado;
    };
    const Caso casos[] = {
        {QDate(2026, 3, 15), 10, 0, QDate(2026, 4, 10)},  // an earlier day: next month
        {QDate(2026, 3, 5), 10, 2, QDate(2026, 3, 12)},   // a later day: same month
        {QDate(2026, 2, 10), 31, 0, QDate(2026, 2, 28)},  // February lacks the 31st
        {QDate(2026, 1, 31), 30, 1, QDate(2026, 3, 1)},   // next month is February: its last day, plus one
        {QDate(2024, 2, 10), 31, 0, QDate(2024, 2, 29)},  // leap year
        {QDate(2026, 3, 10), 10, 3, QDate(2026, 3, 13)},  // the same day: no card shift
        {QDate(2026, 3, 10), 0, 0, QDate(2026, 3, 10)},   // no card operator
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.recebimento.toString(Qt::ISODate).toStdString() + " day " + std::to_string(caso.dia));
        EXPECT_EQ(TfinCRecDocBaixa::DataCredito(caso.recebimento, caso.dia, caso.dias), caso.esperado);
    }
}

// A card type paid on the 31st, received in February: the movement falls on
// the month's last day instead of failing on an invalid date.
TEST_F(BaixaTest, CardDay31InFebruaryPostsOnTheMonthsLastDay)
{
    m_db.Execute({"INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, FORMAPAGTO, GERAMOVTOCTACORR, "
                  "DIAPAGOPERADORA, QTDDIASPARACRED) VALUES (600, 'R', 'CARTAO', '1', '1', 31, 2)"});
    Titulo t;
    t.emissao = QDate(2026, 2, 2);
    NovoTitulo(t);
    auto titulo = Carrega(1);
    const qint64 baixa = Recebe(titulo.get(), {"100.00", 600, QDate(2026, 2, 10)});
    EXPECT_EQ(Coluna("SELECT DTMOVTO FROM FINMOVCTACORR WHERE FK_ORIGEMDOCID = :B", {{"B", baixa}}), "2026-03-02");
}

// Two partial receipts, then the first cancelled: the title stays partly
// received, only that receipt's movement is reversed, and the cancelling logs
// the title's new situation and the cancelled receipt.
TEST_F(BaixaTest, CancellingOneOfTwoPartialReceipts)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const qint64 primeira = Recebe(titulo.get(), {"40.00"});
    const qint64 segunda = Recebe(titulo.get(), {"35.00", 40, QDate(2026, 3, 11), "0", "1.50"});
    EXPECT_EQ(Estado(), "76.50/75.00/9");
    Cancela(titulo.get(), primeira);
    EXPECT_EQ(Estado(), "36.50/35.00/9");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCRECDOCBAIXA WHERE PK_CRECDOCBAIXA = :B", {{"B", primeira}}), "3");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCRECDOCBAIXA WHERE PK_CRECDOCBAIXA = :B", {{"B", segunda}}), "9");
    EXPECT_EQ(Coluna("SELECT LIST(FK_ORIGEMDOCID || ':' || FK_SITUACAO, ',') FROM (SELECT FK_ORIGEMDOCID, "
                     "FK_SITUACAO FROM FINMOVCTACORR ORDER BY FK_ORIGEMDOCID)"),
                     QStringLiteral("%1:4,%2:1").arg(primeira).arg(segunda));
    EXPECT_EQ(Ocorrencias(1), (QStringList{"9/BAIXA PARCIAL REALIZADA", "9/BAIXA PARCIAL REALIZADA",
                                           QString::fromUtf8("9/BAIXA TÍTULO CANCELADA"),
                                           QString::fromUtf8("3/BAIXA TÍTULO CANCELADA")}));
    // A receipt cancelled twice would take its amounts off twice.
    EXPECT_EQ(MensagemDe([&] { Cancela(titulo.get(), primeira); }), QString::fromUtf8("-Baixa já cancelada!"));
    EXPECT_EQ(Estado(), "36.50/35.00/9");
}

// A reconciled movement refuses the cancelling, and nothing changes.
TEST_F(BaixaTest, ReconciledMovementRefusesTheCancelling)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const qint64 baixa = Recebe(titulo.get(), {"100.00"}, true);
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || CONCILIADO || '/' || DTCONCILIACAO FROM FINMOVCTACORR"),
              "2/1/2026-03-10");
    const QString antes = Fotografia();
    EXPECT_EQ(MensagemDe([&] { Cancela(titulo.get(), baixa); }),
              QString::fromUtf8("-Estorno não permitido ! Movimento já Conciliado !"));
    EXPECT_EQ(Fotografia(), antes);
    // Once the reconciliation is undone, the same entities, not loaded again, cancel it.
    kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_SITUACAO = 1, CONCILIADO = '0', DTCONCILIACAO = NULL");
    {
        TKxTransacao tx(C());
        titulo->Baixa()->CancelaBaixa();
        tx.Commit();
    }
    EXPECT_EQ(Estado(), "0.00/0.00/1");
}

// The party is client and supplier; payables write their advance rows with
// origin 70 and keys of their own generator, so a payable write-off may have
// the same key as a receivable settlement.
TEST_F(BaixaTest, CancellingLeavesThePayablesAdvanceRowOfTheSameKey)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const qint64 baixa = Recebe(titulo.get(), {"150.00"});
    Credita("-80.00", 100, "P", 70, baixa);
    Credita("25.00", 100, "P", 50, baixa);
    Cancela(titulo.get(), baixa);
    EXPECT_EQ(Coluna("SELECT LIST(FK_ORIGEMDOC || '/' || CAST(VALOR AS NUMERIC(18,2)), ',') FROM (SELECT "
                     "FK_ORIGEMDOC, VALOR FROM FINADIANTAMENTOCLI WHERE TIPO = 'P' ORDER BY FK_ORIGEMDOC)"),
              "50/25.00,70/-80.00");
    EXPECT_EQ(Saldo(), "0.00");
}

// Cancelling a receipt paid with a received cheque: a cheque still with the
// company is given back and the receipt's advance row goes; a cheque passed
// on refuses the cancelling. Payables' rows of the same key stay.
TEST_F(BaixaTest, ReceivedChequeReleasedOrRefused)
{
    struct Caso {
        int status;
        const char* mensagem;
        const char* statusDepois;
    };
    const Caso casos[] = {
        {1, "<sem exceção>", "6"},
        {3, "-Cancelamento da Baixa não permitido.\r\nCheque de terceiro repassado ou depositado.", "3"},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.status);
        Titulo t;
        t.chave = ++chave;
        t.numero = QStringLiteral("T-%1").arg(chave);
        NovoTitulo(t);
        auto titulo = Carrega(t.chave);
        const qint64 baixa = Recebe(titulo.get(), {"130.00", 180});
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR WHERE FK_ORIGEMDOCID = :B", {{"B", baixa}}), "0");
        Credita("5.00", 100, "P", 50, baixa);
        m_db.Execute({QStringLiteral("INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, FK_CHEQUETERCEIROSTATUS) "
                                     "VALUES (%1, %2)").arg(chave).arg(caso.status),
                      QStringLiteral("INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, "
                                     "FK_CRECDOCBAIXA, FK_CHEQUETERCEIRO) VALUES (%1, %2, %1)").arg(chave).arg(baixa)});
        const QString antes = Adiantamentos().join(',');
        EXPECT_EQ(MensagemDe([&] { Cancela(titulo.get(), baixa); }), QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(Coluna("SELECT FK_CHEQUETERCEIROSTATUS FROM FINCHEQUETERCEIRO WHERE PK_CHEQUETERCEIRO = :K",
                         {{"K", chave}}),
                  caso.statusDepois);
        if (caso.status == 1)
            EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINADIANTAMENTOCLI WHERE FK_ORIGEMDOCID = :B AND TIPO = 'R'",
                             {{"B", baixa}}),
                      "0");
        else
            EXPECT_EQ(Adiantamentos().join(','), antes);
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINADIANTAMENTOCLI WHERE FK_ORIGEMDOCID = :B AND TIPO = 'P'",
                         {{"B", baixa}}),
                  "1");
    }
}

// Refusals at posting roll the whole receipt back.
TEST_F(BaixaTest, RefusedPostingWritesNothing)
{
    Titulo t;
    t.conta = 0;
    NovoTitulo(t);
    auto titulo = Carrega(1);
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Recebimento r;
        r.conta = 0;
        Lanca(titulo.get(), r);
        EXPECT_EQ(MensagemDe([&] { titulo->EfetuaBaixa(true, false); }),
                  QString::fromUtf8("-Erro na execução da baixa do documento !\r\n>> -Título lançado sem \"Conta "
                                    "Corrente\" !\r\nSelecione o título individualmente e informe a conta corrente "
                                    "para \"Baixa\" !"));
    }
    EXPECT_EQ(Fotografia(), antes);
    // The same entity, the account given, posts the receipt once.
    {
        TKxTransacao tx(C());
        TKxDataSet* ds = titulo->Baixa()->DataSet();
        ds->Edit();
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->Post();
        titulo->EfetuaBaixa(true, false);
        tx.Commit();
    }
    EXPECT_EQ(Estado(), "100.00/100.00/10");
    EXPECT_EQ(Coluna("SELECT COUNT(*) || '/' || CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR"), "1/100.00");
}

// Validation of the receipt row: its messages, and the question on a value
// far above the balance (No stops the save).
TEST_F(BaixaTest, ValidationOfTheReceipt)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    TfinCRecDocBaixa* baixa = titulo->Baixa();
    struct Caso {
        const char* nome;
        std::function<void(TKxDataSet*)> muda;
        const char* erro;
    };
    const Caso casos[] = {
        {"before the issue date", [](TKxDataSet* ds) { ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 1)); },
         "Data de Recebimento (01/03/2026) não pode ser inferior a Data de Emissão (02/03/2026)"},
        {"no value", [](TKxDataSet* ds) { ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec("0")); },
         "\"Valor Recebido\" deve ser maior que zero!"},
        {"advance above the balance", [](TKxDataSet* ds) { ds->FieldByName("VALORADIANTAMENTO")->SetAsBCD(Dec("10")); },
         "Valor de Adiantamento é maior do que o Saldo do Cliente !"},
        {"discount above the value", [](TKxDataSet* ds) { ds->FieldByName("VALORDESCONTO")->SetAsBCD(Dec("60")); },
         "\"Valor Desconto\" não pode ser superior ao Valor Recebido!"},
        {"net 0 by deposit",
         [](TKxDataSet* ds) {
             ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
             ds->FieldByName("VALORABATIMENTO")->SetAsBCD(Dec("50"));
         },
         "Baixa permitida somente em \"Espécie\", \"Compensação de Títulos\" ou \"Saldo de Antecipação\"."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec("50"));
        caso.muda(ds);
        EXPECT_FALSE(baixa->Save());
        EXPECT_TRUE(baixa->ErrorText().contains(QString::fromUtf8(caso.erro))) << baixa->ErrorText().toStdString();
        ds->Cancel();
    }
    // Net 0 in cash is accepted.
    baixa->Insert();
    TKxDataSet* ds = baixa->DataSet();
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 10));
    ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec("50"));
    ds->FieldByName("VALORABATIMENTO")->SetAsBCD(Dec("50"));
    EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    ds->Cancel();

    TKxScriptedMessageSink sink{IDNO};
    baixa->Insert();
    ds = baixa->DataSet();
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 10));
    ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec("200"));
    EXPECT_EQ(MensagemDe([&] { baixa->Save(); }),
              QString::fromUtf8("-Erro na validação das informações !\r\n>> Operation aborted"));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.contains("Saldo à Receber:   100.00")) << sink.Last().Text.toStdString();
}

// A reversal (document type 140) by a return note: its own occurrence text, the
// company's loss account, and no bank movement. Sales' commission service,
// when installed, is called for the title inside the receipt.
TEST_F(BaixaTest, ReversalGoesToTheLossAccountWithoutMovement)
{
    m_db.Execute({"INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO, CONTAPADRAOPERDA) "
                  "VALUES (9, 1, '9999-9', 'PERDAS', '1')"});
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    QList<qint64> comissoes;
    TfinCRecDocBaixa::InstalaAtualizaComissaoPrevista(
        [&](TKxConnection* c, qint64 chave) {
            EXPECT_TRUE(c->InTransaction());
            comissoes << chave;
        });
    const qint64 baixa = Recebe(titulo.get(), {"100.00", 140});
    TfinCRecDocBaixa::InstalaAtualizaComissaoPrevista(nullptr);
    EXPECT_EQ(comissoes, QList<qint64>{1});
    EXPECT_EQ(Ocorrencias(1), QStringList{"10/ESTORNO REALIZADO"});
    EXPECT_EQ(Coluna("SELECT FK_CONTACORRENTE FROM FINCRECDOCBAIXA WHERE PK_CRECDOCBAIXA = :B", {{"B", baixa}}), "9");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTACORR"), "0");
}

// The movement carries the title's apportionment in proportion, in cents: rows
// that make up the title add up to the movement; a title apportioned only in
// part passes on only that part.
TEST_F(BaixaTest, MovementApportionmentAddsUpToTheMovement)
{
    const struct {
        const char* rateios;
        const char* recebido;
        const char* esperado;
    } casos[] = {
        {"33.34,33.33,33.33", "10.00", "11/1/3.33,12/1/3.33,13/2/3.34"},
        {"60.00", "50.00", "11/1/30.00"},
        {"30.00,30.00", "100.00", "11/1/30.00,12/1/30.00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.rateios);
        m_db.Execute({"DELETE FROM FINMOVCTACORRAPROPRATEIO", "DELETE FROM FINMOVCTACORR",
                      "DELETE FROM FINCRECDOCBAIXALINK", "DELETE FROM FINCRECDOCBAIXA",
                      "DELETE FROM FINCRECOCORRENCIA", "DELETE FROM FINCRECAPROPRATEIO", "DELETE FROM FINCREC"});
        NovoTitulo(Titulo{});
        const QStringList valores = QString::fromLatin1(caso.rateios).split(',');
        for (int i = 0; i < valores.size(); ++i)
            kxsql::Exec(C(),
                        "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, "
                        "VALORRATEIO) VALUES (:K, 1, :A, :C, CAST(:V AS NUMERIC(18,2)))",
                        {{"K", i + 1}, {"A", 11 + i}, {"C", i < 2 ? 1 : 2}, {"V", valores[i]}});
        auto titulo = Carrega(1);
        Recebe(titulo.get(), {caso.recebido});
        EXPECT_EQ(Coluna("SELECT LIST(R, ',') FROM (SELECT FK_APROPFINAN || '/' || FK_CENTROCUSTO || '/' || "
                         "CAST(VALORRATEIO AS NUMERIC(18,2)) AS R FROM FINMOVCTACORRAPROPRATEIO ORDER BY FK_APROPFINAN)"),
                  QString::fromLatin1(caso.esperado));
    }
}

// Two workstations receive the same open title at once: the first commits;
// the second, waiting on the title row, is refused and writes nothing.
void DuasEstacoes(TKxConnection* primeira, TKxConnection* segunda, const std::function<QString(const QString&)>& coluna)
{
    TKxConnection* anterior = TKxConnection::GetDefault();
    TKxConnection::SetDefault(primeira);
    auto tituloA = TEntidadeCustom::Create<TfinCRec>();
    ASSERT_TRUE(tituloA->Load(1));
    TKxConnection::SetDefault(segunda);
    auto tituloB = TEntidadeCustom::Create<TfinCRec>();
    ASSERT_TRUE(tituloB->Load(1));
    TKxConnection::SetDefault(primeira);

    const auto lanca = [](TfinCRec* titulo, const char* valor) {
        TfinCRecDocBaixa* baixa = titulo->Baixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTRECEBIMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOREC")->SetAsBCD(Dec(valor));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    };

    primeira->StartTransaction();
    lanca(tituloA.get(), "30.00");
    tituloA->EfetuaBaixa(true, false);

    std::atomic<bool> terminou{false};
    QString erro;
    segunda->StartTransaction();
    lanca(tituloB.get(), "20.00");
    std::thread outra([&] {
        try {
            tituloB->EfetuaBaixa(true, false);
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
            segunda->Rollback();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second receipt did not wait for the title row";
    primeira->Commit();
    outra.join();
    TKxConnection::SetDefault(anterior);

    EXPECT_EQ(erro, QString::fromUtf8(TfinCRecDocBaixa::MsgTituloAlterado));
    EXPECT_EQ(coluna("SELECT CAST(VALORRECEBIDO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCREC"), "30.00/9");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "1");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXALINK"), "1");
    EXPECT_EQ(coluna("SELECT COUNT(*) || '/' || CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)) FROM FINMOVCTACORR"),
              "1/30.00");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA"), "1");
}

TEST_F(BaixaTest, ConcurrentReceiptsOnOneTitleOneIsRefused)
{
    NovoTitulo(Titulo{});
    DuasEstacoes(m_db.NewConnection(), m_db.NewConnection(),
                 [&](const QString& sql) { return Coluna(sql); });
}

// A stale title (received elsewhere after it was loaded) is refused without waiting.
TEST_F(BaixaTest, TitleReceivedElsewhereSinceLoadedIsRefused)
{
    NovoTitulo(Titulo{});
    auto velho = Carrega(1);
    auto outro = Carrega(1);
    Recebe(outro.get(), {"30.00"});
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Lanca(velho.get(), {"20.00"});
        EXPECT_EQ(MensagemDe([&] { velho->EfetuaBaixa(true, false); }),
                  QString::fromUtf8(TfinCRecDocBaixa::MsgTituloAlterado));
    }
    EXPECT_EQ(Fotografia(), antes);
    // Loaded again, it is received.
    auto novo = Carrega(1);
    Recebe(novo.get(), {"20.00"});
    EXPECT_EQ(Estado(), "50.00/50.00/9");
}

// The same race through the server, as workstations meet in an office.
TEST(BaixaConcorrente, ThroughTheServerOneIsRefused)
{
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("baixa"));
    estacoes.Executa(
        {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (100, 'CLIENTE TESTE', '1', '1')",
         fintestes::kContaCaixa,
         "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
         "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, "
         "FK_CONTACORRENTE) VALUES (1, 1, 100, 'T-1', 'TITULO DE TESTE', 'R$', '1', 100, 1, 1000, '2026-03-02', "
         "'2026-04-02', '2026-04-02', 100, 1)"});
    DuasEstacoes(estacoes.Primeira(), estacoes.Segunda(), [&](const QString& sql) { return estacoes.Coluna(sql); });
}

} // namespace
