// Fixed-expense templates: their checks and dates, the generation of their
// series of payable titles, the deletion of a template with its titles and
// the change of the first year of several templates.
#include "cpag_fixture.h"
#include "cpagautohandle.h"
#include "fincpagauto.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace cpagtest;

// A template of supplier 200 paid from account 1.
struct Modelo {
    // The default template is a 100.00 instalment due on day 31, with 12 monthly instalments from
    // 01/2024 and the 'P' adjustment.
    qint64 chave = 1;
    QString numero = QStringLiteral("ALUG");
    int dia = 31;
    int qtde = 12;
    const char* valor = "100.00";
    QString mesAno = QStringLiteral("01/2024");
    QString periodicidade = QStringLiteral("M");
    QString ajuste = QStringLiteral("P");
};

class DespesasFixasTest : public CPagTest {
protected:
    void NovoModelo(const Modelo& m)
    {
        // The value goes in as text and is cast to NUMERIC(18,4), so the amount never passes
        // through a floating type.
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCPAGAUTO (PK_CPAGAUTO, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                   "DIAVENCTO, QTDEPARCELAS, VALORPARCELA, MESANOINICIAL, PERIODICIDADE, "
                                   "AJUSTEPREVVENCTO, FK_INDICE, FK_TIPODOC, FK_CONTACORRENTE, FK_SITUACAO, "
                                   "FK_ORIGEMDOC, TIPOMOVTO) VALUES (:K, 1, 200, :NUM, 'ALUGUEL DA SEDE', :DIA, :QTDE, "
                                   "CAST(:V AS NUMERIC(18,4)), :MESANO, :PER, :AJ, 'R$', 100, 1, 1, 1000, 'D')"),
                    {{"K", m.chave},
                     {"NUM", m.numero},
                     {"DIA", m.dia},
                     {"QTDE", m.qtde},
                     {"V", QString::fromLatin1(m.valor)},
                     {"MESANO", m.mesAno},
                     {"PER", m.periodicidade},
                     {"AJ", m.ajuste}});
    }

    void RateioModelo(qint64 modelo, int apropriacao, const char* valor)
    {
        kxsql::Exec(C(),
                    QStringLiteral("INSERT INTO FINCPAGAUTOAPROPRATEIO (FK_CPAGAUTO, FK_APROPFINAN, VALORRATEIO) "
                                   "VALUES (:M, :A, CAST(:V AS NUMERIC(18,4)))"),
                    {{"M", modelo}, {"A", apropriacao}, {"V", QString::fromLatin1(valor)}});
    }

    static TCPagAutoHandle::TGeracao Geracao(qint64 modelo = 1, int primeira = 1)
    {
        // EmissaoIgualVencimento is checked in the twelve-instalment test through DTEMISSAO =
        // DTVENCIMENTO.
        TCPagAutoHandle::TGeracao g;
        g.Modelo = modelo;
        g.EmissaoIgualVencimento = true;
        g.PrimeiraParcela = primeira;
        return g;
    }

    // "number due" of the generated titles, in number order.
    QStringList Gerados()
    {
        // Generated titles are found by FK_ORIGEMDOC = 40, which leaves out titles typed by hand
        // through NovoTitulo.
        QStringList lista;
        for (const auto& linha :
             kxsql::Select(C(), QStringLiteral("SELECT NUMDOCTO, DTVENCIMENTO FROM FINCPAG WHERE FK_ORIGEMDOC = 40 "
                                               "ORDER BY NUMDOCTO")))
            lista << linha[0].toString().trimmed() + QLatin1Char(' ')
                         + linha[1].toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return lista;
    }

    // The template as the screen holds it, for its checks.
    TEntidadeCustom::Ptr<TfinCPagAuto> CarregaModelo(qint64 chave = 1)
    {
        // EXPECT rather than ASSERT, so a failed load is reported and the template is still
        // returned to the caller's checks.
        auto modelo = TEntidadeCustom::Create<TfinCPagAuto>();
        EXPECT_TRUE(modelo->Load(chave));
        return modelo;
    }
};

