// Write-offs of payable titles: kind, amounts, situation, occurrence, the bank
// movement with its apportionment, the supplier's advance row, each exact to
// the cent and written whole or not at all, and a write-off posted only once.
#include "cpag_fixture.h"
#include "fincpagdocbaixa.h"

#include "kxmessagesink.h"
#include "notasaida.h"

#include <functional>
#include <optional>

namespace {

using namespace cpagtest;

struct Pagamento {
    const char* valor = "100.00";
    int forma = 40;
    QDate data = QDate(2026, 3, 10);
    const char* adiantamento = "0";
    const char* numero = "";
    int conta = 1;
};

class BaixaTest : public CPagTest {
protected:
    // The write-off typed and saved on the title's entity, not posted.
    qint64 Lanca(TfinCPag* titulo, const Pagamento& p)
    {
        TfinCPagDocBaixa* baixa = titulo->DocBaixa();
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(p.forma);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(p.conta);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(p.data);
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(p.valor));
        ds->FieldByName("VALORADIANTAMENTO")->SetAsBCD(Dec(p.adiantamento));
        if (*p.numero)
            ds->FieldByName("NUMDOCTOPAG")->SetAsString(QString::fromLatin1(p.numero));
        EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
        return ds->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt();
    }

    // Typed, saved and posted in one committed transaction.
    qint64 Paga(TfinCPag* titulo, const Pagamento& p, bool geraMovimento = true, TNotaSaida* nota = nullptr)
    {
        TKxTransacao tx(titulo->Connection());
        const qint64 chave = Lanca(titulo, p);
        titulo->EfetuaBaixa(geraMovimento, nota);
        tx.Commit();
        return chave;
    }

    void Credita(const char* valor, qint64 fornecedor = 200, const char* tipo = "P")
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINADIANTAMENTOCLI (FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTADIANTAMENTO, VALOR, "
                    "TIPOMOVTO, DESCRICAO, TIPO) VALUES (:C, 1000, 1, '2026-03-01', CAST(:V AS NUMERIC(18,4)), 'C', "
                    "'CREDITO', :T)",
                    {{"C", fornecedor}, {"V", QString::fromLatin1(valor)}, {"T", QString::fromLatin1(tipo)}});
    }

    // "paid/gross paid/situation" of the stored title.
    QString Estado(qint64 titulo = 1) const
    {
        const auto l = kxsql::Select(C(),
                                     "SELECT CAST(VALORPAGO AS NUMERIC(18,2)), CAST(VALORBRUTOPAGO AS NUMERIC(18,2)), "
                                     "FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = :K",
                                     {{"K", titulo}});
        return l[0][0].toString() + "/" + l[0][1].toString() + "/" + l[0][2].toString();
    }

    // "origin/kind/value" of the payables' advance rows, in key order.
    QStringList Adiantamentos() const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(),
                                           "SELECT FK_ORIGEMDOC, TIPOMOVTO, CAST(VALOR AS NUMERIC(18,2)) FROM "
                                           "FINADIANTAMENTOCLI WHERE TIPO = 'P' ORDER BY PK_ADIANTAMENTOCLI"))
            r << l[0].toString() + "/" + l[1].toString().trimmed() + "/" + l[2].toString();
        return r;
    }

    // "count/sum" of the bank movements.
    QString Movimentos() const
    {
        return Coluna("SELECT COUNT(*) || '/' || COALESCE(CAST(SUM(VALORMOVTO) AS NUMERIC(18,2)), 0) "
                      "FROM FINMOVCTACORR");
    }

    QString RateiosMovimento() const
    {
        return Coluna("SELECT LIST(R, ',') FROM (SELECT CAST(VALORRATEIO AS NUMERIC(18,2)) AS R FROM "
                      "FINMOVCTACORRAPROPRATEIO ORDER BY PK_MOVCTACORRAPROPRATEIO)");
    }

    // Whatever a write-off writes, to tell that a refused one wrote nothing.
    QString Fotografia() const
    {
        return Estado() + "|" + Coluna("SELECT DTLIQUIDACAO FROM FINCPAG WHERE PK_CPAG = 1") + "|" +
               Coluna("SELECT LIST(PK_CPAGDOCBAIXA || ':' || COALESCE(FK_SITUACAO, 0), ',') FROM FINCPAGDOCBAIXA") +
               "|" + QString::number(Conta("FINCPAGDOCBAIXALINK")) + "|" + Movimentos() + "|" +
               QString::number(Conta("FINMOVCTACORRAPROPRATEIO")) + "|" + QString::number(Conta("FINCPAGOCORRENCIA")) +
               "|" + Adiantamentos().join(',');
    }
};

