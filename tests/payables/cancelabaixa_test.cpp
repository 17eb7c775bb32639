// Undoing payable write-offs: a cancelled write-off leaves its title as it
// was before it, with its movement reversed, its cheque cancelled with the
// cheque's other write-offs and its advance given back; a write-off is
// cancelled once. Reversals of pending titles and the write-off of a returned
// note's titles, and the undoing of that when the return note is cancelled.
#include "cpag_fixture.h"
#include "fincpagdocbaixa.h"

#include "estacoesservidor.h"
#include "notasaida.h"


#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace cpagtest;

// The inputs `Paga` types: the amount, the payment kind (FK_TIPODOC) and the part of the amount
// taken from the supplier's advance (VALORADIANTAMENTO).
struct Pagamento {
    const char* valor = "100.00";
    int forma = 40;
    const char* adiantamento = "0";
};

// The write-off typed, saved and posted on the title's entity, in a
// transaction of its own.
qint64 Paga(TfinCPag* titulo, const Pagamento& p)
{
    // The scoped transaction spans the save and the posting. It is committed only after
    // `EfetuaBaixa` returns.
    TKxTransacao tx(titulo->Connection());
    TfinCPagDocBaixa* baixa = titulo->DocBaixa();
    baixa->Insert();
    TKxDataSet* ds = baixa->DataSet();
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(p.forma);
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ds->FieldByName("DTPAGAMENTO")->SetAsDate(QDate(2026, 3, 10));
    ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(p.valor));
    ds->FieldByName("VALORADIANTAMENTO")->SetAsBCD(Dec(p.adiantamento));
    EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    // The write-off key is read after Save and before posting, so the caller can later load and
    // cancel this same write-off.
    const qint64 chave = ds->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt();
    titulo->EfetuaBaixa(true, nullptr);
    tx.Commit();
    return chave;
}

// Fixture helpers for cancelling write-offs and for reading back what a cancelling changed.
class CancelaBaixaTest : public CPagTest {
protected:
    // The write-off cancelled as the write-off list does: the title loaded,
    // the write-off loaded on the title's write-off entity.
    void Cancela(qint64 titulo, qint64 baixa)
    {
        // `Cancela` loads a fresh title entity, so it does not reuse any entity that posted the
        // payment.
        auto t = Carrega(titulo);
        ASSERT_TRUE(t->DocBaixa()->Load(baixa));
        EXPECT_TRUE(t->DocBaixa()->CancelaBaixa());
    }

    // "paid/gross paid/situation/liquidation" of the stored title.
    QString Estado(qint64 titulo = 1) const
    {
        // The state packed in one string. With the first test's 100.00 payment of which 10.00 came
        // from the advance, the result is "90.00/100.00/10/10/03": 90 paid in money, 100 gross,
        // situation 10, and the date 2026-03-10 shown as dd/MM. A null liquidation date reads "-".
        const auto l = kxsql::Select(C(),
                                     "SELECT CAST(VALORPAGO AS NUMERIC(18,2)), CAST(VALORBRUTOPAGO AS NUMERIC(18,2)), "
                                     "FK_SITUACAO, DTLIQUIDACAO FROM FINCPAG WHERE PK_CPAG = :K",
                                     {{"K", titulo}});
        return l[0][0].toString() + "/" + l[0][1].toString() + "/" + l[0][2].toString() + "/" +
               (l[0][3].isNull() ? QStringLiteral("-") : l[0][3].toDate().toString("dd/MM"));
    }

    // The supplier's advance balance: the sum of its rows of TIPO 'P', or 0.00 when there are
    // none.
    QString Saldo(qint64 fornecedor = 200) const
    {
        return Coluna("SELECT CAST(COALESCE(SUM(VALOR), 0) AS NUMERIC(18,2)) FROM FINADIANTAMENTOCLI "
                      "WHERE FK_CLIFOR = :F AND TIPO = 'P'",
                      {{"F", fornecedor}});
    }

