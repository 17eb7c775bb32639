// Received cheques: the query of the control screen, the spread of cheques
// over titles, the receipt against titles or the simple register, the
// deposit and the status change.
#include "crec_fixture.h"
#include "chequeterceirodao.h"
#include "chequeterceirohandle.h"

#include "prefcomercial.h"
#include "empresa.h"
#include "session.h"

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

using namespace crectest;

// "titulo/cheque/valor/desconto/acrescimos" of each settlement asked for.
QStringList Texto(const QList<TParcelaCheque>& parcelas)
{
    QStringList r;
    for (const TParcelaCheque& p : parcelas)
        r << QStringLiteral("%1/%2/%3/%4/%5")
                 .arg(p.Titulo)
                 .arg(p.Cheque)
                 .arg(Txt(p.Valor), Txt(p.Desconto), Txt(p.OutrosAcres));
    return r;
}

QList<TKxDecimal> Valores(std::initializer_list<const char*> textos)
{
    QList<TKxDecimal> r;
    for (const char* t : textos)
        r << Dec(t);
    return r;
}

TEST(DistribuicaoChequeTest, SpreadsChequesOverTitlesInListOrder)
{
    struct Caso {
        const char* nome;
        QList<TKxDecimal> saldos;
        QList<TKxDecimal> cheques;
        bool liquidar;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"excess on the last title", Valores({"100", "100"}), Valores({"250"}), false,
         {"0/0/100.00/0.00/0.00", "1/0/100.00/0.00/50.00"}},
        {"three cheques, one split", Valores({"100", "100"}), Valores({"60", "60", "80"}), false,
         {"0/0/60.00/0.00/0.00", "0/1/40.00/0.00/0.00", "1/1/20.00/0.00/0.00", "1/2/80.00/0.00/0.00"}},
        {"short, closing with a discount", Valores({"100", "100"}), Valores({"150", "30"}), true,
         {"0/0/100.00/0.00/0.00", "1/0/50.00/0.00/0.00", "1/1/50.00/20.00/0.00"}},
        {"short, settled in part", Valores({"100", "100"}), Valores({"150", "30"}), false,
         {"0/0/100.00/0.00/0.00", "1/0/50.00/0.00/0.00", "1/1/30.00/0.00/0.00"}},
        {"title used up while cheques remain", Valores({"100", "100"}), Valores({"100", "50"}), false,
         {"0/0/100.00/0.00/0.00", "1/1/50.00/0.00/0.00"}},
        {"excess title used up with a cheque left", Valores({"100", "100"}), Valores({"100", "100", "50"}), false,
         {"0/0/100.00/0.00/0.00", "1/1/100.00/0.00/0.00", "1/2/0.00/0.00/50.00"}},
        {"equal totals", Valores({"100"}), Valores({"100"}), true, {"0/0/100.00/0.00/0.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Texto(TChequeTerceiroHandle::Distribui(c.saldos, c.cheques, c.liquidar)), c.esperado);
    }
}

TEST(DistribuicaoChequeTest, StatesOfferedFollowTheMarkedChequesState)
{
    const QList<QPair<int, QString>> status{{1, "Em carteira"}, {2, "Depositado"}, {3, "Repassado"},
                                            {4, "Compensado"},  {5, "Devolvido"},  {6, "Devolvido ao cliente"},
                                            {7, "Descontado"},  {8, "Protestado"}};
    const struct {
        int atual;
        QList<int> oferecidos;
    } casos[] = {{1, {4, 6, 8}}, {2, {4, 5, 6}}, {7, {4, 5, 6}}, {3, {5, 7}}, {5, {6}}, {4, {}}, {6, {}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.atual);
        EXPECT_EQ(TChequeTerceiroHandle::EstadosOferecidos(c.atual, status), c.oferecidos);
    }
    // The deposit has its own screen: "Depositado" is never offered, whatever its key.
    EXPECT_EQ(TChequeTerceiroHandle::EstadosOferecidos(1, {{4, "Depositado"}, {6, "Devolvido ao cliente"}}),
              QList<int>{6});
}

class ChequeTerceiroTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({"INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (10, 'DEPOSITOS')"});
        // The session keeps the preferences another test read: read this database's.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    void SimplesCadastro(bool ligado)
    {
        kxsql::Exec(C(), "UPDATE FATPREFERENCIA SET CHQTERCEIROSIMPLESCADASTRO = :V", {{"V", ligado ? "1" : "0"}});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    static TChequeRecebido Cheque(const char* numero, const char* valor, QDate emissao = QDate(2026, 4, 10),
                                  const char* referencia = "")
    {
        TChequeRecebido c;
        c.Numero = QString::fromLatin1(numero);
        c.Banco = QStringLiteral("001");
        c.Cedente = QStringLiteral("joao da silva");
        c.Valor = Dec(valor);
        c.DataRecebimento = QDate(2026, 3, 10);
        c.DataEmissao = emissao;
        c.Referencia = QString::fromUtf8(referencia);
        return c;
    }

    // A cheque written as any writer would, in the state given.
    void NovoCheque(qint64 chave, const char* numero, const char* valor, int status = 1, qint64 cliente = 100,
                    QDate emissao = QDate(2026, 4, 10), const char* obs = nullptr)
    {
        kxsql::Exec(C(),
                    "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, CEDENTE, FK_BANCO, "
                    "FK_CHEQUETERCEIROSTATUS, DATAEMISSAO, DATARECEBIMENTO, FK_CLIFOR, OBS) VALUES (:K, :N, "
                    "CAST(:V AS NUMERIC(18,4)), 'MARIA', '001', :S, :E, '2026-03-10', :C, :O)",
                    {{"K", chave},
                     {"N", numero},
                     {"V", valor},
                     {"S", status},
                     {"E", emissao},
                     {"C", cliente > 0 ? QVariant(cliente) : QVariant()},
                     {"O", obs ? QVariant(QString::fromUtf8(obs)) : QVariant()}});
    }

    // "numero=status" of every cheque, by key.
    QString Estados() const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(), "SELECT NUMERO, FK_CHEQUETERCEIROSTATUS FROM FINCHEQUETERCEIRO "
                                                "ORDER BY PK_CHEQUETERCEIRO"))
            r << l[0].toString().trimmed() + "=" + l[1].toString();
        return r.join(' ');
    }

    // "valor/situação/origem id" of the deposit movements, oldest first.
    QStringList Movimentos() const
    {
        QStringList r;
        for (const auto& l : kxsql::Select(C(), "SELECT CAST(VALORMOVTO AS NUMERIC(18,2)), FK_SITUACAO, "
                                                "FK_ORIGEMDOCID, FK_TIPODOC, TIPOMOVTO FROM FINMOVCTACORR "
                                                "WHERE FK_ORIGEMDOC = 110 ORDER BY PK_MOVCTACORR"))
            r << l[0].toString() + "/" + l[1].toString() + "/" + l[2].toString() + "/" + l[3].toString() + "/" +
                     l[4].toString().trimmed();
        return r;
    }

    QList<qint64> Chaves(const TSqlComando& sql) const
    {
        QList<qint64> r;
        for (const auto& l : kxsql::Select(C(), sql.Sql, sql.Params))
            r << l[0].toLongLong();
        return r;
    }
};