TEST_F(DespesasFixasTest, DateOfEachInstalmentCountedFromTheBaseDate)
{
    struct Caso {
        int parcela;
        const char* periodicidade;
        QDate base;
        QDate esperada;
    };
    // Each instalment date is counted from the base date, not from the previous instalment. From
    // 31 January the dates are 29 Feb, then back to 31 Mar, then 30 Apr. "S" steps 7 days (5th =
    // 10 Jan + 28 = 7 Feb), "Q" steps 15 (3rd = 9 Feb), "B" steps 2 months, "T" steps 3 months,
    // "6" steps 6 months (31 Aug gives 28 Feb), and "A" gives 28 Feb 2025 from 29 Feb 2024.
    // Instalment 0 gives a null date.
    const Caso casos[] = {
        {1, "M", QDate(2024, 1, 31), QDate(2024, 1, 31)},  {2, "M", QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {3, "M", QDate(2024, 1, 31), QDate(2024, 3, 31)},  {4, "M", QDate(2024, 1, 31), QDate(2024, 4, 30)},
        {12, "M", QDate(2024, 1, 31), QDate(2024, 12, 31)}, {5, "S", QDate(2024, 1, 10), QDate(2024, 2, 7)},
        {3, "Q", QDate(2024, 1, 10), QDate(2024, 2, 9)},   {2, "B", QDate(2024, 1, 31), QDate(2024, 3, 31)},
        {4, "T", QDate(2024, 1, 10), QDate(2024, 10, 10)}, {2, "6", QDate(2024, 8, 31), QDate(2025, 2, 28)},
        {2, "A", QDate(2024, 2, 29), QDate(2025, 2, 28)},  {0, "M", QDate(2024, 1, 10), QDate()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfinCPagAuto::DataParcela(c.parcela, QString::fromLatin1(c.periodicidade), c.base), c.esperada)
            << c.parcela << c.periodicidade;
}

TEST_F(DespesasFixasTest, TemplateChecksRefuseWhatCannotMakeTitles)
{
    struct Caso {
        const char* sql;  // the change to the valid template
        const char* mensagem;
    };
    const Caso casos[] = {
        {"UPDATE FINCPAGAUTO SET DIAVENCTO = 31, MESANOINICIAL = '04/2024'", "Mes/Ano Inicial Inválido !"},
        {"UPDATE FINCPAGAUTO SET DIAVENCTO = 30, MESANOINICIAL = '02/2024'", "Mes/Ano Inicial Inválido !"},
        {"UPDATE FINCPAGAUTO SET MESANOINICIAL = '13/2024'", "Mes/Ano Inicial Inválido !"},
        {"UPDATE FINCPAGAUTO SET MESANOINICIAL = ''", "Obrigatório informar o campo \"Mes/Ano Inicial\" !"},
        {"UPDATE FINCPAGAUTO SET DIAVENCTO = 0", "Informe o dia de vencimento !"},
        {"UPDATE FINCPAGAUTO SET DIAVENCTO = 32", "Dia de Vencimento Inválido !"},
        {"UPDATE FINCPAGAUTO SET QTDEPARCELAS = 0", "Obrigatório informar o Campo \"Qtde. de Parcelas\" !"},
        {"UPDATE FINCPAGAUTO SET VALORPARCELA = 0", "Obrigatório informar o campo \"Valor da Parcela\" !"},
        {"UPDATE FINCPAGAUTO SET FK_CONTACORRENTE = NULL", "Obrigatório informar o Campo \"Conta Corrente\" !"},
        {"UPDATE FINCPAGAUTO SET TIPOJUROSAPARTIR = 'X', PERCJUROSAPARTIR = 2", "Opção informada está inválida !"},
        {"UPDATE FINCPAGAUTO SET TIPOJUROSAPARTIR = 'D', PERCJUROSAPARTIR = 101",
         "Percentual de juros não pode ultrapassar a 100% !"},
        {"UPDATE FINCPAGAUTO SET VALORMULTAAPARTIR = 0, QTDEDIASMULTAAPARTIR = 3",
         "Obrigatório informar o \"Valor da Multa\" !"},
        {"UPDATE FINCPAGAUTO SET VALORMORAAPARTIR = 1, QTDEDIASMORAAPARTIR = 0",
         "Obrigatório informar o \"Qtde. Dias Mora a partir\" !"},
        {"UPDATE FINCPAGAUTO SET VALORDESCANTECIP = 0, QTDEDIASDESCANTECIP = 2",
         "Obrigatório informar o \"Valor de Desconto Pgto. Antecip.\" !"},
    };
    // Each case starts from a freshly inserted valid template and changes one thing. Day 31 with
    // April or day 30 with February is refused, as is month 13.
    for (const Caso& c : casos) {
        m_db.Execute({"DELETE FROM FINCPAGAUTO"});
        NovoModelo(Modelo{});
        m_db.Execute({c.sql});
        auto modelo = CarregaModelo();
        EXPECT_FALSE(modelo->ValidateRecord()) << c.sql;
        EXPECT_TRUE(modelo->ErrorText().contains(QString::fromUtf8(c.mensagem)))
            << c.sql << " -> " << modelo->ErrorText().toStdString();
    }
    // The untouched template must pass, which shows the failures above come from the single change
    // each case made.
    m_db.Execute({"DELETE FROM FINCPAGAUTO"});
    NovoModelo(Modelo{});
    auto valido = CarregaModelo();
    EXPECT_TRUE(valido->ValidateRecord()) << valido->ErrorText().toStdString();
}

TEST_F(DespesasFixasTest, TwelveMonthlyInstalmentsFromDay31KeepTheDayWhereTheMonthHasIt)
{
    NovoModelo(Modelo{});
    // Gera returns the count made, here 12. Day 31 becomes 29 in February 2024 and 30 in April.
    EXPECT_EQ(TCPagAutoHandle::Gera(Geracao()), 12);
    const QStringList gerados = Gerados();
    ASSERT_EQ(gerados.size(), 12);
    EXPECT_EQ(gerados.mid(0, 4), QStringList({"ALUG/01 31/01/2024", "ALUG/02 29/02/2024", "ALUG/03 31/03/2024",
                                              "ALUG/04 30/04/2024"}));
    EXPECT_EQ(gerados.last(), "ALUG/12 31/12/2024");
    EXPECT_EQ(TCPagAutoHandle::MensagemResultado(12, TCPagAutoHandle::LarguraParcela(12)),
              QString::fromUtf8("12 Despesa(s) Gerada(s) c/ Sucesso !"));
    // All 12 titles carry the template's situation 1, document type 100, value, description, and
    // an issue date equal to the due date.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE FK_ORIGEMDOCID = 1 AND FK_SITUACAO = 1 "
                     "AND FK_TIPODOC = 100 AND CAST(VALORPARCELA AS NUMERIC(18,2)) = 100.00 "
                     "AND DTEMISSAO = DTVENCIMENTO AND DESCRICAO = 'ALUGUEL DA SEDE'"),
              "12");
}