    // Everything a cancelling may touch, to compare before and after a refusal.
    QString Fotografia() const
    {
        // The same six queries are run before and after a refused cancelling, and their results
        // are joined by '|'. Any row added, removed or with a changed situation makes the two
        // strings differ.
        QStringList r;
        for (const char* sql :
             {"SELECT LIST(PK_CPAG || ':' || FK_SITUACAO || ':' || VALORPAGO || ':' || VALORBRUTOPAGO) FROM FINCPAG",
              "SELECT LIST(PK_CPAGDOCBAIXA || ':' || FK_SITUACAO) FROM FINCPAGDOCBAIXA",
              "SELECT LIST(PK_MOVCTACORR || ':' || FK_SITUACAO) FROM FINMOVCTACORR",
              "SELECT COUNT(*) FROM FINCPAGOCORRENCIA", "SELECT COUNT(*) FROM FINADIANTAMENTOCLI",
              "SELECT LIST(PK_CHEQUE || ':' || SITUACAOCHEQUE) FROM FINCHEQUE"})
            r << Coluna(QString::fromLatin1(sql));
        return r.join('|');
    }

    // A cheque that paid titles 1..n (each a write-off of `valor` issued from
    // a cheque, so counted), with its one movement of origin 110.
    void Cheque(int titulos, const char* valor)
    {
        // Cheque 7 of 300 and its single movement are inserted directly. Each title `i` is then
        // made fully paid, with write-off key `i` of kind 20 linked both to title `i` and to
        // cheque 7. For example, `Cheque(3, "100.00")` gives titles 1..3 and write-offs 1..3, all
        // on the one movement.
        m_db.Execute({"INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, DTEMISSAO, "
                      "SITUACAOCHEQUE) VALUES (7, '000123', 300, 1, '2026-03-10', 1)",
                      "INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                      "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_TIPODOC, NUMDOCTO, NUMDOCTOORIGEM) "
                      "VALUES (1, 1, 1, '2026-03-10', 300, 'D', 1, 110, 7, 20, '000123', '000123')"});
        for (int i = 1; i <= titulos; ++i) {
            Titulo t;
            t.chave = i;
            t.numero = QStringLiteral("P-%1").arg(i);
            t.valor = valor;
            t.situacao = 10;
            t.pago = valor;
            NovoTitulo(t);
            // `K` is both the title key and the write-off key, so title `i` is paid by write-off
            // `i`.
            const QVariantMap p{{"K", i}, {"V", QString::fromLatin1(valor)}};
            kxsql::Exec(C(),
                        "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_CONTACORRENTE, FK_TIPODOC, FK_SITUACAO, "
                        "FK_USUARIOS, DTPAGAMENTO, NUMDOCTOPAG, VALORDOCTOPAG) VALUES (:K, 1, 20, 10, 1, "
                        "'2026-03-10', '000123', CAST(:V AS NUMERIC(18,4)))",
                        p);
            kxsql::Exec(C(), "INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:K, :K)", p);
            kxsql::Exec(C(), "INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, :K)", p);
        }
    }
};