// --- query

TEST_F(ChequeTerceiroTest, ChequeQueryBindsEveryTypedValue)
{
    NovoCheque(1, "A1", "2345.60", 1, 100, QDate(2026, 4, 10), "D'ÁGUA 50%");
    NovoCheque(2, "A2", "2345.61", 1, 100, QDate(2026, 4, 10), "D'AGUA 50X");
    NovoCheque(3, "b3", "10.00", 2, 0, QDate(2026, 5, 10));
    const auto consulta = [&](const QString& numero, const QString& referencia, const char* valor, int status = 0,
                              const QString& coluna = QString()) {
        return Chaves(TChequeTerceiroDAO::SqlChequeTerceiro(false, status, coluna, QDate(2026, 4, 1),
                                                            QDate(2026, 4, 30), "C", 0, numero, referencia,
                                                            Dec(valor), 0, false));
    };
    EXPECT_EQ(consulta({}, {}, "0"), (QList<qint64>{1, 2, 3}));
    EXPECT_FALSE(TChequeTerceiroDAO::SqlChequeTerceiro(false, 0, {}, {}, {}, "C", 0, {}, {}, {}, 0, false)
                     .Sql.contains("WHERE"));
    EXPECT_EQ(consulta({}, QString::fromUtf8("d'água"), "0"), QList<qint64>{1});
    // The user's "%" is a character, not a wildcard.
    EXPECT_EQ(consulta({}, QStringLiteral("50%"), "0"), QList<qint64>{1});
    EXPECT_EQ(consulta({}, {}, "2345.6"), QList<qint64>{1});
    EXPECT_EQ(consulta(QStringLiteral("B3"), {}, "0"), QList<qint64>{3});
    EXPECT_EQ(consulta({}, {}, "0", 2), QList<qint64>{3});
    EXPECT_EQ(consulta({}, {}, "0", 0, QStringLiteral("dataemissao")), (QList<qint64>{1, 2}));
    EXPECT_EQ(MensagemDe([&] { consulta({}, {}, "0", 0, QStringLiteral("dataemissao; DROP TABLE X")); }).left(27),
              QString::fromUtf8("-Coluna de data inválida pa"));
}