TEST_F(DespesasFixasTest, StartingAtInstalmentFiveMakesFiveToSixteen)
{
    NovoModelo(Modelo{});
    // Starting at 5 still makes the template's 12 instalments, numbers 5 to 16. The 16th falls in
    // April 2025, so day 31 becomes the 30th.
    EXPECT_EQ(TCPagAutoHandle::Gera(Geracao(1, 5)), 12);
    const QStringList gerados = Gerados();
    ASSERT_EQ(gerados.size(), 12);
    EXPECT_EQ(gerados.first(), "ALUG/05 31/05/2024");
    EXPECT_EQ(gerados.last(), "ALUG/16 30/04/2025");
    EXPECT_EQ(TCPagAutoHandle::MensagemConfirmacao(false, 5, 16),
              QString::fromUtf8("Confirma criação  de parcela(s) fixa(s) \"005 à \"016\" ?"));
}

TEST_F(DespesasFixasTest, InstalmentNumbersTakeTheWidthOfTheCount)
{
    struct Caso {
        int qtde;
        int parcela;
        const char* numero;
    };
    // The width comes from the count: 1 and 12 give two digits, 100 and 150 give three, so
    // instalment 1 of 150 is "001". The 999 case expects "07". A number wider than the width (123
    // with width 2) is kept whole. The surrounding spaces of " ALUG " are dropped.
    const Caso casos[] = {{1, 1, "ALUG/01"},     {12, 12, "ALUG/12"},  {100, 100, "ALUG/100"},
                          {150, 1, "ALUG/001"},  {150, 150, "ALUG/150"}, {999, 7, "ALUG/07"},
                          {12, 123, "ALUG/123"}};
    for (const Caso& c : casos)
        EXPECT_EQ(TCPagAutoHandle::NumeroDocumento(QStringLiteral(" ALUG "), c.parcela,
                                                   TCPagAutoHandle::LarguraParcela(c.qtde)),
                  QString::fromLatin1(c.numero))
            << c.qtde << "/" << c.parcela;
}