TEST_F(CancelaBaixaTest, ACancelledWriteOffLeavesTheTitleAsBefore)
{
    // An advance credit of 10 for supplier 200, for the payment below to use.
    NovoTitulo(Titulo{});
    kxsql::Exec(C(),
                "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTADIANTAMENTO, VALOR, "
                "TIPOMOVTO, DESCRICAO, TIPO) VALUES (200, 1000, 1, '2026-03-01', 10, 'C', 'CREDITO', 'P')");
    auto titulo = Carrega(1);
    // 100.00 of kind 40, of which 10.00 comes from the advance, which the test then expects to be
    // used up.
    const qint64 baixa = Paga(titulo.get(), {"100.00", 40, "10.00"});
    ASSERT_EQ(Estado(), "90.00/100.00/10/10/03");
    ASSERT_EQ(Saldo(), "0.00");

    Cancela(1, baixa);
    EXPECT_EQ(Estado(), "0.00/0.00/1/-");
    EXPECT_EQ(Saldo(), "10.00");
    // The cancelled write-off is kept, with situation 3 and its user.
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || FK_USUARIOS FROM FINCPAGDOCBAIXA"), "3/1");
    // The payment's single movement is expected in situation 4 after the cancelling.
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINMOVCTACORR"), "4");
    const QString texto = QString::fromUtf8("BAIXA TÍTULO CANCELADA");
    const QStringList ocorrencias = Ocorrencias(1);
    // The occurrences are the posting's and the two written by the cancelling; `mid(1)` skips the
    // posting's.
    ASSERT_EQ(ocorrencias.size(), 3);
    EXPECT_EQ(ocorrencias.mid(1), (QStringList{"1/" + texto, "3/" + texto}));
}

TEST_F(CancelaBaixaTest, CancellingOneOfTwoPaymentsLeavesTheOther)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    // Two partial payments of 30.00 and 20.00; only the second is cancelled.
    Paga(titulo.get(), {"30.00"});
    const qint64 segunda = Paga(titulo.get(), {"20.00"});
    Cancela(1, segunda);
    // 30.00 stays paid, situation 9 and no liquidation date, as if only the first payment had been
    // made.
    EXPECT_EQ(Estado(), "30.00/30.00/9/-");
    // The first movement keeps situation 1 and only the second moves to 4.
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM (SELECT FK_SITUACAO FROM FINMOVCTACORR ORDER BY PK_MOVCTACORR)"),
              "1,4");
}

// The posting counted the payment rounded to cents; the cancelling takes
// back the same, so no tenth of a cent stays paid.
TEST_F(CancelaBaixaTest, CancellingAPaymentInTenthsOfACentLeavesNothingPaid)
{
    NovoTitulo(Titulo{});
    // 99.999 is expected to show as 100.00 paid once posted.
    const qint64 baixa = Paga(Carrega(1).get(), {"99.999"});
    ASSERT_EQ(Estado(), "100.00/100.00/9/-");
    Cancela(1, baixa);
    // Read without the cast to two places, so any fraction of a cent left paid would show in the
    // four decimals.
    EXPECT_EQ(Coluna("SELECT VALORPAGO || '/' || VALORBRUTOPAGO || '/' || FK_SITUACAO FROM FINCPAG"),
              "0.0000/0.0000/1");
}

// Whether a write-off was ever counted is its own kind, not the title's
// situation: with 40 in cash and 60 waiting for its cheque (title in 20),
// the cash one takes its 40 back and the waiting one takes nothing.
TEST_F(CancelaBaixaTest, AWaitingWriteOffWasNeverCounted)
{
    struct Caso {
        const char* nome;
        bool dinheiro;
        bool cheque;
        // Which of the two write-offs in `baixas` is cancelled.
        int cancela;  // 0 the cash one, 1 the cheque one
        const char* esperado;
    };
    const Caso casos[] = {
        {"waiting alone", false, true, 1, "0.00/0.00/1/-"},
        {"waiting after cash", true, true, 1, "40.00/40.00/9/-"},
        {"cash while another waits", true, true, 0, "0.00/0.00/1/-"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from empty tables and a new title 1.
        m_db.Execute({"DELETE FROM FINMOVCTAOCORRENCIA", "DELETE FROM FINMOVCTACORR", "DELETE FROM FINCPAGOCORRENCIA",
                      "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA", "DELETE FROM FINCPAG"});
        NovoTitulo(Titulo{});
        auto titulo = Carrega(1);
        // Index 0 holds the cash write-off and index 1 the cheque one; an unused slot stays 0 and
        // no case cancels it.
        qint64 baixas[2] = {0, 0};
        if (caso.dinheiro)
            baixas[0] = Paga(titulo.get(), {"40.00"});
        if (caso.cheque)
            baixas[1] = Paga(titulo.get(), {caso.dinheiro ? "60.00" : "100.00", 20});
        // Every case reaches the same title situation, 20, before cancelling, so the title's
        // situation alone cannot tell which write-off was counted.
        ASSERT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG"), "20");
        Cancela(1, baixas[caso.cancela]);
        EXPECT_EQ(Estado(), caso.esperado);
    }
}

TEST_F(CancelaBaixaTest, ACheckOfThreeTitlesCancelsThemAllAndReversesOnce)
{
    Cheque(3, "100.00");
    // Title 2's write-off 2 is cancelled; because it came from cheque 7, the test expects all
    // three titles to be undone.
    Cancela(2, 2);
    for (qint64 t = 1; t <= 3; ++t)
        EXPECT_EQ(Estado(t), "0.00/0.00/1/-") << t;
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAGDOCBAIXA"), "3,3,3");
    // The single movement of the cheque is reversed once, not once per title.
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINMOVCTACORR"), "4");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINMOVCTAOCORRENCIA WHERE FK_SITUACAO = 4"), "1");
    // The test expects the cheque in situation 3, with a cancel date of today and kind 20.
    EXPECT_EQ(Coluna("SELECT SITUACAOCHEQUE || '/' || CASE WHEN DTCANCELAMENTO = CURRENT_DATE THEN 'HOJE' END "
                     "|| '/' || FK_TIPODOC FROM FINCHEQUE"),
              "3/HOJE/20");
}

