// Renegotiation of receivable titles: the instalment split and due dates, and
// the process written whole (new titles, links, old titles settled for their
// open balances, commissions on the last instalment) or not at all.
#include "crec_fixture.h"
#include "renegociacaocrechandle.h"

#include "kxdataset.h"

namespace {

using namespace crectest;

QStringList Textos(const QList<TKxDecimal>& valores)
{
    QStringList r;
    for (const TKxDecimal& v : valores)
        r << v.ToString();
    return r;
}

TEST(RenegociacaoParcelas, DivideOTotalEAjustaADiferenca)
{
    struct Caso {
        const char* total;
        int quantidade;
        QStringList esperado;
    };
    const std::vector<Caso> casos = {
        {"100.00", 3, {"33.33", "33.33", "33.34"}},
        // 16,67 six times is 100,02: the first gives the excess back.
        {"100.00", 6, {"16.65", "16.67", "16.67", "16.67", "16.67", "16.67"}},
        // 2,5 cents each: half a cent goes to the even cent, the last makes up the total.
        {"0.05", 2, {"0.02", "0.03"}},
        // 3,5 cents each rounds to 4, the first gives the excess back.
        {"0.07", 2, {"0.03", "0.04"}},
        {"10.00", 1, {"10.00"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.total);
        const QList<TKxDecimal> valores = TRenegociacaoCRecHandle::DivideValor(Dec(caso.total), caso.quantidade);
        EXPECT_EQ(Textos(valores), caso.esperado);
        TKxDecimal soma(0, 2);
        for (const TKxDecimal& v : valores)
            soma += v;
        EXPECT_EQ(soma, Dec(caso.total));
    }
    EXPECT_TRUE(TRenegociacaoCRecHandle::DivideValor(Dec("100.00"), 0).isEmpty());
}

TEST(RenegociacaoParcelas, VencimentosPorMesEDia)
{
    struct Caso {
        int mes, dia, indice;
        QDate hoje, esperado;
    };
    const std::vector<Caso> casos = {
        {2, 31, 0, QDate(2026, 1, 10), QDate(2026, 2, 28)},
        {2, 31, 0, QDate(2028, 1, 10), QDate(2028, 2, 29)},
        {2, 31, 1, QDate(2026, 1, 10), QDate(2026, 3, 31)},
        // A month already past starts next year.
        {1, 10, 0, QDate(2026, 12, 5), QDate(2027, 1, 10)},
        {12, 15, 1, QDate(2026, 12, 20), QDate(2027, 1, 15)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(TRenegociacaoCRecHandle::Vencimento(c.mes, c.dia, c.indice, c.hoje), c.esperado);
    }
}

class RenegociacaoTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        NovoTitulo({.chave = 1, .valor = "100.00", .numero = "A-1"});
        NovoTitulo({.chave = 2, .valor = "200.00", .numero = "A-2"});
        NovoTitulo({.chave = 3, .valor = "300.00", .numero = "A-3"});
        // Title 2 was partly received: 50,00 of it is paid.
        m_db.Execute({"UPDATE FINCREC SET VALORRECEBIDO = 50, VALORBRUTORECEBIDO = 50, FK_SITUACAO = 9 "
                      "WHERE PK_CREC = 2",
                      "ALTER SEQUENCE FINCREC RESTART WITH 100",
                      "INSERT INTO COMISSAO (PK_COMISSAO) VALUES (1)",
                      "INSERT INTO COMISSAO (PK_COMISSAO) VALUES (2)",
                      "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (1, 1, 1)",
                      "INSERT INTO COMISSAOLINKCREC (PK_COMISSAOLINKCREC, FK_COMISSAO, FK_CREC) VALUES (2, 2, 3)"});
    }

    void Renegocia(const char* total = "550.00")
    {
        auto modelo = Carrega(1);
        modelo->SetUsaInstrucaoCobranca(true);
        QList<TParcelaRenegociacao> parcelas;
        const QList<TKxDecimal> valores = TRenegociacaoCRecHandle::DivideValor(Dec(total), 2);
        parcelas << TParcelaRenegociacao{"R000001-01", QDate(2026, 6, 10), valores[0]}
                 << TParcelaRenegociacao{"R000001-02", QDate(2026, 7, 10), valores[1]};
        TRenegociacaoCRecHandle::Renegocia(parcelas, modelo.get(), {"1", "2", "3"}, "ACORDO COM O CLIENTE");
    }

    // Everything a renegotiation writes, to tell that a failed one wrote nothing.
    QString Fotografia() const
    {
        return Coluna("SELECT LIST(PK_CREC || ':' || FK_SITUACAO || ':' || CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)), "
                      "',') FROM (SELECT * FROM FINCREC ORDER BY PK_CREC)") +
               "|" + Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA") + "|" +
               Coluna("SELECT COUNT(*) FROM FINCRECRENEGLINK") + "|" +
               Coluna("SELECT LIST(FK_CREC, ',') FROM (SELECT * FROM COMISSAOLINKCREC ORDER BY 1)") + "|" +
               Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA");
    }
};

TEST_F(RenegociacaoTest, TotalDevidoSomaOsSaldosEmAberto)
{
    // 100,00 + (200,00 − 50,00 received) + 300,00: the paid part is not charged again.
    EXPECT_EQ(TRenegociacaoCRecHandle::TotalDevido({"1", "2", "3"}), Dec("550.00"));
    EXPECT_EQ(MensagemDe([] { TRenegociacaoCRecHandle::TotalDevido({"1", "1 OR 1=1"}); }).left(34),
              QString::fromUtf8("-Chave de título inválida na reneg"));
}

TEST_F(RenegociacaoTest, TresTitulosEmDuasParcelas)
{
    Renegocia();

    const auto novos = kxsql::Select(C(),
                                     "SELECT PK_CREC, NUMDOCTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                                     "FK_ORIGEMRENEGOCIACAO, CAST(VALORPARCELA AS NUMERIC(18,2)), DTVENCIMENTO, "
                                     "DTPREVISAOREC, FK_CLIFOR FROM FINCREC WHERE PK_CREC > 3 ORDER BY PK_CREC");
    ASSERT_EQ(novos.size(), 2);
    const QStringList numeros{"R000001-01", "R000001-02"};
    const QStringList valores{"275.00", "275.00"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(novos[i][1].toString().trimmed(), numeros[i]);
        EXPECT_EQ(novos[i][2].toInt(), 1);
        EXPECT_EQ(novos[i][3].toInt(), 150);
        EXPECT_EQ(novos[i][4].toInt(), 0);
        EXPECT_EQ(novos[i][5].toString(), "1,2,3");
        EXPECT_EQ(novos[i][6].toString(), valores[i]);
        EXPECT_EQ(novos[i][7].toDate(), novos[i][8].toDate());
        EXPECT_EQ(novos[i][9].toInt(), 100);
    }
    const qint64 ultima = novos[1][0].toLongLong();

    // Every old title linked to every new one.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECRENEGLINK"), "6");
    EXPECT_EQ(Coluna("SELECT COUNT(DISTINCT FK_CREC || '-' || FK_CRECRENEG) FROM FINCRECRENEGLINK "
                     "WHERE FK_CREC IN (1, 2, 3) AND FK_CRECRENEG > 3"),
              "6");

    // The old titles settled by renegotiation for their open balances only.
    const auto baixas = kxsql::Select(C(),
                                      "SELECT L.FK_CREC, CAST(B.VALORDOCTOREC AS NUMERIC(18,2)), B.FK_TIPODOC, "
                                      "B.NUMDOCTOREC, B.OBSERVACAO FROM FINCRECDOCBAIXA B JOIN FINCRECDOCBAIXALINK L "
                                      "ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA ORDER BY L.FK_CREC");
    ASSERT_EQ(baixas.size(), 3);
    const QStringList saldos{"100.00", "150.00", "300.00"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(baixas[i][1].toString(), saldos[i]);
        EXPECT_EQ(baixas[i][2].toInt(), 160);
        EXPECT_EQ(baixas[i][3].toString().trimmed(), "RENEGOCIADO");
        EXPECT_EQ(kxsql::Text(baixas[i][4]), "ACORDO COM O CLIENTE");
    }
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT * FROM FINCREC WHERE PK_CREC <= 3 ORDER BY PK_CREC)"),
              "26,26,26");
    EXPECT_EQ(Coluna("SELECT CAST(VALORBRUTORECEBIDO AS NUMERIC(18,2)) FROM FINCREC WHERE PK_CREC = 2"), "200.00");

    // The commissions of every old title wait on the last instalment.
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT FK_CREC) FROM COMISSAOLINKCREC"), QString::number(ultima));
    EXPECT_EQ(Ocorrencias(ultima), QStringList{QString::fromUtf8("1/GRAVAÇÃO DE TÍTULO")});
}