TEST_F(DespesasFixasTest, FirstInstalmentAnswerBelowOneIsRefused)
{
    // The answer is trimmed before it is read. An empty answer gives 0 without an error. Zero,
    // negative, text and fractions throw.
    EXPECT_EQ(TCPagAutoHandle::LePrimeiraParcela(QStringLiteral(" 5 ")), 5);
    EXPECT_EQ(TCPagAutoHandle::LePrimeiraParcela(QString()), 0);
    for (const char* resposta : {"0", "-3", "abc", "1.5"})
        EXPECT_EQ(MensagemDe([&] { TCPagAutoHandle::LePrimeiraParcela(QString::fromLatin1(resposta)); }),
                  QString::fromUtf8("-Número da parcela inválida !"))
            << resposta;
    NovoModelo(Modelo{});
    // Gera itself refuses instalment 0 before writing any title.
    EXPECT_EQ(MensagemDe([&] { TCPagAutoHandle::Gera(Geracao(1, 0)); }),
              QString::fromUtf8("-Número da parcela inválida !"));
    EXPECT_EQ(Conta("FINCPAG"), 0);
}

TEST_F(DespesasFixasTest, WeeklyAndQuarterlySteps)
{
    Modelo semanal;
    semanal.numero = QStringLiteral("SEM");
    semanal.dia = 10;
    semanal.qtde = 3;
    semanal.periodicidade = QStringLiteral("S");
    NovoModelo(semanal);
    Modelo trimestral;
    trimestral.chave = 2;
    trimestral.numero = QStringLiteral("TRI");
    trimestral.qtde = 3;
    trimestral.periodicidade = QStringLiteral("T");
    NovoModelo(trimestral);
    TCPagAutoHandle::Gera(Geracao(1));
    TCPagAutoHandle::Gera(Geracao(2));
    // Weekly from day 10 steps 7 days. Quarterly from day 31 lands on 30 April and 31 July.
    EXPECT_EQ(Gerados(), QStringList({"SEM/01 10/01/2024", "SEM/02 17/01/2024", "SEM/03 24/01/2024",
                                      "TRI/01 31/01/2024", "TRI/02 30/04/2024", "TRI/03 31/07/2024"}));
}

TEST_F(DespesasFixasTest, ForecastDateMovesOffAHolidayAsTheTemplateSays)
{
    // Friday 10/01/2025 is a holiday: forward lands on Monday, back on Thursday.
    m_db.Execute({"INSERT INTO ALLFERIADO (PK_FERIADO, DATA, DESCRICAO) VALUES (1, '2025-01-10', 'FERIADO')"});
    struct Caso {
        const char* ajuste;
        const char* preferencia;  // PRORROGAATENCIPAVENCTOTIT
        QDate previsao;
    };
    // Due date 10/01/2025 is a holiday. 'P' moves the forecast forward to 13/01 and 'A' moves it
    // back to 09/01. 'C' follows the preference column, so it lands on 13/01 with 'P' and 09/01
    // with 'A'.
    const Caso casos[] = {{"P", "P", QDate(2025, 1, 13)},
                          {"A", "P", QDate(2025, 1, 9)},
                          {"C", "P", QDate(2025, 1, 13)},
                          {"C", "A", QDate(2025, 1, 9)}};
    qint64 chave = 1;
    for (const Caso& c : casos) {
        kxsql::Exec(C(), QStringLiteral("UPDATE FINPREFERENCIA SET PRORROGAATENCIPAVENCTOTIT = :P"),
                    {{"P", QString::fromLatin1(c.preferencia)}});
        Modelo m;
        m.chave = chave;
        m.numero = QStringLiteral("F%1").arg(chave);
        m.dia = 10;
        m.qtde = 1;
        m.mesAno = QStringLiteral("01/2025");
        m.ajuste = QString::fromLatin1(c.ajuste);
        NovoModelo(m);
        TCPagAutoHandle::Gera(Geracao(chave));
        const auto linha = kxsql::Select(C(), QStringLiteral("SELECT DTVENCIMENTO, DTPREVISAOPAG FROM FINCPAG "
                                                             "WHERE FK_ORIGEMDOCID = :K"),
                                         {{"K", chave}});
        ASSERT_EQ(linha.size(), 1) << c.ajuste;
        // Only the forecast moves. The due date stays on the holiday.
        EXPECT_EQ(linha[0][0].toDate(), QDate(2025, 1, 10)) << c.ajuste;
        EXPECT_EQ(linha[0][1].toDate(), c.previsao) << c.ajuste << c.preferencia;
        ++chave;
    }
}