// Of a cheque's write-offs, one cancelled before is skipped, not cancelled again.
TEST_F(CancelaBaixaTest, ACheckBatchSkipsItsCancelledWriteOffs)
{
    Cheque(2, "50.00");
    // Write-off 1 is marked cancelled and title 1 reset by hand, as a cancelling done earlier
    // would leave them.
    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3 WHERE PK_CPAGDOCBAIXA = 1");
    kxsql::Exec(C(), "UPDATE FINCPAG SET FK_SITUACAO = 1, VALORPAGO = 0, VALORBRUTOPAGO = 0 WHERE PK_CPAG = 1");
    Cancela(2, 2);
    EXPECT_EQ(Estado(1), "0.00/0.00/1/-");
    EXPECT_EQ(Estado(2), "0.00/0.00/1/-");
    // Nothing is written for title 1, because its write-off was skipped.
    EXPECT_EQ(Ocorrencias(1), QStringList());
}

TEST_F(CancelaBaixaTest, AReceivedChequePassedOnGoesBackToThePortfolio)
{
    NovoTitulo(Titulo{});
    // Third-party cheque 5 with status 3. The payment of kind 180 is linked to it after posting.
    m_db.Execute({"INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, FK_CHEQUETERCEIROSTATUS) "
                  "VALUES (5, '991', 100, 3)"});
    auto titulo = Carrega(1);
    const qint64 baixa = Paga(titulo.get(), {"100.00", 180});
    kxsql::Exec(C(), "INSERT INTO FINCPAGCHEQUETERCEIROLINK (PK_CPAGCHEQUETERCEIROLINK, FK_CPAGDOCBAIXA, "
                     "FK_CHEQUETERCEIRO) VALUES (1, :B, 5)",
                {{"B", baixa}});
    Cancela(1, baixa);
    EXPECT_EQ(Estado(), "0.00/0.00/1/-");
    // After the cancelling, the cheque's status is 1 and its link to the write-off is removed.
    EXPECT_EQ(Coluna("SELECT FK_CHEQUETERCEIROSTATUS FROM FINCHEQUETERCEIRO"), "1");
    EXPECT_EQ(Conta("FINCPAGCHEQUETERCEIROLINK"), 0);
}