TEST_F(RenegociacaoTest, SemInstrucaoAsParcelasNaoTemJurosNemMulta)
{
    Renegocia();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCREC WHERE PK_CREC > 3 AND COALESCE(PERCJUROSAPARTIR, 0) = 0 AND "
                     "TIPOJUROSAPARTIR IS NULL AND DTJUROSAPARTIR IS NULL AND DTMULTAAPARTIR IS NULL AND "
                     "COALESCE(VALORMULTAAPARTIR, 0) = 0"),
              "2");
}

TEST_F(RenegociacaoTest, FalhaNoMeioDeixaOBancoComoEstava)
{
    // The third old title cannot be settled: everything before it must go too.
    m_db.Execute({"CREATE EXCEPTION E_TESTE_RENEG 'falha forçada'",
                  "CREATE TRIGGER TESTE_RENEG FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 3 AND NEW.FK_SITUACAO = 26) THEN EXCEPTION E_TESTE_RENEG; END"});
    const QString antes = Fotografia();
    EXPECT_TRUE(MensagemDe([&] { Renegocia(); }).contains(QString::fromUtf8("falha forçada")));
    EXPECT_EQ(Fotografia(), antes);
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(RenegociacaoTest, RecusaSemTituloOuSemParcelas)
{
    auto modelo = Carrega(1);
    EXPECT_EQ(MensagemDe([&] {
                  TRenegociacaoCRecHandle::Renegocia({{"R1", QDate(2026, 6, 1), Dec("1.00")}}, modelo.get(), {}, "");
              }),
              QString::fromUtf8("-Selecione ao menos um título"));
    EXPECT_EQ(MensagemDe([&] { TRenegociacaoCRecHandle::Renegocia({}, modelo.get(), {"1"}, ""); }),
              QString::fromUtf8("-Informe as parcelas da renegociação!"));
    // A title already settled cannot be renegotiated again.
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 10 WHERE PK_CREC = 3"});
    const QString antes = Fotografia();
    EXPECT_FALSE(MensagemDe([&] {
                     TRenegociacaoCRecHandle::Renegocia({{"R1", QDate(2026, 6, 1), Dec("1.00")}}, modelo.get(),
                                                        {"1", "3"}, "");
                 }).isEmpty());
    EXPECT_EQ(Fotografia(), antes);
}

}  // namespace