TEST_F(DespesasFixasTest, TitlesWaitForApprovalWhenThePreferenceAsksForIt)
{
    m_db.Execute({"UPDATE FINPREFERENCIA SET APROVAALCADA = '1'"});
    Modelo m;
    m.qtde = 2;
    NovoModelo(m);
    TCPagAutoHandle::Gera(Geracao());
    // With APROVAALCADA on, every generated title is in situation 23.
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT FK_SITUACAO) FROM FINCPAG"), "23");
}

TEST_F(DespesasFixasTest, ChargesAreDatedFromEachDueDate)
{
    Modelo m;
    m.qtde = 2;
    m.dia = 10;
    NovoModelo(m);
    m_db.Execute({"UPDATE FINCPAGAUTO SET TIPOJUROSAPARTIR = 'D', PERCJUROSAPARTIR = 2, QTDEDIASJUROSAPARTIR = 5, "
                  "VALORMULTAAPARTIR = 10, QTDEDIASMULTAAPARTIR = 3, VALORMORAAPARTIR = 1, QTDEDIASMORAAPARTIR = 2, "
                  "VALORDESCANTECIP = 4, QTDEDIASDESCANTECIP = 1"});
    TCPagAutoHandle::Gera(Geracao());
    // Each date is counted from that instalment's own due date. On 10/01 the interest is 5 days
    // later (15/01), the fine 3 days later (13/01) and the late charge 2 days later (12/01). The
    // early-payment amount 4 lands in VALORDESCONTO.
    EXPECT_EQ(Coluna("SELECT LIST(DTVENCIMENTO || ' ' || DTJUROSAPARTIR || ' ' || DTMULTAAPARTIR || ' ' || "
                     "DTMORAAPARTIR || ' ' || TIPOJUROSAPARTIR || ' ' || CAST(PERCJUROSAPARTIR AS NUMERIC(18,2)) || "
                     "' ' || CAST(VALORMULTAAPARTIR AS NUMERIC(18,2)) || ' ' || "
                     "CAST(VALORMORAAPARTIR AS NUMERIC(18,2)) || ' ' || CAST(VALORDESCONTO AS NUMERIC(18,2)), '|') "
                     "FROM (SELECT * FROM FINCPAG ORDER BY NUMDOCTO)"),
              "2024-01-10 2024-01-15 2024-01-13 2024-01-12 D 2.00 10.00 1.00 4.00|"
              "2024-02-10 2024-02-15 2024-02-13 2024-02-12 D 2.00 10.00 1.00 4.00");
}