TEST_F(CancelaBaixaTest, RefusalsChangeNothing)
{
    // In each case the write-off is loaded as the screen holds it, then the database is changed by
    // `prepara`, and the cancelling must throw the given message and leave every table as it was.
    struct Caso {
        const char* nome;
        std::function<void(qint64 baixa)> prepara;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"a reconciled movement",
         [&](qint64) { kxsql::Exec(C(), "UPDATE FINMOVCTACORR SET FK_SITUACAO = 2, DTCONCILIACAO = '2026-03-11'"); },
         "-Estorno não permitido ! Movimento já Conciliado !"},
        {"a write-off cancelled elsewhere",
         [&](qint64 baixa) {
             // A second entity cancels the write-off, so the one in `titulo` is loaded but stale.
             auto t = Carrega(1);
             ASSERT_TRUE(t->DocBaixa()->Load(baixa));
             t->DocBaixa()->CancelaBaixa();
         },
         "-Baixa já cancelada!"},
        {"a title paid elsewhere since", [&](qint64) { Paga(Carrega(1).get(), {"10.00"}); },
         TfinCPagDocBaixa::MsgTituloAlterado},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM FINMOVCTAOCORRENCIA", "DELETE FROM FINMOVCTACORR", "DELETE FROM FINCPAGOCORRENCIA",
                      "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA", "DELETE FROM FINCPAG"});
        NovoTitulo(Titulo{});
        // A partial payment of 60.00, so the third case's extra 10.00 still fits in the title.
        const qint64 baixa = Paga(Carrega(1).get(), {"60.00"});
        // Loaded as the screen holds it, before the other change.
        auto titulo = Carrega(1);
        ASSERT_TRUE(titulo->DocBaixa()->Load(baixa));
        caso.prepara(baixa);
        // The snapshot is taken after `prepara`, so only the refused cancelling is compared.
        const QString antes = Fotografia();
        EXPECT_EQ(MensagemDe([&] { titulo->DocBaixa()->CancelaBaixa(); }), QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(Fotografia(), antes);
    }
}