// One write-off on a title of 100: what it does to the title, its occurrence,
// the bank movement and its apportionment, and the supplier's advance.
TEST_F(BaixaTest, PostingByKindOfWriteOff)
{
    struct Caso {
        const char* nome;
        Pagamento pagamento;
        const char* estado;
        const char* ocorrencia;
        bool liquidado;
        const char* movimento;
        const char* rateios = "";
        const char* rateiosMovimento = "<null>";
        const char* credito = "";
        QStringList adiantamentos = {};
        int resposta = 0;
    };
    const Caso casos[] = {
        {"100.00 pays it in full", {"100.00"}, "100.00/100.00/10", "10/BAIXA TOTAL REALIZADA", true, "1/100.00"},
        {"99.999 cut to cents is partial", {"99.999"}, "100.00/100.00/9", "9/BAIXA PARCIAL REALIZADA", false,
         "1/100.00"},
        {"cheque form waits for the cheque", {"100.00", 20}, "0.00/0.00/20",
         "20/BAIXA TOTAL REALIZADA, AGUARDANDO EMISSÃO DE CHEQUE", false, "0/0.00"},
        {"borderô waits for the borderô", {"40.00", 125}, "0.00/0.00/22",
         "22/BAIXA PARCIAL REALIZADA, AGUARDANDO EMISSÃO DE BORDERÔ", false, "0/0.00"},
        {"renegotiation", {"100.00", 160, QDate(2026, 3, 10), "0", "RENEGOCIADO"}, "100.00/100.00/26",
         "26/BAIXA POR RENEGOCIAçãO REALIZADA", false, "0/0.00"},
        {"50 with 10 of advance", {"50.00", 40, QDate(2026, 3, 10), "10.00"}, "40.00/50.00/9",
         "9/BAIXA PARCIAL REALIZADA", false, "1/40.00", "70.00,30.00", "28.00,12.00", "10.00",
         {"1000/C/10.00", "60/D/-10.00"}},
        {"three equal rows add up to the movement", {"100.00"}, "100.00/100.00/10", "10/BAIXA TOTAL REALIZADA", true,
         "1/100.00", "33.3333,33.3333,33.3333", "33.33,33.33,33.34"},
        {"200 on 100, confirmed, is counted", {"200.00"}, "200.00/200.00/10", "10/BAIXA TOTAL REALIZADA", true,
         "1/200.00", "", "<null>", "", {}, IDYES},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM FINMOVCTACORRAPROPRATEIO", "DELETE FROM FINMOVCTACORR",
                      "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA", "DELETE FROM FINCPAGOCORRENCIA",
                      "DELETE FROM FINCPAGAPROPRATEIO", "DELETE FROM FINCPAG", "DELETE FROM FINADIANTAMENTOCLI"});
        NovoTitulo(Titulo{});
        for (const QString& valor : QString::fromLatin1(caso.rateios).split(',', Qt::SkipEmptyParts))
            NovoRateio(1, 11, 1, valor.toLatin1().constData());
        if (*caso.credito)
            Credita(caso.credito);
        auto titulo = Carrega(1);
        TKxScriptedMessageSink sink;
        if (caso.resposta)
            sink.Answer(caso.resposta);
        const qint64 baixa = Paga(titulo.get(), caso.pagamento);
        EXPECT_EQ(sink.Count(), caso.resposta ? 1 : 0);
        EXPECT_EQ(Estado(), QString::fromLatin1(caso.estado));
        EXPECT_EQ(Ocorrencias(1), QStringList{QString::fromUtf8(caso.ocorrencia)});
        EXPECT_EQ(Coluna("SELECT DTLIQUIDACAO FROM FINCPAG WHERE PK_CPAG = 1"),
                  caso.liquidado ? QStringLiteral("2026-03-10") : QStringLiteral("<null>"));
        // The write-off carries the kind the title got.
        EXPECT_EQ(Coluna("SELECT FK_SITUACAO || '/' || FK_USUARIOS FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :B",
                         {{"B", baixa}}),
                  QString::fromLatin1(caso.estado).section('/', 2) + "/1");
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG = 1 AND FK_CPAGDOCBAIXA = :B",
                         {{"B", baixa}}),
                  "1");
        EXPECT_EQ(Movimentos(), QString::fromLatin1(caso.movimento));
        if (QString::fromLatin1(caso.movimento) != "0/0.00") {
            EXPECT_EQ(Coluna("SELECT FK_ORIGEMDOC || '/' || FK_ORIGEMDOCID || '/' || TIPOMOVTO || '/' || FK_SITUACAO "
                             "|| '/' || DTMOVTO || '/' || NUMDOCTO || '/' || FK_CLIFOR FROM FINMOVCTACORR"),
                      QStringLiteral("60/%1/D/1/2026-03-10/P-1/200").arg(baixa));
        }
        EXPECT_EQ(RateiosMovimento(), QString::fromLatin1(caso.rateiosMovimento));
        EXPECT_EQ(Adiantamentos(), caso.adiantamentos);
    }
}