TEST_F(DespesasFixasTest, IndividualTemplateKeepsItsPlaceholderAndScalesItsApportionmentToTheValueTyped)
{
    // Saved as the screen saves it: the placeholder value must survive the
    // money column, or the template could never be saved again.
    auto modelo = TEntidadeCustom::Create<TfinCPagAuto>();
    modelo->Insert();
    TKxDataSet* ds = modelo->DataSet();
    ds->FieldByName("FK_EMPRESAS")->SetAsInteger(1);
    ds->FieldByName("FK_CLIFOR")->SetAsInteger(200);
    ds->FieldByName("NUMDOCTO")->SetAsString("EMPREST");
    ds->FieldByName("DIAVENCTO")->SetAsInteger(15);
    ds->FieldByName("QTDEPARCELAS")->SetAsInteger(TfinCPagAuto::ParcelasIndividual);
    // An individual template stores ParcelasIndividual and the ValorIndividual placeholder. Save
    // must accept these, and the reloaded template must still validate.
    ds->FieldByName("VALORPARCELA")->SetAsBCD(TfinCPagAuto::ValorIndividual());
    ds->FieldByName("MESANOINICIAL")->SetAsString("03/2024");
    ds->FieldByName("PERIODICIDADE")->SetAsString("M");
    ds->FieldByName("AJUSTEPREVVENCTO")->SetAsString("P");
    ds->FieldByName("FK_INDICE")->SetAsString("R$");
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(100);
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ASSERT_TRUE(modelo->Save()) << modelo->ErrorText().toStdString();
    modelo->Commit();
    const qint64 chave = Coluna("SELECT MAX(PK_CPAGAUTO) FROM FINCPAGAUTO").toLongLong();
    // The 0.0001 split row is scaled to the typed 500,00, giving 500.0000 on appropriation 7.
    RateioModelo(chave, 7, "0.0001");
    auto salvo = CarregaModelo(chave);
    EXPECT_TRUE(salvo->ValidateRecord()) << salvo->ErrorText().toStdString();

    TCPagAutoHandle::TGeracao g = Geracao(chave);
    // LeValor reads the comma as the decimal mark, as the "500,00" example shows.
    g.Valor = TCPagAutoHandle::LeValor(QStringLiteral("500,00"));
    EXPECT_EQ(TCPagAutoHandle::Gera(g), 1);
    EXPECT_EQ(Coluna("SELECT NUMDOCTO || ' ' || CAST(VALORPARCELA AS NUMERIC(18,2)) FROM FINCPAG"), "EMPREST/01 500.00");
    EXPECT_EQ(Coluna("SELECT FK_APROPFINAN || ' ' || CAST(VALORRATEIO AS NUMERIC(18,4)) FROM FINCPAGAPROPRATEIO"),
              "7 500.0000");

    // The same range again is refused, and an unreadable value is refused, so FINCPAG still holds
    // the single title.
    EXPECT_EQ(MensagemDe([&] { TCPagAutoHandle::Gera(g); }),
              QString::fromUtf8("-Documento(s) já existente entre \"EMPREST/01\" e \"EMPREST/01\" !"));
    g.PrimeiraParcela = 2;
    g.Valor = TCPagAutoHandle::LeValor(QStringLiteral("abc"));
    EXPECT_EQ(MensagemDe([&] { TCPagAutoHandle::Gera(g); }), QString::fromUtf8("-VALOR de parcela inválida !"));
    EXPECT_EQ(Conta("FINCPAG"), 1);
}

TEST_F(DespesasFixasTest, ApportionmentScaledToTheValueKeepsTheRemainderOnTheLastRow)
{
    Modelo m;
    m.numero = QStringLiteral("IND");
    m.qtde = TfinCPagAuto::ParcelasIndividual;
    m.valor = "0.0001";
    NovoModelo(m);
    // Three equal rows split 100.00 as 33.3333, 33.3333 and 33.3334. The last row takes what
    // rounding left over, so the total is exactly 100.0000.
    RateioModelo(1, 7, "1.00");
    RateioModelo(1, 8, "1.00");
    RateioModelo(1, 9, "1.00");
    TCPagAutoHandle::TGeracao g = Geracao();
    g.Valor = fintestes::Dec("100.00");
    TCPagAutoHandle::Gera(g);
    EXPECT_EQ(Coluna("SELECT LIST(FK_APROPFINAN || '=' || CAST(VALORRATEIO AS NUMERIC(18,4)), ' ') "
                     "FROM (SELECT * FROM FINCPAGAPROPRATEIO ORDER BY FK_APROPFINAN)"),
              "7=33.3333 8=33.3333 9=33.3334");
}

TEST_F(DespesasFixasTest, SameRangeTwiceIsRefusedUntilTheFirstBatchIsCancelled)
{
    Modelo m;
    m.qtde = 3;
    NovoModelo(m);
    RateioModelo(1, 7, "100.00");
    TCPagAutoHandle::Gera(Geracao());
    // A repeated range is refused, and so is one that only overlaps (starting at 3).
    EXPECT_EQ(MensagemDe([&] { TCPagAutoHandle::Gera(Geracao()); }),
              QString::fromUtf8("-Documento(s) já existente entre \"ALUG/01\" e \"ALUG/03\" !"));
    // An overlapping range counts too.
    EXPECT_NE(MensagemDe([&] { TCPagAutoHandle::Gera(Geracao(1, 3)); }), "<sem exceção>");
    EXPECT_EQ(Conta("FINCPAG"), 3);

    // Once the first batch is cancelled (situation 3), the same range can be generated again.
    // Split rows add up to 3 + 3 = 6, because the cancelled titles keep theirs.
    m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 3"});
    EXPECT_EQ(TCPagAutoHandle::Gera(Geracao()), 3);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAG WHERE FK_SITUACAO = 1"), "3");
    EXPECT_EQ(Conta("FINCPAGAPROPRATEIO"), 6);
}

