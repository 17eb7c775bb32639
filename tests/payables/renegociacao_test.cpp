// Renegotiating a payable title: new instalments and the old title's
// write-off by renegotiation, all or nothing.
#include "cpag_fixture.h"

#include "renegociacaocpaghandle.h"

#include "kxclientdataset.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"

#include <vector>

namespace {

using namespace cpagtest;

// One instalment of the plan: its document number, its value as decimal text read through Dec, and
// its due date.
struct Parcela {
    const char* titulo;
    const char* valor;
    QDate vencimento;
};

// Every test starts from title 1 of 300.00 with 100.00 paid, so 200.00 is open, apportioned
// 180/120 over appropriations 1 and 2; a recording wait sink captures the progress calls.
class RenegociacaoTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        // 300.00 with 100.00 paid, spread 180/120 over two appropriations.
        NovoTitulo({.chave = 1, .valor = "300.00", .numero = QStringLiteral("OLD-1"), .situacao = 9, .pago = "100.00"});
        NovoRateio(1, 1, 5, "180.00");
        NovoRateio(1, 2, 6, "120.00");
        // The sink pushes "show <text> <max>", "step" and "hide" into m_espera; the previous sink
        // is kept so TearDown can put it back before the captured this goes away.
        m_anterior = KxSetWaitSink({[this](const QString& texto, int max) { m_espera << QStringLiteral("show %1 %2").arg(texto).arg(max); },
                                    [this] { m_espera << QStringLiteral("step"); },
                                    [this] { m_espera << QStringLiteral("hide"); }});
    }

    void TearDown() override { KxSetWaitSink(m_anterior); }

    // The wizard's plan: one row per new instalment.
    std::unique_ptr<TKxClientDataSet> Plano(const std::vector<Parcela>& parcelas)
    {
        auto ds = std::make_unique<TKxClientDataSet>();
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        ds->FieldDefs() = {def("titulo", ftString, 30), def("valor", ftBCD, 4, 18), def("dtvencto", ftDate)};
        ds->CreateDataSet();
        for (const Parcela& p : parcelas) {
            ds->Append();
            ds->FieldByName(QStringLiteral("titulo"))->SetAsString(QString::fromLatin1(p.titulo));
            ds->FieldByName(QStringLiteral("valor"))->SetAsBCD(Dec(p.valor));
            ds->FieldByName(QStringLiteral("dtvencto"))->SetAsDate(p.vencimento);
            ds->Post();
        }
        return ds;
    }

    // Days counted from DATE(), the same day the tests expect as issue and write-off date, so
    // nothing depends on a fixed calendar day.
    QDate Daqui(int dias) const { return C()->DATE().addDays(dias); }

    // Everything the renegotiation may write, as text, to compare before and after.
    QString Retrato() const
    {
        QStringList partes;
        for (const char* sql :
             {"SELECT PK_CPAG, NUMDOCTO, FK_SITUACAO, VALORPARCELA, VALORPAGO, DTLIQUIDACAO FROM FINCPAG ORDER BY 1",
              "SELECT FK_CPAG, FK_APROPFINAN, VALORRATEIO FROM FINCPAGAPROPRATEIO ORDER BY 1, 2",
              "SELECT PK_CPAGDOCBAIXA, FK_SITUACAO, VALORDOCTOPAG FROM FINCPAGDOCBAIXA ORDER BY 1",
              "SELECT FK_CPAG, FK_CPAGDOCBAIXA FROM FINCPAGDOCBAIXALINK ORDER BY 1, 2",
              "SELECT FK_CPAG, FK_SITUACAO, DESCRICAO FROM FINCPAGOCORRENCIA ORDER BY 1, 2, 3",
              "SELECT PK_MOVCTACORR FROM FINMOVCTACORR ORDER BY 1"}) {
            for (const auto& linha : kxsql::Select(C(), QString::fromLatin1(sql))) {
                QStringList campos;
                for (const QVariant& v : linha)
                    campos << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
                partes << campos.join(QLatin1Char('|'));
            }
            partes << QStringLiteral("--");
        }
        return partes.join(QLatin1Char('\n'));
    }

    // Progress calls recorded by the sink installed in SetUp.
    QStringList m_espera;
    // The sink in place before SetUp, restored by TearDown.
    TKxWaitSink m_anterior;
};