// A title that is itself an advance credits the supplier with what it paid.
TEST_F(BaixaTest, PayingAnAdvanceTitleCreditsTheSupplier)
{
    Titulo t;
    t.tipoDoc = 60;
    NovoTitulo(t);
    auto titulo = Carrega(1);
    const qint64 baixa = Paga(titulo.get(), {"80.00"});
    EXPECT_EQ(Adiantamentos(), QStringList{"60/C/80.00"});
    EXPECT_EQ(TfinCPag::SaldoAdiantamento(200, C()), Dec("80"));
    EXPECT_EQ(Coluna("SELECT FK_ORIGEMDOCID FROM FINADIANTAMENTOCLI WHERE TIPO = 'P'").toLongLong(), baixa);
}

// A posted write-off is posted once: a second posting of it, or of a
// cancelled one, is refused with nothing written. One waiting for its cheque
// is posted again when the cheque is issued, and is then counted.
TEST_F(BaixaTest, WriteOffIsPostedOnlyOnce)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Paga(titulo.get(), {"60.00"});
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        EXPECT_EQ(MensagemDe([&] { titulo->EfetuaBaixa(true); }), QString::fromUtf8("-Baixa já efetuada!"));
    }
    EXPECT_EQ(Fotografia(), antes);
    // The same write-off held by another entity, as a second screen holds it.
    auto outro = Carrega(1);
    ASSERT_TRUE(outro->DocBaixa()->Load(titulo->DocBaixa()->DataSet()->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt()));
    EXPECT_EQ(MensagemDe([&] { outro->EfetuaBaixa(true); }), QString::fromUtf8("-Baixa já efetuada!"));
    EXPECT_EQ(Fotografia(), antes);

    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3");
    auto terceiro = Carrega(1);
    ASSERT_TRUE(terceiro->DocBaixa()->Load(titulo->DocBaixa()->DataSet()->FieldByName("PK_CPAGDOCBAIXA")->AsLargeInt()));
    EXPECT_EQ(MensagemDe([&] { terceiro->EfetuaBaixa(true); }), QString::fromUtf8("-Baixa já efetuada!"));
}

TEST_F(BaixaTest, ChequeWriteOffIsCountedWhenTheChequeIsIssued)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const qint64 baixa = Paga(titulo.get(), {"100.00", 20});
    EXPECT_EQ(Estado(), "0.00/0.00/20");
    // The cheque issue loads the waiting write-off and posts it, moving nothing itself.
    auto emissao = Carrega(1);
    ASSERT_TRUE(emissao->DocBaixa()->Load(baixa));
    {
        TKxTransacao tx(C());
        emissao->EfetuaBaixa(false);
        tx.Commit();
    }
    EXPECT_EQ(Estado(), "100.00/100.00/10");
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAGDOCBAIXA"), "10");
    EXPECT_EQ(Ocorrencias(1), (QStringList{QString::fromUtf8("20/BAIXA TOTAL REALIZADA, AGUARDANDO EMISSÃO DE CHEQUE"),
                                           "10/BAIXA TOTAL REALIZADA"}));
    EXPECT_EQ(Conta("FINCPAGDOCBAIXALINK"), 1);
    EXPECT_EQ(Movimentos(), "0/0.00");
    EXPECT_EQ(MensagemDe([&] { emissao->EfetuaBaixa(false); }), QString::fromUtf8("-Baixa já efetuada!"));
}