// Two workstations cancel the same write-off at once: the first commits, the
// second waits on the write-off row and is refused with nothing written.
void DuasEstacoes(TKxConnection* primeira, TKxConnection* segunda, qint64 baixa,
                  const std::function<QString(const QString&)>& coluna)
{
    // Same shape as the posting race, but both connections load title 1 and the same write-off,
    // and each tries to cancel it.
    TKxConnection* anterior = TKxConnection::GetDefault();
    // `carrega` leaves its connection as the default; the line after the two calls puts `primeira`
    // back.
    const auto carrega = [baixa](TKxConnection* c) {
        TKxConnection::SetDefault(c);
        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        EXPECT_TRUE(titulo->Load(1));
        EXPECT_TRUE(titulo->DocBaixa()->Load(baixa));
        return titulo;
    };
    auto tituloA = carrega(primeira);
    auto tituloB = carrega(segunda);
    TKxConnection::SetDefault(primeira);

    // The first cancelling runs in an open transaction, so it holds the write-off row until the
    // commit.
    primeira->StartTransaction();
    tituloA->DocBaixa()->CancelaBaixa();
    std::atomic<bool> terminou{false};
    QString erro;
    segunda->StartTransaction();
    std::thread outra([&] {
        try {
            tituloB->DocBaixa()->CancelaBaixa();
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
            segunda->Rollback();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the second cancelling did not wait for the write-off row";
    primeira->Commit();
    outra.join();
    TKxConnection::SetDefault(anterior);

    // After the first commit, the waiting cancelling finds the write-off already cancelled.
    EXPECT_EQ(erro, QString::fromUtf8("-Baixa já cancelada!"));
    // Everything shows one cancelling only: nothing paid, one cancelled write-off, one reversed
    // movement and one reversal occurrence.
    EXPECT_EQ(coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) || '/' || FK_SITUACAO FROM FINCPAG"), "0.00/1");
    EXPECT_EQ(coluna("SELECT LIST(FK_SITUACAO) FROM FINCPAGDOCBAIXA"), "3");
    EXPECT_EQ(coluna("SELECT LIST(FK_SITUACAO) FROM FINMOVCTACORR"), "4");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINMOVCTAOCORRENCIA WHERE FK_SITUACAO = 4"), "1");
    // The posting's occurrence and the two of one cancelling.
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM FINCPAGOCORRENCIA"), "3");
}

TEST_F(CancelaBaixaTest, ConcurrentCancellingsOneIsRefused)
{
    // The payment is posted on the fixture's connection and committed before the race starts.
    NovoTitulo(Titulo{});
    const qint64 baixa = Paga(Carrega(1).get(), {"100.00"});
    DuasEstacoes(m_db.NewConnection(), m_db.NewConnection(), baixa, [&](const QString& sql) { return Coluna(sql); });
}

// The same race through the server, as workstations meet in an office.
TEST(CancelaBaixaConcorrente, ThroughTheServerOneIsRefused)
{
    // With no server available, the test is skipped and reports the reason.
    if (const QString motivo = TEstacoesServidor::Indisponivel(); !motivo.isEmpty())
        GTEST_SKIP() << motivo.toStdString();
    TEstacoesServidor estacoes(QStringLiteral("cancelabaixa"));
    // The server is seeded with the same supplier, account and title 1 of 100 as the posting race.
    estacoes.Executa(
        {"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'FORNECEDOR TESTE', '0', '1')",
         fintestes::kContaCaixa,
         "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
         "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
         "FK_CONTACORRENTE) VALUES (1, 1, 200, 'P-1', 'TITULO DE TESTE', 'R$', '1', 100, 1, 1000, '2026-03-02', "
         "'2026-03-02', '2026-04-02', '2026-04-02', 100, 1)"});
    // The title is loaded and paid before the race, through whatever connection is the default at
    // that point.
    auto titulo = TEntidadeCustom::Create<TfinCPag>();
    ASSERT_TRUE(titulo->Load(1));
    const qint64 baixa = Paga(titulo.get(), {"100.00"});
    DuasEstacoes(estacoes.Primeira(), estacoes.Segunda(), baixa,
                 [&](const QString& sql) { return estacoes.Coluna(sql); });
    titulo.reset();
}

// Helpers for titles created by an incoming note and written off by its return note.
class DevolucaoTest : public CancelaBaixaTest {
protected:
    // Titles 1..n of incoming note 500 (origin 220), in key order.
    void Titulos(const QVector<std::pair<const char*, int>>& titulos)
    {
        // Each pair is an amount and a situation. For example, `{{"20.00", 1}, {"30.00", 10}}`
        // gives NF-1 of 20 in situation 1 and NF-2 of 30 in situation 10, already fully paid; all
        // are given origin 220.
        for (int i = 0; i < titulos.size(); ++i) {
            Titulo t;
            t.chave = i + 1;
            t.numero = QStringLiteral("NF-%1").arg(i + 1);
            t.valor = titulos[i].first;
            t.situacao = titulos[i].second;
            t.origem = 220;
            if (titulos[i].second == 10)
                t.pago = titulos[i].first;
            NovoTitulo(t);
        }
        // This update has no WHERE, so every title in FINCPAG gets note 500.
        kxsql::Exec(C(), "UPDATE FINCPAG SET FK_ORIGEMDOCID = 500");
    }

    void RetDevBaixaFin(bool ligado)
    {
        // Switches the RETDEVBAIXAFIN setting on or off; the warning-only test runs with it off.
        kxsql::Exec(C(), "UPDATE CONFIGGERAL SET RETDEVBAIXAFIN = :B", {{"B", ligado ? "1" : "0"}});
    }

    // Return note of number 123 and the total given; marked as being
    // cancelled when asked. Never saved.
    void Nota(TNotaSaida& nota, const char* total, bool cancelando = false)
    {
        // The return note gets key 900, number 123 and its total. A cancel date is set only when
        // `cancelando` is true, which giving a return back requires.
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TPedidoNota::pk_pedidoNota, 900);
        nota.SetFieldAsInteger(TPedidoNota::numero, 123);
        nota.SetFieldDecimal(TPedidoNota::totalGeral, Dec(total));
        if (cancelando)
            nota.SetFieldAsDateTime(TNotaSaida::dataCancelamento, QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    }

    QStringList Estados() const
    {
        QStringList r;
        // Reads titles 1..count, which relies on the keys being contiguous from 1, as `Titulos`
        // creates them.
        for (qint64 t = 1; t <= Conta("FINCPAG"); ++t)
            r << Estado(t);
        return r;
    }
};

TEST_F(DevolucaoTest, AReturnWritesTheTitlesOffLastToFirstAndItsCancellingGivesItBack)
{
    // Two open titles of 20 and a return of 30.
    Titulos({{"20.00", 1}, {"20.00", 1}});
    RetDevBaixaFin(true);
    QString aviso;
    {
        TNotaSaida nota;
        Nota(nota, "30.00");
        TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota);
    }
    // Written off from the last title backwards: title 2 takes its full 20 and is liquidated
    // today, and title 1 takes the remaining 10.
    EXPECT_EQ(Estados(), (QStringList{"10.00/10.00/9/-", "20.00/20.00/10/" +
                                                             QDate::currentDate().toString("dd/MM")}));
    // Two write-offs of kind 140 marked "Estorno", title 2's first, and no account movement.
    EXPECT_EQ(Coluna("SELECT LIST(R, ',') FROM (SELECT L.FK_CPAG || '/' || BX.FK_TIPODOC || '/' || BX.NUMDOCTOPAG "
                     "AS R FROM FINCPAGDOCBAIXA BX JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = "
                     "BX.PK_CPAGDOCBAIXA ORDER BY BX.PK_CPAGDOCBAIXA)"),
              "2/140/Estorno,1/140/Estorno");
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
    EXPECT_TRUE(aviso.startsWith(QString::fromUtf8("Ocorreu devolução da Nota 500, por meio da Nota de Devolução 123 "
                                                   "\r\nSe faz necessário verificar a questão financeira dos "
                                                   "seguinte títulos: \r\nBaixado por devolução: ")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QString::fromUtf8("Título: NF-2, Valor: 20,00 Valor Recebido: 20,00")))
        << aviso.toStdString();
    EXPECT_TRUE(Ocorrencias(2).last().endsWith(QString::fromUtf8("ESTORNO REALIZADO PELA NF. 123")));

    // The return note cancelled: each title gets back what the return took.
    {
        TNotaSaida nota;
        Nota(nota, "30.00", true);
        // The same note, now being cancelled, passed with kind 141 to give back what the return
        // took.
        TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota, 141);
    }
    EXPECT_EQ(Estados(), (QStringList{"0.00/0.00/1/-", "0.00/0.00/1/-"}));
    // One give-back write-off of kind 141 for each title.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXA WHERE FK_TIPODOC = 141 AND NUMDOCTOPAG = 'Cancelamento'"),
              "2");
}