TEST_F(RenegociacaoTest, ThreeInstalmentsReplaceTheOpenBalance)
{
    auto antigo = Carrega(1);
    // The plan adds up to 210.00, more than the 200.00 open; the write-off below still carries
    // 200.00.
    auto plano = Plano({{"R-1", "70.00", Daqui(30)}, {"R-2", "70.00", Daqui(60)}, {"R-3", "70.00", Daqui(90)}});
    // The CRLF in the note is kept verbatim in the write-off's OBSERVACAO.
    TRenegociacaoCPagHandle::GeraParcelas(plano.get(), antigo.get(), QStringLiteral("ACORDO\r\nEM 3 VEZES"));

    // Three new titles of 70, pending, nothing paid, the old supplier and account.
    const auto novos = kxsql::Select(C(), "SELECT PK_CPAG, NUMDOCTO, FK_SITUACAO, VALORPARCELA, VALORPAGO, FK_CLIFOR, "
                                          "FK_CONTACORRENTE, DTVENCIMENTO, DTPREVISAOPAG, DTEMISSAO, FK_ORIGEMDOC "
                                          "FROM FINCPAG WHERE PK_CPAG <> 1 ORDER BY NUMDOCTO");
    ASSERT_EQ(novos.size(), 3);
    // Rows come sorted by NUMDOCTO, so index i is R-(i+1) and falls due 30×(i+1) days ahead, with
    // the forecast date equal to the due date.
    for (int i = 0; i < 3; ++i) {
        const auto& n = novos[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(n[1].toString(), QStringLiteral("R-%1").arg(i + 1));
        EXPECT_EQ(n[2].toInt(), 1);
        EXPECT_EQ(Txt(n[3].value<TKxDecimal>()), QStringLiteral("70.00"));
        EXPECT_EQ(Txt(n[4].value<TKxDecimal>()), QStringLiteral("0.00"));
        // Supplier 200 and account 1 come from the old title; origin 1000 is asserted for each new
        // title.
        EXPECT_EQ(n[5].toInt(), 200);
        EXPECT_EQ(n[6].toInt(), 1);
        EXPECT_EQ(n[7].toDate(), Daqui(30 * (i + 1)));
        EXPECT_EQ(n[8].toDate(), Daqui(30 * (i + 1)));
        EXPECT_EQ(n[9].toDate(), Daqui(0));
        EXPECT_EQ(n[10].toInt(), 1000);
        const qint64 chave = kxsql::Key(n[0]);
        // The old shares 180/120 of 300, on 70.
        EXPECT_EQ(Coluna("SELECT LIST(CAST(VALORRATEIO AS NUMERIC(18,2)), ';') FROM (SELECT VALORRATEIO FROM "
                         "FINCPAGAPROPRATEIO WHERE FK_CPAG = :T ORDER BY FK_APROPFINAN)",
                         {{"T", chave}}),
                  QStringLiteral("42.00;28.00"));
        // Each new title gets exactly one occurrence, its recording.
        EXPECT_EQ(Ocorrencias(chave), QStringList{QStringLiteral("1/GRAVAÇÃO DE TÍTULO")});
    }

    // The old title: one write-off of its 200 open, by renegotiation, no movement.
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), QStringLiteral("26"));
    // The old title ends in 26 with a single linked write-off: situation 26, the 200.00 open, type
    // 160, number RENEGOCIADO, today's date and the note.
    const auto baixas = kxsql::Select(C(), "SELECT B.FK_SITUACAO, B.VALORDOCTOPAG, B.FK_TIPODOC, B.NUMDOCTOPAG, "
                                           "B.OBSERVACAO, B.DTPAGAMENTO FROM FINCPAGDOCBAIXA B "
                                           "JOIN FINCPAGDOCBAIXALINK L ON L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA "
                                           "WHERE L.FK_CPAG = 1");
    ASSERT_EQ(baixas.size(), 1);
    EXPECT_EQ(baixas[0][0].toInt(), 26);
    EXPECT_EQ(Txt(baixas[0][1].value<TKxDecimal>()), QStringLiteral("200.00"));
    EXPECT_EQ(baixas[0][2].toInt(), 160);
    EXPECT_EQ(baixas[0][3].toString().trimmed(), QStringLiteral("RENEGOCIADO"));
    EXPECT_EQ(baixas[0][4].toString(), QStringLiteral("ACORDO\r\nEM 3 VEZES"));
    EXPECT_EQ(baixas[0][5].toDate(), Daqui(0));
    // No money moves, so no current-account movement.
    EXPECT_EQ(Conta("FINMOVCTACORR"), 0);
    // One show with the instalment count 3, one step per instalment, then hide.
    EXPECT_EQ(m_espera, (QStringList{QStringLiteral("show Gerando a(s) Parcela(s) da Renegociação 3"), "step", "step",
                                     "step", "hide"}));
}