// A reversal by a return note, then its cancelling while the note is being
// cancelled: the cancelling subtracts, and the title is open again (part paid
// while something paid remains, else pending), without a liquidation date.
TEST_F(BaixaTest, SubtractingPostingReopensTheTitle)
{
    struct Caso {
        const char* pagoAntes;
        const char* estorno;
        const char* estadoEstornado;
        const char* estadoFinal;
    };
    const Caso casos[] = {
        {"", "100.00", "100.00/100.00/10", "0.00/0.00/1"},
        {"30.00", "70.00", "100.00/100.00/10", "30.00/30.00/9"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.estorno);
        m_db.Execute({"DELETE FROM FINMOVCTACORR", "DELETE FROM FINCPAGDOCBAIXALINK", "DELETE FROM FINCPAGDOCBAIXA",
                      "DELETE FROM FINCPAGOCORRENCIA", "DELETE FROM FINCPAG"});
        NovoTitulo(Titulo{});
        auto titulo = Carrega(1);
        if (*caso.pagoAntes)
            Paga(titulo.get(), {caso.pagoAntes});
        TNotaSaida nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsString(TPedidoNota::numero, QStringLiteral("777"));
        Paga(titulo.get(), {caso.estorno, 140, QDate(2026, 3, 12), "0", "Estorno"}, true, &nota);
        EXPECT_EQ(Estado(), QString::fromLatin1(caso.estadoEstornado));
        EXPECT_EQ(Ocorrencias(1).last(), "10/ESTORNO REALIZADO PELA NF. 777");
        EXPECT_EQ(Coluna("SELECT DTLIQUIDACAO FROM FINCPAG WHERE PK_CPAG = 1"), "2026-03-12");

        nota.SetFieldAsDateTime(TNotaSaida::dataCancelamento, QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
        ASSERT_TRUE(TfinCPagDocBaixa::NotaEmCancelamento(&nota));
        Paga(titulo.get(), {caso.estorno, 141, QDate(2026, 3, 20), "0", "Cancelamento"}, true, &nota);
        EXPECT_EQ(Estado(), QString::fromLatin1(caso.estadoFinal));
        EXPECT_EQ(Ocorrencias(1).last(),
                  QString::fromLatin1(caso.estadoFinal).section('/', 2) + "/CANCELAMENTO DO ESTORNO REALIZADO PELA NF. 777");
        EXPECT_EQ(Coluna("SELECT DTLIQUIDACAO FROM FINCPAG WHERE PK_CPAG = 1"), "<null>");
        // Reversals never move the account.
        EXPECT_EQ(Movimentos(), *caso.pagoAntes ? "1/30.00" : "0/0.00");
    }
}

// Card operators pay on a fixed day and credit some days later; a day the
// month lacks is its last day.
TEST(BaixaDataMovimento, CardPaymentDayAndDaysToCredit)
{
    const struct {
        QDate pagamento;
        int dia;
        int dias;
        QDate movimento;
    } casos[] = {
        {QDate(2026, 3, 15), 10, 2, QDate(2026, 4, 12)}, {QDate(2026, 3, 5), 10, 2, QDate(2026, 3, 12)},
        {QDate(2026, 3, 10), 10, 2, QDate(2026, 3, 12)}, {QDate(2026, 4, 15), 31, 0, QDate(2026, 4, 30)},
        {QDate(2026, 3, 31), 31, 1, QDate(2026, 4, 1)},  {QDate(2026, 1, 31), 30, 0, QDate(2026, 2, 28)},
        {QDate(2026, 3, 15), 0, 3, QDate(2026, 3, 18)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pagamento.toString(Qt::ISODate).toStdString() + " dia " + std::to_string(caso.dia));
        EXPECT_EQ(TfinCPagDocBaixa::DataMovimento(caso.pagamento, caso.dia, caso.dias), caso.movimento);
    }
}

TEST_F(BaixaTest, CardDay31InAprilMovesOnTheMonthsLastDay)
{
    TipoDoc(900, true, 31, 0);
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    Paga(titulo.get(), {"100.00", 900, QDate(2026, 4, 15)});
    EXPECT_EQ(Coluna("SELECT DTMOVTO || '/' || FK_TIPODOC FROM FINMOVCTACORR"), "2026-04-30/900");
}

// A failure after the movement (here, the title's own write) rolls the whole
// write-off back; the same entity posts it once the cause is gone.
TEST_F(BaixaTest, FailureAfterTheMovementLeavesNothing)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_CPAG 'falha forcada'",
                  "CREATE TRIGGER FINCPAG_FALHA FOR FINCPAG ACTIVE BEFORE UPDATE POSITION 99 AS BEGIN "
                  "IF (NEW.VALORPAGO <> OLD.VALORPAGO) THEN EXCEPTION E_TESTE_CPAG; END"});
    NovoTitulo(Titulo{});
    NovoRateio(1, 11, 1, "70.00");
    NovoRateio(1, 12, 1, "30.00");
    Credita("10.00");
    auto titulo = Carrega(1);
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Lanca(titulo.get(), {"50.00", 40, QDate(2026, 3, 10), "10.00"});
        const QString erro = MensagemDe([&] { titulo->EfetuaBaixa(true); });
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-Erro na execução da baixa do documento !\r\n>> ")) &&
                    erro.contains("falha forcada"))
            << erro.toStdString();
    }
    EXPECT_EQ(Fotografia(), antes);
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 0);
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);

    m_db.Execute({"DROP TRIGGER FINCPAG_FALHA"});
    {
        TKxTransacao tx(C());
        titulo->EfetuaBaixa(true);
        tx.Commit();
    }
    EXPECT_EQ(Estado(), "40.00/50.00/9");
    EXPECT_EQ(Movimentos(), "1/40.00");
    EXPECT_EQ(RateiosMovimento(), "28.00,12.00");
    EXPECT_EQ(Adiantamentos(), (QStringList{"1000/C/10.00", "60/D/-10.00"}));
    EXPECT_EQ(Ocorrencias(1), QStringList{"9/BAIXA PARCIAL REALIZADA"});
}