// Cancelling the write-off that gave a return back takes the amounts again.
TEST_F(DevolucaoTest, CancellingAGivenBackReturnTakesItAgain)
{
    Titulos({{"20.00", 1}});
    RetDevBaixaFin(true);
    QString aviso;
    {
        TNotaSaida nota;
        Nota(nota, "20.00");
        TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota);
    }
    {
        TNotaSaida nota;
        Nota(nota, "20.00", true);
        // The 20.00 return is given back, so the title is open again.
        TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota, 141);
    }
    ASSERT_EQ(Estado(), "0.00/0.00/1/-");
    // Cancelling the kind 141 write-off takes the 20.00 again; the test then expects situation 9
    // with no liquidation date.
    Cancela(1, Coluna("SELECT PK_CPAGDOCBAIXA FROM FINCPAGDOCBAIXA WHERE FK_TIPODOC = 141").toLongLong());
    EXPECT_EQ(Estado(), "20.00/20.00/9/-");
}

// Giving a return back is refused on a return note not being cancelled: its
// write-offs would add instead.
TEST_F(DevolucaoTest, GivingBackNeedsTheReturnNoteBeingCancelled)
{
    // The title is already paid; the refusal must come before anything is written.
    Titulos({{"20.00", 10}});
    RetDevBaixaFin(true);
    QString aviso;
    TNotaSaida nota;
    Nota(nota, "20.00");
    EXPECT_EQ(MensagemDe([&] { TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota, 141); }),
              QString::fromUtf8("-Nota de devolução não está em cancelamento!"));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
}