TEST_F(ChequeTerceiroTest, ChequeOfTwoTitlesIsListedOnceWithItsLowestTitle)
{
    NovoTitulo(Titulo{1, "100.00", "T-1"});
    NovoTitulo(Titulo{2, "100.00", "T-2"});
    TChequeTerceiroHandle::RecebeTitulos(100, {2, 1}, {Cheque("C1", "200.00")}, false);
    NovoCheque(50, "SIMPLES", "10.00", 1, 100);
    EXPECT_EQ(Chaves(TChequeTerceiroDAO::SqlChequeTerceiro(false, 0, {}, {}, {}, "C", 100, {}, {}, {}, 0, false)),
              QList<qint64>{1});
    // In simple registration mode the client stored on the cheque counts, whatever the kind.
    EXPECT_EQ(Chaves(TChequeTerceiroDAO::SqlChequeTerceiro(false, 0, {}, {}, {}, "F", 100, {}, {}, {}, 0, true)),
              QList<qint64>{50});
    const TSqlComando docs = TChequeTerceiroDAO::SqlDocumentos({1, 50});
    const auto linhas = kxsql::Select(C(), docs.Sql + " ORDER BY 1", docs.Params);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(kxsql::Text(linhas[0][1]).trimmed(), "T-1");
    EXPECT_TRUE(linhas[1][1].isNull());
}

// --- receipt

TEST_F(ChequeTerceiroTest, ReceivingSettlesTitlesAndStoresEachChequeOnce)
{
    struct Caso {
        const char* nome;
        QList<TChequeRecebido> cheques;
        bool liquidar;
        QStringList baixas;   // "title:received/discount/additions"
        QString situacoes;    // of titles 1 and 2
        int chequesGravados;
        int links;
    };
    const Caso casos[] = {
        {"250 over two titles", {Cheque("C1", "250.00")}, false,
         {"1:100.00/0.00/0.00", "2:100.00/0.00/50.00"}, "10 10", 1, 2},
        {"60, 60 and 80", {Cheque("C1", "60.00"), Cheque("C2", "60.00"), Cheque("C3", "80.00")}, false,
         {"1:60.00/0.00/0.00", "1:40.00/0.00/0.00", "2:20.00/0.00/0.00", "2:80.00/0.00/0.00"}, "10 10", 3, 4},
        {"150 + 30, Sim", {Cheque("C1", "150.00"), Cheque("C2", "30.00")}, true,
         {"1:100.00/0.00/0.00", "2:50.00/0.00/0.00", "2:50.00/20.00/0.00"}, "10 10", 2, 3},
        {"150 + 30, Não", {Cheque("C1", "150.00"), Cheque("C2", "30.00")}, false,
         {"1:100.00/0.00/0.00", "2:50.00/0.00/0.00", "2:30.00/0.00/0.00"}, "10 9", 2, 3},
        {"title used up while cheques remain", {Cheque("C1", "100.00"), Cheque("C2", "50.00")}, false,
         {"1:100.00/0.00/0.00", "2:50.00/0.00/0.00"}, "10 9", 2, 2},
        {"excess title used up with a cheque left",
         {Cheque("C1", "100.00"), Cheque("C2", "100.00"), Cheque("C3", "50.00")}, false,
         {"1:100.00/0.00/0.00", "2:100.00/0.00/0.00", "2:0.00/0.00/50.00"}, "10 10", 3, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m_db.Execute({"DELETE FROM FINCRECCHEQUETERCEIROLINK", "DELETE FROM FINCHEQUETERCEIRO",
                      "DELETE FROM FINCRECDOCBAIXALINK", "DELETE FROM FINCRECOCORRENCIA", "DELETE FROM FINCRECDOCBAIXA",
                      "DELETE FROM FINCREC"});
        NovoTitulo(Titulo{1, "100.00", "T-1"});
        NovoTitulo(Titulo{2, "100.00", "T-2"});
        const QList<qint64> cheques = TChequeTerceiroHandle::RecebeTitulos(100, {1, 2}, c.cheques, c.liquidar);
        EXPECT_EQ(cheques.size(), c.chequesGravados);
        QStringList baixas;
        for (const auto& l : kxsql::Select(C(), "SELECT L.FK_CREC, CAST(B.VALORDOCTOREC AS NUMERIC(18,2)), "
                                                "CAST(COALESCE(B.VALORDESCONTO, 0) AS NUMERIC(18,2)), "
                                                "CAST(COALESCE(B.VALOROUTROSACRES, 0) AS NUMERIC(18,2)), "
                                                "B.FK_TIPODOC, B.DESCRICAOACRES FROM FINCRECDOCBAIXA B "
                                                "JOIN FINCRECDOCBAIXALINK L ON L.FK_CRECDOCBAIXA = B.PK_CRECDOCBAIXA "
                                                "ORDER BY B.PK_CRECDOCBAIXA")) {
            baixas << l[0].toString() + ":" + l[1].toString() + "/" + l[2].toString() + "/" + l[3].toString();
            EXPECT_EQ(l[4].toInt(), 180);
            if (l[3].toString() != "0.00") {
                EXPECT_EQ(kxsql::Text(l[5]).trimmed(), "EXCEDENTE CHEQUE TERCEIRO");
            }
        }
        EXPECT_EQ(baixas, c.baixas);
        EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO, ' ') FROM (SELECT FK_SITUACAO FROM FINCREC ORDER BY PK_CREC)"),
                  c.situacoes);
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECCHEQUETERCEIROLINK").toInt(), c.links);
        // Each cheque keeps its face value and stays in hand.
        EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO WHERE FK_CHEQUETERCEIROSTATUS = 1").toInt(),
                  c.chequesGravados);
    }
    // 60, 60, 80: the second cheque paid both titles.
    EXPECT_EQ(Coluna("SELECT CAST(VALOR AS NUMERIC(18,2)) FROM FINCHEQUETERCEIRO WHERE NUMERO = 'C2'"), "100.00");
}