TEST_F(DespesasFixasTest, TitleFailingItsChecksLeavesNothing)
{
    NovoModelo(Modelo{});
    RateioModelo(1, 7, "100.00");
    // A title typed by hand already holds the third number.
    Titulo typed;
    typed.numero = QStringLiteral("ALUG/03");
    NovoTitulo(typed);
    // The third number collides with the hand-typed title, and the whole batch is taken back. Only
    // the hand-typed title remains, with no split rows.
    const QString erro = MensagemDe([&] { TCPagAutoHandle::Gera(Geracao()); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-<<Erro na geração de \"Despesas Fixas\" em Contas a Pagar>>")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QString::fromUtf8("Documento já cadastrado para este fornecedor !")));
    EXPECT_EQ(Conta("FINCPAG"), 1);
    EXPECT_EQ(Conta("FINCPAGAPROPRATEIO"), 0);
}

TEST_F(DespesasFixasTest, TwoConnectionsGeneratingOneRangeOnlyOneSucceeds)
{
    NovoModelo(Modelo{});
    TKxConnection* primeira = m_db.NewConnection();
    TKxConnection* segunda = m_db.NewConnection();
    // The default connection is swapped for each run and restored after the join.
    TKxConnection* anterior = TKxConnection::GetDefault();

    TKxConnection::SetDefault(primeira);
    // The first run's transaction stays open until the commit below, so its 12 titles are not yet
    // committed when the second run starts.
    primeira->StartTransaction();
    EXPECT_EQ(TCPagAutoHandle::Gera(Geracao()), 12);

    TKxConnection::SetDefault(segunda);
    // terminou is atomic because the main thread reads it while the worker writes it. erro is read
    // only after join.
    std::atomic<bool> terminou{false};
    QString erro = QStringLiteral("<sem exceção>");
    std::thread outra([&] {
        erro = MensagemDe([&] { TCPagAutoHandle::Gera(Geracao()); });
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // After 400 ms the second run must still be blocked on the first one's open transaction.
    EXPECT_FALSE(terminou) << "the second run did not wait for the template";
    primeira->Commit();
    outra.join();
    TKxConnection::SetDefault(anterior);

    // Once the first run commits, the second fails with a '-' message, and the count stays at 12.
    EXPECT_TRUE(erro.startsWith(QLatin1Char('-'))) << erro.toStdString();
    EXPECT_EQ(Conta("FINCPAG"), 12);
}

TEST_F(DespesasFixasTest, DeletingATemplateTakesItsOpenTitlesOrNothing)
{
    struct Caso {
        int situacaoDeUm;
        bool exclui;
    };
    // Deletion is allowed only while every title is in situation 1. Making ALUG/02 paid (10),
    // cancelled (3) or awaiting approval (23) refuses it and leaves all four tables untouched.
    const Caso casos[] = {{1, true}, {10, false}, {3, false}, {23, false}};
    for (const Caso& c : casos) {
        m_db.Execute({"DELETE FROM FINCPAGAPROPRATEIO", "DELETE FROM FINCPAG", "DELETE FROM FINCPAGAUTOAPROPRATEIO",
                      "DELETE FROM FINCPAGAUTO"});
        Modelo m;
        m.qtde = 3;
        NovoModelo(m);
        RateioModelo(1, 7, "100.00");
        TCPagAutoHandle::Gera(Geracao());
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCPAG SET FK_SITUACAO = :S WHERE NUMDOCTO = 'ALUG/02'"),
                    {{"S", c.situacaoDeUm}});
        // PodeExcluir must agree with what ExcluiModelo then does.
        EXPECT_EQ(TfinCPagAuto::PodeExcluir(1), c.exclui) << c.situacaoDeUm;
        const QString erro = MensagemDe([] { TCPagAutoHandle::ExcluiModelo(1); });
        if (c.exclui) {
            EXPECT_EQ(erro, "<sem exceção>");
            EXPECT_EQ(Conta("FINCPAG") + Conta("FINCPAGAPROPRATEIO") + Conta("FINCPAGAUTO")
                          + Conta("FINCPAGAUTOAPROPRATEIO"),
                      0);
        } else {
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8("-Processo não permitido!"))) << erro.toStdString();
            EXPECT_EQ(Conta("FINCPAG"), 3) << c.situacaoDeUm;
            EXPECT_EQ(Conta("FINCPAGAPROPRATEIO"), 3);
            EXPECT_EQ(Conta("FINCPAGAUTO"), 1);
            EXPECT_EQ(Conta("FINCPAGAUTOAPROPRATEIO"), 1);
        }
    }
}