TEST_F(DevolucaoTest, WithoutTheParameterOnlyTheWarning)
{
    Titulos({{"20.00", 1}, {"20.00", 1}});
    // With the setting off, only the general warning is built and no title is touched.
    RetDevBaixaFin(false);
    QString aviso;
    TNotaSaida nota;
    Nota(nota, "30.00");
    TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota);
    EXPECT_EQ(aviso, QString::fromUtf8("Ocorreu devolução da Nota 500, por meio da Nota de Devolução 123 \r\n"
                                       "Se faz necessário verificar a questão financeira dos títulos."));
    EXPECT_EQ(Estados(), (QStringList{"0.00/0.00/1/-", "0.00/0.00/1/-"}));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
}

// A return larger than what is open writes nothing off by value.
TEST_F(DevolucaoTest, AReturnAboveTheOpenBalancesWritesNothingOff)
{
    // Only title 1, with 20, is open, and the return of 30 exceeds it.
    Titulos({{"20.00", 1}, {"20.00", 10}});
    RetDevBaixaFin(true);
    QString aviso;
    TNotaSaida nota;
    Nota(nota, "30.00");
    TfinCPag::BaixaPorDevolucao(500, 220, aviso, &nota);
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    // The warning carries one line for each of the two titles it could not write off.
    EXPECT_EQ(aviso.count(QString::fromUtf8("NÃO pode ser Baixado pela devolução: ")), 2) << aviso.toStdString();
}

TEST_F(DevolucaoTest, ReversingANotesTitlesSkipsTheCancelled)
{
    // Titles 1 and 3 are in situation 3 and are skipped; only title 2 is written off, in full, as
    // "Estorno".
    Titulos({{"20.00", 3}, {"30.00", 1}, {"40.00", 3}});
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    cpag->EstornaTitulosOrigem(500, 220);
    EXPECT_EQ(Estados(), (QStringList{"0.00/0.00/3/-", "30.00/30.00/10/" + QDate::currentDate().toString("dd/MM"),
                                      "0.00/0.00/3/-"}));
    EXPECT_EQ(Coluna("SELECT FK_TIPODOC || '/' || NUMDOCTOPAG FROM FINCPAGDOCBAIXA"), "140/Estorno");
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
}

// A note's titles are reversed all or none: a paid one stops the others.
TEST_F(DevolucaoTest, ReversingANoteWithAPaidTitleReversesNone)
{
    // One of the two titles is paid, so the reversal throws before any write-off is made.
    Titulos({{"20.00", 1}, {"30.00", 10}});
    auto cpag = TEntidadeCustom::Create<TfinCPag>();
    EXPECT_EQ(MensagemDe([&] { cpag->EstornaTitulosOrigem(500, 220); }),
              QString::fromUtf8("-Título já consta como pago, não pode ser estonado!"));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    EXPECT_EQ(Estado(1), "0.00/0.00/1/-");
}

TEST_F(DevolucaoTest, APaidTitleIsNotReversed)
{
    // A single paid title reversed directly is refused the same way.
    Titulos({{"20.00", 10}});
    auto titulo = Carrega(1);
    EXPECT_EQ(MensagemDe([&] { titulo->Estorna(); }),
              QString::fromUtf8("-Título já consta como pago, não pode ser estonado!"));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
}

} // namespace