TEST_F(ChequeTerceiroTest, SplitChequeIsLinkedToBothTitles)
{
    NovoTitulo(Titulo{1, "100.00", "T-1"});
    NovoTitulo(Titulo{2, "100.00", "T-2"});
    TChequeTerceiroHandle::RecebeTitulos(100, {1, 2},
                                         {Cheque("C1", "60.00"), Cheque("C2", "60.00", QDate(2026, 4, 10), "obra d'água"),
                                          Cheque("C3", "80.00")},
                                         false);
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT BL.FK_CREC) FROM FINCRECCHEQUETERCEIROLINK L JOIN FINCHEQUETERCEIRO C "
                     "ON C.PK_CHEQUETERCEIRO = L.FK_CHEQUETERCEIRO JOIN FINCRECDOCBAIXALINK BL ON "
                     "BL.FK_CRECDOCBAIXA = L.FK_CRECDOCBAIXA WHERE C.NUMERO = 'C2'"),
              "1,2");
    // The reference goes with the stored cheque, the client through its settlements.
    EXPECT_EQ(Coluna("SELECT OBS || '|' || COALESCE(FK_CLIFOR, 0) || '|' || CEDENTE FROM FINCHEQUETERCEIRO "
                     "WHERE NUMERO = 'C2'"),
              QString::fromUtf8("OBRA D'ÁGUA|0|JOAO DA SILVA"));
}

TEST_F(ChequeTerceiroTest, FailingSettlementRollsTheWholeRunBack)
{
    NovoTitulo(Titulo{1, "100.00", "T-1"});
    // The second title was issued after the cheque came in: its settlement's checks refuse it.
    NovoTitulo(Titulo{2, "100.00", "T-2", 1, 1000, QDate(2026, 3, 20)});
    const QString erro = MensagemDe(
        [&] { TChequeTerceiroHandle::RecebeTitulos(100, {1, 2}, {Cheque("C1", "200.00")}, false); });
    EXPECT_TRUE(erro.startsWith("-")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("T-2")) << erro.toStdString();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "0");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO"), "0");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINCREC"), "1,1");
}