// After a failure the caller may type the write-off again on the same entity,
// as the write-off screen and the transfer do: only the new row is written,
// not the failed one left in memory as well, whether the failure came before
// anything was written (title changed elsewhere) or after the movement.
TEST_F(BaixaTest, WriteOffTypedAgainAfterAFailureIsWrittenOnce)
{
    const struct {
        const char* caso;
        std::function<void(TKxTestDatabase&)> falha, conserto;
        const char* erro;
    } casos[] = {
        {"alterado por outro usuario",
         [](TKxTestDatabase& db) { kxsql::Exec(db.NewConnection(), "UPDATE FINCPAG SET VALORJUROS = 1"); },
         [](TKxTestDatabase& db) { kxsql::Exec(db.NewConnection(), "UPDATE FINCPAG SET VALORJUROS = 0"); },
         "alterado por outro"},
        {"falha depois do movimento",
         [](TKxTestDatabase& db) {
             db.Execute({"CREATE EXCEPTION E_TESTE_CPAG 'falha forcada'",
                              "CREATE TRIGGER FINCPAG_FALHA FOR FINCPAG ACTIVE BEFORE UPDATE POSITION 99 AS BEGIN "
                              "IF (NEW.VALORPAGO <> OLD.VALORPAGO) THEN EXCEPTION E_TESTE_CPAG; END"});
         },
         [](TKxTestDatabase& db) { db.Execute({"DROP TRIGGER FINCPAG_FALHA"}); },
         "falha forcada"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        kxsql::Exec(C(), "DELETE FROM FINCPAG");
        NovoTitulo(Titulo{});
        auto titulo = Carrega(1);
        caso.falha(m_db);
        {
            TKxTransacao tx(C());
            Lanca(titulo.get(), {"60.00"});
            const QString erro = MensagemDe([&] { titulo->EfetuaBaixa(true); });
            EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.erro))) << erro.toStdString();
        }
        EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
        caso.conserto(m_db);
        const qint64 chave = Paga(titulo.get(), {"60.00"});
        EXPECT_EQ(Coluna("SELECT LIST(PK_CPAGDOCBAIXA || ':' || COALESCE(FK_SITUACAO, 0), ',') FROM FINCPAGDOCBAIXA"),
                  QString::number(chave) + ":9");
        EXPECT_EQ(Conta("FINCPAGDOCBAIXALINK"), 1);
        EXPECT_EQ(Estado(), "60.00/60.00/9");
        EXPECT_EQ(Movimentos(), "1/60.00");
        EXPECT_EQ(Ocorrencias(1), QStringList{"9/BAIXA PARCIAL REALIZADA"});
        for (const char* tabela : {"FINMOVCTACORR", "FINCPAGOCORRENCIA", "FINCPAGDOCBAIXALINK", "FINCPAGDOCBAIXA"})
            kxsql::Exec(C(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabela));
    }
}

