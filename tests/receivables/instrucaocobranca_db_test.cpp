// Titles moved between collection instructions and statuses: the terms
// copied from the destination, the postal-code coverage sending a client to
// the correspondent instruction, every code checked before anything changes,
// and the batch status change as one transaction.
#include "crec_fixture.h"
#include "instrucaocobrancahandle.h"

#include <QRegularExpression>

namespace {

using namespace crectest;

class InstrucaoCobrancaTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (2, 1, '2222-2', 'BANCO A')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO) VALUES (3, 1, '3333-3', 'BANCO B')",
            // Origin: the titles on account 1.
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, FK_CONTACORRENTECREDITO) "
            "VALUES (10, 'CARTEIRA', 1)",
            // Destination: fine 2 % from one day after due, 6 % a month of daily interest.
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, MULTAPERCCOB, MULTADIASCOB, "
            "MORADIARIAPERCCOB, MORADIARIADIASCOB, JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB, DIASENVIOPROTESTO, "
            "FK_TIPOCOBRANCA, FK_CONTACORRENTECREDITO, DESCONTOPERCDIARIO, FK_INSTRUCAOCORRESP) "
            "VALUES (20, 'BANCO A', 2, 1, 6, 1, 1.5, 'M', 0, 5, 'R', 2, 3, 30)",
            // The correspondent of the destination.
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO, MULTAPERCCOB, MULTADIASCOB, "
            "MORADIARIAPERCCOB, MORADIARIADIASCOB, JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB, DIASENVIOPROTESTO, "
            "FK_TIPOCOBRANCA, FK_CONTACORRENTECREDITO) VALUES (30, 'BANCO B', 3, 2, 3, 2, 1, 'D', 3, 10, 'D', 3)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (101, 'CLIENTE INTERIOR', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (102, 'CLIENTE SEM CEP', '1')",
        });
        Endereco(1, 100, "01310-100");
        Endereco(2, 101, "06010-000");
        NovoTitulo({.chave = 1, .valor = "1000.00", .numero = QStringLiteral("B-2"), .vencimento = QDate(2024, 5, 10)});
        NovoTitulo({.chave = 2, .valor = "500.00", .numero = QStringLiteral("A-1"), .cliente = 101});
        // Another account: not a title of the origin.
        NovoTitulo({.chave = 3, .valor = "80.00", .numero = QStringLiteral("A-0"), .conta = 3});
    }

    void Endereco(int chave, int cliente, const char* cep)
    {
        kxsql::Exec(C(),
                    "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, COMERCIAL, CEP) "
                    "VALUES (:K, :C, '1', '1', :CEP)",
                    {{"K", chave}, {"C", cliente}, {"CEP", QString::fromLatin1(cep)}});
    }

    void Cobertura(const char* inicial, const char* final)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FININSTRUCAOCOBERTURA (PK_INSTRUCAOCOBERTURA, FK_INSTRUCAOCOBRANCA, CEPINICIAL, "
                    "CEPFINAL) VALUES (NEXT VALUE FOR FININSTRUCAOCOBERTURA, 20, :I, :F)",
                    {{"I", QString::fromLatin1(inicial)}, {"F", QString::fromLatin1(final)}});
    }

    // The terms a title carries.
    QString Termos(qint64 titulo) const
    {
        // Empty columns show as "-".
        static const QString campos =
            QStringList{"CAST(VALORMULTAAPARTIR AS NUMERIC(18,2))", "DTMULTAAPARTIR",
                        "CAST(VALORMORAAPARTIR AS NUMERIC(18,2))",  "DTMORAAPARTIR",
                        "CAST(PERCJUROSAPARTIR AS NUMERIC(18,2))",  "TIPOJUROSAPARTIR",
                        "DTJUROSAPARTIR",                           "DIASPROTESTO",
                        "FK_TIPOCOBRANCA",                          "FK_CONTACORRENTE"}
                .replaceInStrings(QRegularExpression("^(.*)$"), "COALESCE(CAST(\\1 AS VARCHAR(20)), '-')")
                .join(" || '|' || ");
        return Coluna("SELECT " + campos + " FROM FINCREC WHERE PK_CREC = :K", {{"K", titulo}});
    }

    TInstrucaoCobrancaHandle m_handle;
};