// Whatever stops the renegotiation part-way, the database is as it was: no new
// title beside the open old one, no write-off.
TEST_F(RenegociacaoTest, AStopPartWayLeavesTheDatabaseAsItWas)
{
    // Title 2 already uses number R-3, so the first plan's third instalment clashes with it.
    NovoTitulo({.chave = 2, .valor = "10.00", .numero = QStringLiteral("R-3")});
    struct Caso {
        const char* nome;
        std::vector<Parcela> plano;
        std::vector<int> respostas;
        const char* inicioMensagem;
    };
    // The second plan has R-2 due yesterday, which raises a question the scripted No answers;
    // "<abort>" is the message that case expects.
    const std::vector<Caso> casos = {
        {"third instalment repeats a number",
         {{"R-1", "70.00", Daqui(30)}, {"R-2", "70.00", Daqui(60)}, {"R-3", "70.00", Daqui(90)}},
         {},
         "-Parcela \"R-3\" não gerada:\r\nDocumento já cadastrado para este fornecedor !"},
        {"No to the due-date question",
         {{"R-1", "70.00", Daqui(30)}, {"R-2", "70.00", Daqui(-1)}, {"R-4", "70.00", Daqui(90)}},
         {IDNO},
         "<abort>"},
    };
    // One snapshot taken before both cases: a case that left rows behind would also fail the next.
    const QString antes = Retrato();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Queues the case's answers; PendingAnswers 0 at the end shows every queued answer was
        // used.
        TKxScriptedMessageSink respostas;
        for (int r : caso.respostas)
            respostas.Answer(r);
        auto antigo = Carrega(1);
        auto plano = Plano(caso.plano);
        // Cleared so the last recorded call belongs to this case; it must be hide even when the
        // run stops part-way.
        m_espera.clear();
        const QString mensagem =
            MensagemDe([&] { TRenegociacaoCPagHandle::GeraParcelas(plano.get(), antigo.get(), QString()); });
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(caso.inicioMensagem))) << mensagem.toStdString();
        EXPECT_EQ(Retrato(), antes);
        EXPECT_EQ(m_espera.value(m_espera.size() - 1), QStringLiteral("hide"));
        EXPECT_EQ(respostas.PendingAnswers(), 0);
    }
}

// The same entity tried again after a failure writes one write-off, not the
// failed try's row as well.
TEST_F(RenegociacaoTest, ARetryAfterAFailureWritesOneWriteOff)
{
    auto antigo = Carrega(1);
    auto plano = Plano({{"R-1", "100.00", Daqui(30)}, {"R-2", "100.00", Daqui(60)}});
    // Another workstation changes the title after our load: the write-off is refused.
    TKxConnection* outra = m_db.NewConnection();
    // A second connection raises VALORPAGO after the load, so the loaded row no longer matches the
    // stored one.
    kxsql::Exec(outra, "UPDATE FINCPAG SET VALORPAGO = 110, VALORBRUTOPAGO = 110 WHERE PK_CPAG = 1");
    EXPECT_EQ(MensagemDe([&] { TRenegociacaoCPagHandle::GeraParcelas(plano.get(), antigo.get(), QString()); }),
              QStringLiteral("-Título alterado por outro usuário! Carregue-o novamente."));
    // The refusal leaves no write-off and no new instalment title.
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
    EXPECT_EQ(Conta("FINCPAG"), 1);

    // It puts the row back as we loaded it; the retry goes through once.
    kxsql::Exec(outra, "UPDATE FINCPAG SET VALORPAGO = 100, VALORBRUTOPAGO = 100 WHERE PK_CPAG = 1");
    // With the values back as loaded, the same entity and plan go through: one write-off of the
    // 200.00 open, one link, paid raised to 300.00 and two new titles beside the old.
    TRenegociacaoCPagHandle::GeraParcelas(plano.get(), antigo.get(), QString());
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 1);
    EXPECT_EQ(Conta("FINCPAGDOCBAIXALINK"), 1);
    EXPECT_EQ(Coluna("SELECT CAST(VALORDOCTOPAG AS NUMERIC(18,2)) FROM FINCPAGDOCBAIXA"), QStringLiteral("200.00"));
    EXPECT_EQ(Coluna("SELECT CAST(VALORPAGO AS NUMERIC(18,2)) FROM FINCPAG WHERE PK_CPAG = 1"),
              QStringLiteral("300.00"));
    EXPECT_EQ(Conta("FINCPAG"), 3);
}

TEST_F(RenegociacaoTest, NothingToRenegotiateIsRefused)
{
    // Title 2 is fully paid, so it is refused even with a valid plan.
    NovoTitulo({.chave = 2, .valor = "50.00", .numero = QStringLiteral("PAGO"), .situacao = 10, .pago = "50.00"});
    auto pago = Carrega(2);
    auto plano = Plano({{"R-1", "50.00", Daqui(30)}});
    EXPECT_EQ(MensagemDe([&] { TRenegociacaoCPagHandle::GeraParcelas(plano.get(), pago.get(), QString()); }),
              QStringLiteral("-Título sem saldo a pagar, não pode ser renegociado!"));
    auto antigo = Carrega(1);
    // An empty plan is refused for a title that does have an open balance.
    auto vazio = Plano({});
    EXPECT_EQ(MensagemDe([&] { TRenegociacaoCPagHandle::GeraParcelas(vazio.get(), antigo.get(), QString()); }),
              QStringLiteral("-Informe as parcelas da renegociação!"));
    // Neither refusal writes a title or a write-off.
    EXPECT_EQ(Conta("FINCPAG"), 2);
    EXPECT_EQ(Conta("FINCPAGDOCBAIXA"), 0);
}

} // namespace