// A title written off elsewhere since it was loaded is refused at once, with
// nothing written; loaded again, it is written off.
TEST_F(BaixaTest, TitlePaidElsewhereSinceLoadedIsRefused)
{
    NovoTitulo(Titulo{});
    auto velho = Carrega(1);
    auto outro = Carrega(1);
    Paga(outro.get(), {"30.00"});
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Lanca(velho.get(), {"20.00"});
        EXPECT_EQ(MensagemDe([&] { velho->EfetuaBaixa(true); }),
                  QString::fromUtf8("-Título alterado por outro usuário! Carregue-o novamente."));
    }
    EXPECT_EQ(Fotografia(), antes);
    auto novo = Carrega(1);
    Paga(novo.get(), {"20.00"});
    EXPECT_EQ(Estado(), "50.00/50.00/9");
}

// Posting without an account on the write-off or on its title is refused whole.
TEST_F(BaixaTest, WriteOffWithoutAnyAccountIsRefused)
{
    Titulo t;
    t.conta = 0;
    NovoTitulo(t);
    auto titulo = Carrega(1);
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Lanca(titulo.get(), {"100.00", 40, QDate(2026, 3, 10), "0", "", 0});
        EXPECT_EQ(MensagemDe([&] { titulo->EfetuaBaixa(true); }),
                  QString::fromUtf8("-Erro na execução da baixa do documento !\r\n>> -Título lançado sem \"Conta "
                                    "Corrente\" !\r\nSelecione o título individualmente e informe a conta corrente "
                                    "para \"Baixa\" !"));
    }
    EXPECT_EQ(Fotografia(), antes);
}

// The user is checked again when posting: one gone since the write-off was
// typed posts nothing.
TEST_F(BaixaTest, PostingByAUserNoLongerRegisteredIsRefused)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    const QString antes = Fotografia();
    {
        TKxTransacao tx(C());
        Lanca(titulo.get(), {"100.00"});
        RunTimeSession()->GetERPInfo()->IdCooperador = 999;
        const QString erro = MensagemDe([&] { titulo->EfetuaBaixa(true); });
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        EXPECT_EQ(erro, QString::fromUtf8("-Erro na execução da baixa do documento !\r\n>> -Usuário ID [999] "
                                          "inexistente na tabela de Usuários [\"WFCOOPERADOR\"]"));
    }
    EXPECT_EQ(Fotografia(), antes);
}