TEST_F(ChequeTerceiroTest, ClientWithAdvanceIsStoppedAndSimpleModeRegisters)
{
    NovoTitulo(Titulo{});
    kxsql::Exec(C(), "INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                     "VALOR, TIPOMOVTO, TIPO) VALUES (1, 100, 50, 1, 10, 'C', 'R')");
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::RecebeTitulos(100, {1}, {Cheque("C1", "100.00")}, false); }),
              "-Existe Saldo de adiantamento para esse Cliente.");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO"), "0");

    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::Registra(0, {Cheque("C1", "100.00")}); }),
              QString::fromUtf8("-É obrigatório informar o cliente."));
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::Registra(100, {Cheque("C1", "1"), Cheque("c1 ", "2")}); }),
              QString::fromUtf8("-Atenção, nºcheque, banco e cedente já informados anteriormente!"));
    const QList<qint64> chaves = TChequeTerceiroHandle::Registra(100, {Cheque("C1", "100.00"), Cheque("C2", "5.50")});
    ASSERT_EQ(chaves.size(), 2);
    EXPECT_EQ(Coluna("SELECT LIST(NUMERO || ':' || CAST(VALOR AS NUMERIC(18,2)) || ':' || FK_CLIFOR || ':' || "
                     "FK_CHEQUETERCEIROSTATUS, ' ') FROM FINCHEQUETERCEIRO"),
              "C1:100.00:100:1 C2:5.50:100:1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECDOCBAIXA"), "0");
}

// --- deposit

TEST_F(ChequeTerceiroTest, DepositWritesOneMovementPerChequeWithItsApportionment)
{
    NovoCheque(1, "D1", "100.00");
    NovoCheque(2, "D2", "200.00");
    NovoCheque(3, "D3", "50.00");
    EXPECT_EQ(TChequeTerceiroHandle::Deposita({1, 2, 3}, 1, 10, false), 3);
    EXPECT_EQ(Movimentos(), (QStringList{"100.00/1/1/180/C", "200.00/1/2/180/C", "50.00/1/3/180/C"}));
    EXPECT_EQ(Coluna("SELECT LIST(CAST(R.VALORRATEIO AS NUMERIC(18,2)) || '@' || R.FK_APROPFINAN, ' ') FROM "
                     "FINMOVCTACORRAPROPRATEIO R JOIN FINMOVCTACORR M ON M.PK_MOVCTACORR = R.FK_MOVCTACORR "
                     "WHERE M.FK_ORIGEMDOC = 110"),
              "100.00@10 200.00@10 50.00@10");
    EXPECT_EQ(Estados(), "D1=2 D2=2 D3=2");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO WHERE DATADEPOSITO = CURRENT_DATE AND "
                     "FK_CONTACORRENTE = 1"),
              "3");
    // Not in hand any more: a second deposit is refused, nothing doubled.
    EXPECT_TRUE(MensagemDe([&] { TChequeTerceiroHandle::Deposita({1}, 1, 10, false); }).startsWith("-O cheque D1"));
    EXPECT_EQ(Movimentos().size(), 3);

    NovoCheque(4, "D4", "70.00");
    EXPECT_EQ(TChequeTerceiroHandle::Deposita({4}, 1, 0, true), 0 + 1);
    EXPECT_EQ(Movimentos().size(), 3);
    EXPECT_EQ(Estados(), "D1=2 D2=2 D3=2 D4=7");
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::Deposita({4}, 1, 99, false); }), QString::fromUtf8("-Apropriação não encontrada"));
}

TEST_F(ChequeTerceiroTest, DepositFailureAfterTheMovementLeavesThatChequeInHand)
{
    NovoCheque(1, "D1", "100.00");
    NovoCheque(2, "D2", "200.00");
    NovoCheque(3, "D3", "50.00");
    m_db.Execute({"CREATE EXCEPTION E_RATEIO_TESTE 'rateio recusado'",
                  "CREATE TRIGGER T_RATEIO_TESTE FOR FINMOVCTACORRAPROPRATEIO BEFORE INSERT AS BEGIN "
                  "IF (NEW.VALORRATEIO = 200) THEN EXCEPTION E_RATEIO_TESTE; END"});
    EXPECT_TRUE(MensagemDe([&] { TChequeTerceiroHandle::Deposita({1, 2, 3}, 1, 10, false); })
                    .contains("rateio recusado"));
    EXPECT_EQ(Estados(), "D1=2 D2=1 D3=1");
    EXPECT_EQ(Movimentos(), QStringList{"100.00/1/1/180/C"});
}