TEST_F(DespesasFixasTest, ApportionmentOfATemplateGoesWithIt)
{
    NovoModelo(Modelo{});
    RateioModelo(1, 7, "100.00");
    // Deleting the template row by plain SQL also empties its split table, so the apportionment
    // goes with it in the schema itself.
    m_db.Execute({"DELETE FROM FINCPAGAUTO"});
    EXPECT_EQ(Conta("FINCPAGAUTOAPROPRATEIO"), 0);
}

TEST_F(DespesasFixasTest, FirstYearChangesForEveryTemplateAtOnce)
{
    Modelo a;
    a.mesAno = QStringLiteral("03/2023");
    NovoModelo(a);
    Modelo b;
    b.chave = 2;
    b.mesAno = QStringLiteral("11/2024");
    NovoModelo(b);
    // Only the year changes and each month is kept, so 03/2023 and 11/2024 both move to 2025. The
    // return is the number changed.
    EXPECT_EQ(TCPagAutoHandle::AlteraAnoInicial({1, 2}, 2025), 2);
    EXPECT_EQ(Coluna("SELECT LIST(MESANOINICIAL, ' ') FROM (SELECT * FROM FINCPAGAUTO ORDER BY PK_CPAGAUTO)"),
              "03/2025 11/2025");
    // A two-digit year is refused, and both templates keep 2025.
    EXPECT_EQ(MensagemDe([] { TCPagAutoHandle::AlteraAnoInicial({1, 2}, 25); }),
              QString::fromUtf8("-Valor digitado inválido!"));
    EXPECT_EQ(Coluna("SELECT LIST(MESANOINICIAL, ' ') FROM (SELECT * FROM FINCPAGAUTO ORDER BY PK_CPAGAUTO)"),
              "03/2025 11/2025");
}

// A failure on the last statement of a process must take back the earlier ones.
TEST_F(DespesasFixasTest, TemplateThatCannotBeDeletedKeepsItsTitles)
{
    Modelo m;
    m.qtde = 2;
    NovoModelo(m);
    RateioModelo(1, 7, "100.00");
    TCPagAutoHandle::Gera(Geracao());
    // The trigger fails the template delete, which is the last step. The titles and split rows
    // removed before it must come back.
    m_db.Execute({"CREATE EXCEPTION E_MODELO_PRESO 'modelo preso'",
                  "CREATE TRIGGER T_MODELO_PRESO FOR FINCPAGAUTO BEFORE DELETE AS BEGIN EXCEPTION E_MODELO_PRESO; END"});
    EXPECT_NE(MensagemDe([] { TCPagAutoHandle::ExcluiModelo(1); }), "<sem exceção>");
    EXPECT_EQ(Conta("FINCPAG"), 2);
    EXPECT_EQ(Conta("FINCPAGAPROPRATEIO"), 2);
    EXPECT_EQ(Conta("FINCPAGAUTOAPROPRATEIO"), 1);
}

TEST_F(DespesasFixasTest, FirstYearFailingOnOneTemplateChangesNone)
{
    Modelo a;
    a.mesAno = QStringLiteral("03/2023");
    NovoModelo(a);
    Modelo b;
    b.chave = 2;
    b.mesAno = QStringLiteral("11/2023");
    NovoModelo(b);
    // The trigger fails only template 2, yet template 1's change must also be undone.
    m_db.Execute({"CREATE EXCEPTION E_MODELO_PRESO 'modelo preso'",
                  "CREATE TRIGGER T_MODELO_PRESO FOR FINCPAGAUTO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CPAGAUTO = 2) THEN EXCEPTION E_MODELO_PRESO; END"});
    EXPECT_NE(MensagemDe([] { TCPagAutoHandle::AlteraAnoInicial({1, 2}, 2025); }), "<sem exceção>");
    EXPECT_EQ(Coluna("SELECT LIST(MESANOINICIAL, ' ') FROM (SELECT * FROM FINCPAGAUTO ORDER BY PK_CPAGAUTO)"),
              "03/2023 11/2023");
}

} // namespace