// The checks of a write-off row, and the question on a payment far above the
// balance (No stops the save).
TEST_F(BaixaTest, ValidationOfTheWriteOff)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    TfinCPagDocBaixa* baixa = titulo->DocBaixa();
    struct Caso {
        const char* nome;
        std::function<void(TKxDataSet*)> muda;
        const char* erro;
    };
    const Caso casos[] = {
        {"no payment date", [](TKxDataSet* ds) { ds->FieldByName("DTPAGAMENTO")->Clear(); },
         "Obrigatório informar o Campo \"Data de Pagamento\" !"},
        {"before the emission",
         [](TKxDataSet* ds) { ds->FieldByName("DTPAGAMENTO")->SetAsDate(QDate(2026, 3, 1)); },
         "Data de Pagamento em \"01/03/2026\" não pode ser inferior a Data de Emissão em \"02/03/2026\" do título "
         "(P-1)"},
        {"no payment form", [](TKxDataSet* ds) { ds->FieldByName("FK_TIPODOC")->Clear(); },
         "Obrigatório informar o Campo \"Forma Pagamento\" !"},
        {"no value", [](TKxDataSet* ds) { ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec("0")); },
         "\"Valor Pago\" deve ser maior que zero!"},
        {"advance above the supplier's balance",
         [](TKxDataSet* ds) { ds->FieldByName("VALORADIANTAMENTO")->SetAsBCD(Dec("10")); },
         "Valor de Adiantamento é maior do que o Saldo do Fornecedor !"},
        {"discount above the value", [](TKxDataSet* ds) { ds->FieldByName("VALORDESCONTO")->SetAsBCD(Dec("60")); },
         "\"Valor Desconto\" não pode ser superior ao valor pago!"},
        {"deductions above the value",
         [](TKxDataSet* ds) {
             ds->FieldByName("VALORDESCONTO")->SetAsBCD(Dec("30"));
             ds->FieldByName("VALORABATIMENTO")->SetAsBCD(Dec("30"));
         },
         "\"O total de deduções\" não pode ser superior ao valor pago!"},
        {"net 0 by a form that is not cash",
         [](TKxDataSet* ds) {
             ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
             ds->FieldByName("VALORABATIMENTO")->SetAsBCD(Dec("50"));
         },
         "Baixa permitida somente em \"Espécie\" ou \"Compensação de Títulos\""},
        {"other deductions without description",
         [](TKxDataSet* ds) { ds->FieldByName("VALOROUTRASDEDUC")->SetAsBCD(Dec("5")); },
         "\"Descrição da Dedução\" é obrigatória quanto o valor de \"Outras Deduções\" está preenchido!"},
    };
    const auto novo = [&](const char* valor) {
        baixa->Insert();
        TKxDataSet* ds = baixa->DataSet();
        ds->FieldByName("FK_TIPODOC")->SetAsInteger(40);
        ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
        ds->FieldByName("DTPAGAMENTO")->SetAsDate(QDate(2026, 3, 10));
        ds->FieldByName("VALORDOCTOPAG")->SetAsBCD(Dec(valor));
        return ds;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKxDataSet* ds = novo("50");
        caso.muda(ds);
        EXPECT_FALSE(baixa->Save());
        EXPECT_TRUE(baixa->ErrorText().contains(QString::fromUtf8(caso.erro))) << baixa->ErrorText().toStdString();
        ds->Cancel();
    }
    // Net 0 in cash is accepted; a cheque's number stamps its issue date.
    TKxDataSet* ds = novo("50");
    ds->FieldByName("VALORABATIMENTO")->SetAsBCD(Dec("50"));
    EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    ds->Cancel();
    ds = novo("50");
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(20);
    ds->FieldByName("NUMDOCTOPAG")->SetAsString("000123");
    EXPECT_TRUE(baixa->Save()) << baixa->ErrorText().toStdString();
    EXPECT_EQ(ds->FieldByName("DTEMISSAODOCTO")->AsDate(), QDate(2026, 3, 10));
    ds->Cancel();

    TKxScriptedMessageSink sink{IDNO};
    ds = novo("200");
    EXPECT_EQ(MensagemDe([&] { baixa->Save(); }),
              QString::fromUtf8("-Erro na validação das informações !\r\n>> Operation aborted"));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.contains(QString::fromUtf8("Saldo à Pagar:   100.00\r\nValor do Pagto.: 200.00")))
        << sink.Last().Text.toStdString();
    ds->Cancel();

    RunTimeSession()->GetERPInfo()->IdCooperador = 999;
    novo("50");
    EXPECT_EQ(MensagemDe([&] { baixa->Save(); }),
              QString::fromUtf8("-Erro na validação das informações !\r\n>> -Usuário ID [999] inexistente na tabela "
                                "de Usuários [\"WFCOOPERADOR\"]"));
    RunTimeSession()->GetERPInfo()->IdCooperador = 1;
}

// The newest write-off that is not cancelled, of a form when one is given;
// and one link per title and write-off however often it is written.
TEST_F(BaixaTest, LastWriteOffAndOneLinkPerPair)
{
    NovoTitulo(Titulo{});
    auto titulo = Carrega(1);
    EXPECT_EQ(titulo->UltimaBaixa(), 0);
    const qint64 dinheiro = Paga(titulo.get(), {"10.00"});
    const qint64 cheque = Paga(Carrega(1).get(), {"10.00", 20});
    auto atual = Carrega(1);
    EXPECT_EQ(atual->UltimaBaixa(), cheque);
    EXPECT_EQ(atual->UltimaBaixa(40), dinheiro);
    EXPECT_EQ(atual->UltimaBaixa(125), 0);
    kxsql::Exec(C(), "UPDATE FINCPAGDOCBAIXA SET FK_SITUACAO = 3 WHERE PK_CPAGDOCBAIXA = :B", {{"B", cheque}});
    EXPECT_EQ(atual->UltimaBaixa(), dinheiro);

    atual->GravaLinkBaixa(dinheiro);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGDOCBAIXALINK WHERE FK_CPAGDOCBAIXA = :B", {{"B", dinheiro}}), "1");
}

} // namespace