TEST_F(ChequeTerceiroTest, ReturnedChequeDepositedAgainGetsANewMovementAndItsAdvanceGrows)
{
    SimplesCadastro(true);
    NovoCheque(1, "R1", "80.00");
    TChequeTerceiroHandle::Deposita({1}, 1, 10, false);
    m_db.Execute({"INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (89, 'CHEQUES DEVOLVIDOS')"});
    // Without invoicing installed the returned cheque cannot raise its title: nothing changes.
    TChequeTerceiroHandle::InstalaGeraTitulo({});
    EXPECT_TRUE(MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1}, 5, QDate(2026, 5, 2)); })
                    .startsWith(QString::fromUtf8("-Geração de títulos")));
    SimplesCadastro(false);
    TChequeTerceiroHandle::ModificaStatus({1}, 5, QDate(2026, 5, 2));
    SimplesCadastro(true);
    EXPECT_EQ(Estados(), "R1=5");
    TChequeTerceiroHandle::Deposita({1}, 1, 10, false);
    EXPECT_EQ(Movimentos(), (QStringList{"80.00/4/1/180/C", "80.00/1/1/180/C"}));
    EXPECT_EQ(Estados(), "R1=2");
    EXPECT_EQ(Coluna("SELECT COUNT(*) || ':' || CAST(SUM(VALOR) AS NUMERIC(18,2)) FROM FINADIANTAMENTOCLI "
                     "WHERE FK_CLIFOR = 100 AND FK_ORIGEMDOC = 110 AND FK_ORIGEMDOCID = 1"),
              "1:160.00");
}

// --- status

TEST_F(ChequeTerceiroTest, StatusChangeMovesMarkedChequesWithTheTypedDate)
{
    NovoCheque(1, "S1", "100.00", 2);
    NovoCheque(2, "S2", "200.00", 2);
    NovoCheque(3, "S3", "300.00", 1);
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1, 3}, 4, QDate(2024, 3, 10)); }),
              "-Selecione Apenas Cheques com mesmo Status.");
    EXPECT_TRUE(MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1, 2}, 7, QDate(2024, 3, 10)); })
                    .startsWith("-O status escolhido"));
    TChequeTerceiroHandle::ModificaStatus({1, 2}, 4, QDate(2024, 3, 10));
    EXPECT_EQ(Estados(), "S1=4 S2=4 S3=1");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO WHERE DATACOMPENSACAO = '2024-03-10'"), "2");
}

TEST_F(ChequeTerceiroTest, StatusRunFailingAtTheSecondChequeLeavesTheFirstUnchanged)
{
    NovoCheque(1, "S1", "100.00");
    NovoCheque(2, "S2", "200.00");
    TChequeTerceiroHandle::Deposita({1, 2}, 1, 10, false);
    m_db.Execute({"CREATE EXCEPTION E_CHEQUE_TESTE 'cheque recusado'",
                  "CREATE TRIGGER T_CHEQUE_TESTE FOR FINCHEQUETERCEIRO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CHEQUETERCEIRO = 2 AND NEW.FK_CHEQUETERCEIROSTATUS = 5) THEN EXCEPTION E_CHEQUE_TESTE; "
                  "END"});
    EXPECT_TRUE(MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1, 2}, 5, QDate(2026, 5, 2)); })
                    .contains("cheque recusado"));
    EXPECT_EQ(Estados(), "S1=2 S2=2");
    // The first cheque's reversal went back with the run.
    EXPECT_EQ(Movimentos(), (QStringList{"100.00/1/1/180/C", "200.00/1/2/180/C"}));
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUETERCEIRO WHERE DATADEVOLUCAO IS NOT NULL"), "0");
}

TEST_F(ChequeTerceiroTest, ReturnWithoutDepositMovementStopsTheRun)
{
    NovoCheque(1, "S1", "100.00");
    TChequeTerceiroHandle::Deposita({1}, 1, 0, true);  // discounted: no movement to reverse
    EXPECT_EQ(MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1}, 5, QDate(2026, 5, 2)); }),
              QString::fromUtf8("-Erro ao estornar Crédito na Conta corrente!"));
    EXPECT_EQ(Estados(), "S1=7");
}

TEST_F(ChequeTerceiroTest, SimpleModeReturnNeedsAppropriation89BeforeWritingAnything)
{
    SimplesCadastro(true);
    NovoCheque(1, "S1", "100.00");
    TChequeTerceiroHandle::Deposita({1}, 1, 10, false);
    const QString erro = MensagemDe([&] { TChequeTerceiroHandle::ModificaStatus({1}, 5, QDate(2026, 5, 2)); });
    EXPECT_TRUE(erro.contains("89")) << erro.toStdString();
    EXPECT_EQ(Estados(), "S1=2");
    EXPECT_EQ(Movimentos(), QStringList{"100.00/1/1/180/C"});
}

} // namespace