TEST_F(InstrucaoCobrancaTest, ListsTheOriginsTitlesByDocumentNumber)
{
    m_handle.CarregaTitulos(true, 1, 10, 20, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    TKxDataSet* t = m_handle.Titulos();
    QStringList numeros;
    for (t->First(); !t->Eof(); t->Next())
        numeros << t->FieldByName("NUMDOCTO")->AsString() + "/" + t->FieldByName("CEP")->AsString();
    EXPECT_EQ(numeros, (QStringList{"A-1/06010-000", "B-2/01310-100"}));
}

TEST_F(InstrucaoCobrancaTest, PeriodModeListsASituationOnOneAccount)
{
    m_db.Execute({"UPDATE FINCREC SET FK_SITUACAO = 4 WHERE PK_CREC IN (2, 3)"});
    m_handle.CarregaTitulos(false, 4, 3, 0, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(m_handle.Titulos()->RecordCount(), 1);
    EXPECT_EQ(m_handle.Titulos()->FieldByName("PK_CREC")->AsInteger(), 3);
    m_handle.CarregaTitulos(false, 4, 0, 0, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(m_handle.Titulos()->RecordCount(), 2);
}

TEST_F(InstrucaoCobrancaTest, PostalCodeCoverage)
{
    m_handle.CarregaCobertura(20);
    EXPECT_TRUE(m_handle.CepCoberto("99999-999")) << "no ranges: every code is covered";
    Cobertura("01000000", "05999999");
    Cobertura("08000000", "08099999");
    m_handle.CarregaCobertura(20);
    const struct {
        const char* cep;
        bool coberto;
    } casos[] = {{"01000-000", true}, {"05999-999", true}, {"03100000", true}, {"06010-000", false},
                 {"00999-999", false}, {"08050-000", true}, {" 08099999 ", true}};
    for (const auto& c : casos)
        EXPECT_EQ(m_handle.CepCoberto(QString::fromLatin1(c.cep)), c.coberto) << c.cep;
    for (const char* ruim : {"0601O-000", "", "06010-00a"})
        EXPECT_TRUE(MensagemDe([&] { m_handle.CepCoberto(QString::fromLatin1(ruim)); }).startsWith("-CEP inválido"))
            << ruim;
}

TEST_F(InstrucaoCobrancaTest, TheDestinationsTermsAndAccountGoToTheTitle)
{
    const QStringList redirecionados = m_handle.MudaInstrucaoTitulos({1}, 20);
    EXPECT_TRUE(redirecionados.isEmpty());
    // 2 % of 1.000,00 from the day after due; 6 % a month is 2,00 a day; no interest date.
    EXPECT_EQ(Termos(1), "20.00|2024-05-11|2.00|2024-05-11|1.50|M|-|5|R|2");
    EXPECT_FALSE(C()->InTransaction());
}

TEST_F(InstrucaoCobrancaTest, AClientOutsideTheCoverageGoesToTheCorrespondent)
{
    Cobertura("01000000", "05999999");
    m_handle.CarregaTitulos(true, 1, 10, 20, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const QStringList redirecionados = m_handle.MudaInstrucaoTitulos({1, 2}, 20);
    EXPECT_EQ(redirecionados, QStringList{"A-1"});
    EXPECT_EQ(Termos(1), "20.00|2024-05-11|2.00|2024-05-11|1.50|M|-|5|R|2");
    // 3 % fine from two days after 02/04/2026; 3 % a month on 500,00 is 0,50 a day.
    EXPECT_EQ(Termos(2), "15.00|2026-04-04|0.50|2026-04-04|1.00|D|2026-04-05|10|D|3");
    // Moved: the origin's list no longer has them.
    m_handle.CarregaTitulos(true, 1, 10, 20, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(m_handle.Titulos()->RecordCount(), 0);
}

TEST_F(InstrucaoCobrancaTest, ABadPostalCodeIsRefusedBeforeAnythingChanges)
{
    Cobertura("01000000", "05999999");
    m_db.Execute({"UPDATE ALLENDCLIFOR SET CEP = '06O10-000' WHERE FK_CLIFOR = 101"});
    const QString antes = Termos(1) + "/" + Termos(2);
    const QString erro = MensagemDe([&] { m_handle.MudaInstrucaoTitulos({1, 2}, 20); });
    EXPECT_EQ(erro, "-O título A-1 tem o CEP do cliente inválido (\"06O10-000\"). Nenhum título foi alterado.");
    EXPECT_EQ(Termos(1) + "/" + Termos(2), antes);
}

TEST_F(InstrucaoCobrancaTest, RedirectedWithoutCorrespondentKeepsTheTitleAsItWas)
{
    Cobertura("01000000", "05999999");
    m_db.Execute({"UPDATE FININSTRUCAOCOBRANCA SET FK_INSTRUCAOCORRESP = NULL WHERE PK_INSTRUCAOCOBRANCA = 20"});
    const QString antes = Termos(2);
    EXPECT_TRUE(m_handle.MudaInstrucaoTitulos({2}, 20).isEmpty());
    EXPECT_EQ(Termos(2), antes);
}

class StatusLoteTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        for (int k = 1; k <= 3; ++k)
            NovoTitulo({.chave = k, .numero = QStringLiteral("S-%1").arg(k)});
    }

    QString Situacoes() const
    {
        return Coluna("SELECT LIST(FK_SITUACAO, ',') FROM (SELECT FK_SITUACAO FROM FINCREC ORDER BY PK_CREC)");
    }
};

TEST_F(StatusLoteTest, EachTitleGetsTheStatusAndItsOccurrence)
{
    TInstrucaoCobrancaHandle::MudaSituacaoTitulos({1, 2, 3}, 4, QStringLiteral("ENVIADO AO BANCO"));
    EXPECT_EQ(Situacoes(), "4,4,4");
    for (qint64 k = 1; k <= 3; ++k)
        EXPECT_EQ(Ocorrencias(k), QStringList{"4/ALTERAÇÃO MANUAL: ENVIADO AO BANCO"}) << k;
    // Back to open from any of them.
    TInstrucaoCobrancaHandle::MudaSituacaoTitulos({2}, 1, QStringLiteral("PENDENTE/EM ABERTO"));
    EXPECT_EQ(Situacoes(), "4,1,4");
}

TEST_F(StatusLoteTest, AFailureOnTheThirdLeavesAllThreeAsTheyWere)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_STATUS 'recusado pelo teste'",
                  "CREATE TRIGGER TR_TESTE_STATUS FOR FINCREC BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CREC = 3) THEN EXCEPTION E_TESTE_STATUS; END"});
    const QString erro =
        MensagemDe([] { TInstrucaoCobrancaHandle::MudaSituacaoTitulos({1, 2, 3}, 4, QStringLiteral("ENVIADO AO BANCO")); });
    EXPECT_TRUE(erro.startsWith("-Erro no processo de mudança de Status dos Título(s)!\r\n>> ")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("recusado pelo teste")) << erro.toStdString();
    EXPECT_EQ(Situacoes(), "1,1,1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECOCORRENCIA"), "0");
    EXPECT_FALSE(C()->InTransaction());
}

} // namespace
