// The payable queries on a real database: cells, approval, the cash flow by
// appropriation, a title's movements, the period list, the situation list and
// the approval flags; values always bound, key lists checked.
#include "cpag_fixture.h"

#include "checkacess.h"
#include "cooperador.h"
#include "cpagdao.h"
#include "cpagfacade.h"
#include "cpaghandle.h"
#include "sqlcomando.h"

#include <vector>

namespace {

using namespace cpagtest;

// Opens the statement and gives one column of every row, as text.
QStringList Valores(const TSqlComando& comando, const char* coluna)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    QStringList valores;
    // Each row adds its column trimmed, so padded text compares equal to the plain strings the
    // tests expect.
    for (query->First(); !query->Eof(); query->Next())
        valores << query->FieldByName(QString::fromLatin1(coluna))->AsString().trimmed();
    return valores;
}

// The same for a money column, with two places.
QStringList Dinheiro(const TSqlComando& comando, const char* coluna)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    QStringList valores;
    for (query->First(); !query->Eof(); query->Next())
        valores << Txt(query->FieldByName(QString::fromLatin1(coluna))->AsBCD());
    return valores;
}

// Each test starts and ends with the same logged user and with the access object freed. The user
// 50 set by Usuario and the permissions loaded for him do not carry into the next test.
class CPagDAOTest : public CPagTest {
protected:
    void SetUp() override
    {
        CPagTest::SetUp();
        // FreeCheckAcess runs in both SetUp and TearDown, so the Carrega done inside a test is
        // released on both sides of it.
        FreeCheckAcess();
        m_usuarioAnterior = GetCooperador()->Id();
    }

    void TearDown() override
    {
        // The user id goes back first, before the access object is freed, which mirrors the order
        // in SetUp.
        GetCooperador()->SetId(m_usuarioAnterior);
        FreeCheckAcess();
    }

    // User 50 logged in, in the cells given; with the activity (from cell 8,
    // or every activity for an administrator) the cells restrict which titles
    // he sees.
    void Usuario(bool comAtividade, const QList<int>& celulas, bool administrador = false)
    {
        // These rows use fixed keys (user 50, activity 900, cells 3, 7 and 8, link 9001), so a
        // test calls Usuario once.
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (50, 'COMPRADOR', "
                      "'COMPRADOR', '0')",
                      "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
                      "VALUES (900, 'actVisualizarTitulosPorCelula', 'Títulos por célula', '0', 1, '0')",
                      "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (3, 'TRES')",
                      "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (7, 'SETE')",
                      "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (8, 'OITO')",
                      // Cell 8 holds the activity, so the user has it only when he is in cell 8.
                      "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE) VALUES (9001, 8, 900)"});
        // The user's cells are the ones given, plus cell 8 when the activity is wanted. For
        // example, {3, 7} with the activity gives {3, 7, 8} and link keys 9001 to 9003.
        QList<int> todas = celulas;
        if (comAtividade)
            todas << 8;
        // These keys are in WFCELULACOOPERADOR, so reusing 9001 does not collide with the
        // WFCELULAATIVIDADE row above.
        int chave = 9001;
        for (int celula : todas)
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) "
                                       "VALUES (:K, :C, 50)"),
                        {{"K", chave++}, {"C", celula}});
        // The session id is set before Carrega, so the DAO queries that follow run as user 50 with
        // whatever Carrega loaded.
        GetCooperador()->SetId(50);
        CheckAcess()->Carrega(50, administrador, false);
    }

    // Titles 1..4 in cells 3, 7, 9 and none; 5 of company 2 in cell 3.
    void TitulosPorCelula(int situacao = 1)
    {
        // Five titles numbered C-1 to C-5, all in the given situation. The UPDATEs below place
        // them, and title 4 is left with the cell NovoTitulo gives it.
        for (qint64 chave = 1; chave <= 5; ++chave)
            NovoTitulo({.chave = chave, .numero = QStringLiteral("C-%1").arg(chave), .situacao = situacao});
        Executa("UPDATE FINCPAG SET FK_CELULA = 3 WHERE PK_CPAG IN (1, 5)");
        Executa("UPDATE FINCPAG SET FK_CELULA = 7 WHERE PK_CPAG = 2");
        Executa("UPDATE FINCPAG SET FK_CELULA = 9 WHERE PK_CPAG = 3");
        // Title 5 moves to company 2, so no company 1 list may show it. The OR case in
        // SearchConditionIsBoundAndGrouped depends on this.
        Executa("UPDATE FINCPAG SET FK_EMPRESAS = 2 WHERE PK_CPAG = 5");
    }

    void Executa(const QString& sql, const QVariantMap& params = {}) { kxsql::Exec(C(), sql, params); }

    // Holds the user id from before the test, for TearDown to restore.
    int m_usuarioAnterior = 0;
};

// Every statement the other areas open must be valid SQL on this schema,
// whatever the flags and blanks choose of it.
TEST_F(CPagDAOTest, EveryStatementRunsOnTheSchema)
{
    // One title gives the statements a row to reach. The test only checks that each statement
    // opens, not what it returns.
    NovoTitulo({});
    const QDate ini(2026, 1, 1), fim(2026, 12, 31);
    // The name of each case is streamed into its failure message, so a broken statement is
    // reported by name.
    const std::vector<std::pair<const char*, TSqlComando>> casos = {
        {"ranking previsto", TCPagDAO::SqlRankingPrevisto(1, 5, ini, fim)},
        {"ranking pago", TCPagDAO::SqlRankingPago(1, 5, ini, fim)},
        {"títulos da baixa", TCPagDAO::SqlTitulosDaBaixa(1)},
        {"fluxo, plano alternativo", TCPagDAO::SqlFluxoApropriacao(QStringLiteral("1"), QStringLiteral("1"), false,
                                                                   true, 3, true, false, true, ini, fim,
                                                                   QStringLiteral("2"))},
        {"fluxo, antes de hoje", TCPagDAO::SqlFluxoApropriacao(QString(), QString(), true, false, 0, false, true,
                                                               false, ini, fim, QString())},
        {"títulos", TCPagDAO::SqlTitulos()},
        {"situações", TCPagDAO::SqlSituacoes()},
        {"movimentos", TCPagDAO::SqlMovimentosTitulo(1)},
        {"período por vencimento", TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("V"), ini, fim, 200)},
        {"período por previsão", TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("P"), ini, fim, 0)},
        {"aprovação", TCPagDAO::SqlTitulosAprovacao(23)},
    };
    for (const auto& [nome, comando] : casos) {
        std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
        EXPECT_NO_THROW(query->Open()) << nome;
    }
}

// Who sees which titles of the company in the search and in the approval list.
struct CasoCelula {
    const char* nome;
    bool atividade;
    bool administrador;
    QList<int> celulas;
    QStringList busca;      // search of company 1
    QStringList aprovacao;  // approval list of situation 23
};

// Lets gtest name each instance by its nome instead of dumping the struct's bytes.
void PrintTo(const CasoCelula& caso, std::ostream* os)
{
    *os << caso.nome;
}

class CPagCelulasTest : public CPagDAOTest, public ::testing::WithParamInterface<CasoCelula> {};

TEST_P(CPagCelulasTest, CellsRestrictTheListsOnlyWithTheActivity)
{
    const CasoCelula& caso = GetParam();
    // Titles 1 to 5 are in situation 23, which both lists below ask for. Title 6 is in cell 3 but
    // in situation 1, so neither list may show it.
    TitulosPorCelula(23);
    NovoTitulo({.chave = 6, .numero = QStringLiteral("C-6"), .situacao = 1});
    Executa("UPDATE FINCPAG SET FK_CELULA = 3 WHERE PK_CPAG = 6");
    // The user is set up after the titles exist, because the restriction is applied when the
    // statements are built and opened.
    Usuario(caso.atividade, caso.celulas, caso.administrador);

    EXPECT_EQ(Valores(TCPagDAO::SqlTitulos({QStringLiteral("CPAG.FK_SITUACAO = 23"), {}}), "ID"), caso.busca);
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulosAprovacao(23), "ID"), caso.aprovacao);
}

// Trace of the first case: cell 3 shows title 1, cell 7 shows title 2, cell 9 and the title
// without a cell are hidden, and title 5 belongs to company 2, so the search gives {1, 2} and the
// approval list only {1}. The administrator gets the same result with the cells in the other
// order. Without a cell, or without the activity, titles 1 to 4 are all shown.
INSTANTIATE_TEST_SUITE_P(
    Celulas, CPagCelulasTest,
    ::testing::Values(CasoCelula{"atividade, células 3 e 7", true, false, {3, 7}, {"1", "2"}, {"1"}},
                      CasoCelula{"administrador, células 7 e 3", false, true, {7, 3}, {"1", "2"}, {"1"}},
                      CasoCelula{"administrador sem célula", false, true, {}, {"1", "2", "3", "4"},
                                 {"1", "2", "3", "4"}},
                      CasoCelula{"células sem atividade", false, false, {3, 7}, {"1", "2", "3", "4"},
                                 {"1", "2", "3", "4"}}));

// The caller's condition travels with its own values: a quote is a quote, an
// OR stays inside its group, and the query's own parameter names are refused.
TEST_F(CPagDAOTest, SearchConditionIsBoundAndGrouped)
{
    TitulosPorCelula();
    // Supplier 200 is the supplier of every title C-1 to C-5, so its quoted name appears once per
    // company 1 title.
    Executa("UPDATE ALLCLIFOR SET NOME = 'D''ÁVILA & CIA' WHERE PK_CLIFOR = 200");
    Executa("UPDATE FINCPAG SET DESCRICAO = 'O''BRIEN' WHERE PK_CPAG = 2");

    // The value containing a quote travels as the bound :DESCR and is never spliced into the text,
    // so O'BRIEN matches title 2 exactly.
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulos({QStringLiteral("CPAG.DESCRICAO = :DESCR"),
                                            {{QStringLiteral("DESCR"), QStringLiteral("O'BRIEN")}}}),
                      "ID"),
              (QStringList{"2"}));
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulos({QStringLiteral("CLI.NOME = :NOME"),
                                            {{QStringLiteral("NOME"), QStringLiteral("D'ÁVILA & CIA")}}}),
                      "Nome Fornecedor"),
              (QStringList{"D'ÁVILA & CIA", "D'ÁVILA & CIA", "D'ÁVILA & CIA", "D'ÁVILA & CIA"}));
    // Title 5 belongs to company 2: an OR in the condition does not reach it.
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulos({QStringLiteral("1 = 0 OR 1 = 1"), {}}), "ID"),
              (QStringList{"1", "2", "3", "4"}));
    // CPAG_EMPRESA is a name the statement uses for its own parameter, so a caller value under
    // that name is rejected with the message below instead of overriding it.
    EXPECT_EQ(MensagemDe([] {
                  TCPagDAO::SqlTitulos({QStringLiteral("CPAG.FK_EMPRESAS = :CPAG_EMPRESA"),
                                        {{QStringLiteral("CPAG_EMPRESA"), 2}}});
              }),
              QStringLiteral("Parâmetro reservado na condição da consulta de títulos: CPAG_EMPRESA"));
}

// A paid title owes nothing, whatever its gross paid amount says.
TEST_F(CPagDAOTest, SearchShowsNothingToPayOnAPaidTitle)
{
    // Title 1 is situation 10 and shows 0.00 to pay, not 100 - 95 = 5.00. Title 2 is situation 9
    // and shows 100 - 40 = 60.00. The checks read title 1 first and title 2 second.
    NovoTitulo({.chave = 1, .valor = "100.00", .situacao = 10, .pago = "95.00"});
    NovoTitulo({.chave = 2, .valor = "100.00", .numero = QStringLiteral("P-2"), .situacao = 9, .pago = "40.00"});
    std::unique_ptr<TKxDataSet> query = TCPagDAO::SqlTitulos().CriaQuery();
    query->Open();
    ASSERT_EQ(query->RecordCount(), 2);
    query->First();
    EXPECT_EQ(Txt(query->FieldByName(QStringLiteral("Valor a Pagar"))->AsBCD()), QStringLiteral("0.00"));
    query->Next();
    EXPECT_EQ(Txt(query->FieldByName(QStringLiteral("Valor a Pagar"))->AsBCD()), QStringLiteral("60.00"));
}

// Appropriation 1 (ALU) and appropriation 2 (ENE) belong to group 1. The fixture's values give a
// worked split: title 1 is open by 100 - 50 = 50, and its 60/40 shares make ALU 30 and ENE 20.
class CPagFluxoTest : public CPagDAOTest {
protected:
    void SetUp() override
    {
        CPagDAOTest::SetUp();
        Executa("INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO) VALUES (1, 'G1')");
        Executa("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, FK_APROPFINANGRUPO) "
                "VALUES (1, 'ALU', 'ALUGUEL', 1)");
        Executa("INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, FK_APROPFINANGRUPO) "
                "VALUES (2, 'ENE', 'ENERGIA', 1)");
        // 100.00 half paid, split 60/40 over two appropriations and cost centres 5 and 6.
        NovoTitulo({.chave = 1, .valor = "100.00", .situacao = 9, .pago = "50.00"});
        NovoRateio(1, 1, 5, "60.00");
        NovoRateio(1, 2, 6, "40.00");
        // A cancelled one and a paid one count nothing.
        NovoTitulo({.chave = 2, .numero = QStringLiteral("P-2"), .situacao = 3});
        NovoRateio(2, 1, 5, "100.00");
        NovoTitulo({.chave = 3, .numero = QStringLiteral("P-3"), .situacao = 10, .pago = "100.00"});
        NovoRateio(3, 1, 5, "100.00");
    }

    // The flags and the 2026 range are fixed here. Only the three key lists vary between calls.
    QStringList Fluxo(const QString& empresas, const QString& contas, const QString& centros)
    {
        QStringList linhas;
        std::unique_ptr<TKxDataSet> query =
            TCPagDAO::SqlFluxoApropriacao(empresas, contas, true, false, 0, false, false, false, QDate(2026, 1, 1),
                                          QDate(2026, 12, 31), centros)
                .CriaQuery();
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            linhas << query->FieldByName(QStringLiteral("CODIGO"))->AsString().trimmed() + QLatin1Char('=') +
                          Txt(query->FieldByName(QStringLiteral("VALOR"))->AsBCD());
        // Each line is "CODIGO=VALOR", and the lines are sorted, so the checks do not depend on
        // the statement's row order.
        linhas.sort();
        return linhas;
    }
};

TEST_F(CPagFluxoTest, OpenValueIsSplitByTheApportionmentShares)
{
    // Blank lists filter nothing. Company 1, account 1 and cost centre 6 leave only the ENE share
    // (20.00). Company 2 has none of these titles.
    EXPECT_EQ(Fluxo(QString(), QString(), QString()), (QStringList{"ALU=30.00", "ENE=20.00"}));
    EXPECT_EQ(Fluxo(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("6")), (QStringList{"ENE=20.00"}));
    EXPECT_TRUE(Fluxo(QStringLiteral("2"), QString(), QString()).isEmpty());
}

TEST_F(CPagFluxoTest, KeyListsAcceptOnlyKeys)
{
    // Each case pairs three key lists with the message expected from SqlFluxoApropriacao.
    struct Caso {
        const char* empresas;
        const char* contas;
        const char* centros;
        const char* mensagem;  // empty: accepted
    };
    const std::vector<Caso> casos = {
        {"1, 2;3", "", "5 6", ""},
        {"1) OR (1=1", "", "", "-Lista de empresas: \"1)\" não é um código válido!"},
        {"", "1'", "", "-Lista de contas: \"1'\" não é um código válido!"},
        {"", "", "5,x", "-Lista de centros de custo: \"x\" não é um código válido!"},
    };
    for (const Caso& caso : casos) {
        const QString mensagem = MensagemDe([&] {
            TCPagDAO::SqlFluxoApropriacao(QString::fromUtf8(caso.empresas), QString::fromUtf8(caso.contas), true,
                                          false, 0, false, false, false, QDate(2026, 1, 1), QDate(2026, 12, 31),
                                          QString::fromUtf8(caso.centros));
        });
        // MensagemDe gives "<sem exceção>" when nothing is thrown, so an empty expected message is
        // compared against that text.
        EXPECT_EQ(mensagem, *caso.mensagem ? QString::fromUtf8(caso.mensagem) : QStringLiteral("<sem exceção>"))
            << caso.empresas << caso.contas << caso.centros;
    }
}

// The movements of a title: its own write-offs' and those of the cheques that
// paid them, once each, reversed ones left out, other titles' never.
TEST_F(CPagDAOTest, MovementsOfATitleComeFromItsWriteOffsAndTheirCheques)
{
    NovoTitulo({.chave = 1});
    NovoTitulo({.chave = 2, .numero = QStringLiteral("P-2")});
    // Each write-off is linked to exactly one title through FINCPAGDOCBAIXALINK.
    auto baixa = [&](qint64 chave, qint64 titulo) {
        Executa("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, VALORDOCTOPAG) "
                "VALUES (:K, 40, 10, 10)",
                {{"K", chave}});
        Executa("INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:T, :K)",
                {{"T", titulo}, {"K", chave}});
    };
    // In these rows, origin 60 pairs FK_ORIGEMDOCID with a write-off key, and origin 110 pairs it
    // with a cheque key.
    auto movimento = [&](qint64 chave, int origem, qint64 origemId, int situacao) {
        Executa("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, VALORMOVTO, "
                "TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO) "
                "VALUES (:K, 1, 1, '2026-03-10', 10, 'D', :S, :O, :OID, :N)",
                {{"K", chave}, {"S", situacao}, {"O", origem}, {"OID", origemId},
                 {"N", QStringLiteral("M-%1").arg(chave)}});
    };
    // Write-offs 11, 12 and 14 belong to title 1, and write-off 13 belongs to title 2.
    baixa(11, 1);
    baixa(12, 1);
    baixa(13, 2);
    baixa(14, 1);
    movimento(101, 60, 11, 1);  // write-off 11 of title 1
    movimento(102, 60, 13, 1);  // write-off 13 of title 2
    movimento(103, 60, 14, 4);  // reversed
    Executa("INSERT INTO FINCHEQUE (PK_CHEQUE, NUMCHEQUE, VALORCHEQUE, FK_CONTACORRENTE, SITUACAOCHEQUE, FK_TIPODOC) "
            "VALUES (7, '000123', 20, 1, 1, 20)");
    // One cheque paid write-off 12 of title 1 and 13 of title 2.
    Executa("INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, 12)");
    // Cheque 7 is linked to write-offs of both titles, so movement 104 must appear under each
    // title, once.
    Executa("INSERT INTO FINCPAGCHEQUELINK (FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (7, 13)");
    movimento(104, 110, 7, 1);
    movimento(105, 110, 12, 1);  // a cheque key that happens to equal a write-off key

    // Trace for title 1: 101 comes from write-off 11, 104 from cheque 7 through write-off 12, 103
    // is dropped as situation 4, and 105 points at cheque 12, which does not exist. The result is
    // {101, 104}.
    QStringList titulo1 = Valores(TCPagDAO::SqlMovimentosTitulo(1), "PK_MOVCTACORR");
    titulo1.sort();
    EXPECT_EQ(titulo1, (QStringList{"101", "104"}));
    QStringList titulo2 = Valores(TCPagDAO::SqlMovimentosTitulo(2), "PK_MOVCTACORR");
    titulo2.sort();
    EXPECT_EQ(titulo2, (QStringList{"102", "104"}));
}

TEST_F(CPagDAOTest, PeriodListsOpenTitlesByTheChosenDate)
{
    // Title 3 is paid, title 4 is due in May, and title 5 has supplier 201. None of them belongs
    // in the supplier 200 list for April by due date.
    NovoTitulo({.chave = 1, .valor = "100.00", .numero = QStringLiteral("B"), .vencimento = QDate(2026, 4, 10)});
    NovoTitulo({.chave = 2, .valor = "80.00", .numero = QStringLiteral("A"), .situacao = 9,
                .vencimento = QDate(2026, 4, 10), .pago = "30.00"});
    NovoTitulo({.chave = 3, .numero = QStringLiteral("C"), .situacao = 10, .vencimento = QDate(2026, 4, 10),
                .pago = "100.00"});
    NovoTitulo({.chave = 4, .numero = QStringLiteral("D"), .vencimento = QDate(2026, 5, 1)});
    Executa("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (201, 'OUTRO', '1')");
    NovoTitulo({.chave = 5, .numero = QStringLiteral("E"), .vencimento = QDate(2026, 4, 10), .fornecedor = 201});
    // Title 1's forecast falls outside April; its due date does not.
    Executa("UPDATE FINCPAG SET DTPREVISAOPAG = '2026-05-02' WHERE PK_CPAG = 1");
    Executa("UPDATE FINCPAG SET VALORJUROS = 5, VALORDESCONTO = 1 WHERE PK_CPAG = 2");

    const QDate ini(2026, 4, 1), fim(2026, 4, 30);
    // By due date, titles 2 and 1 come back, in the order of their numbers A and B.
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("V"), ini, fim, 200), "PK_CPAG"),
              (QStringList{"2", "1"}));
    // By forecast, title 1 drops out because its forecast is 2 May.
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("P"), ini, fim, 200), "PK_CPAG"),
              (QStringList{"2"}));
    // With supplier 0, title 5 of supplier 201 joins title 2.
    EXPECT_EQ(Valores(TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("P"), ini, fim, 0), "PK_CPAG"),
              (QStringList{"2", "5"}));
    // 80 + 5 interest - 1 discount - 30 paid.
    EXPECT_EQ(Dinheiro(TCPagDAO::SqlTitulosPeriodo(1, QStringLiteral("P"), ini, fim, 200), "SALDOPAGAR"),
              (QStringList{"54.00"}));
}

TEST_F(CPagDAOTest, SituationListLeavesOutTheReceivablesOwn)
{
    // Only situations 1 and 9 stay, plus 5 of type 'R'. The expected list shows that the 'R' row
    // is excluded and the other two are kept.
    Executa("DELETE FROM FINSITUACAO WHERE PK_SITUACAO NOT IN (1, 9)");
    Executa("UPDATE FINSITUACAO SET DESCRICAO = 'Pendente' WHERE PK_SITUACAO = 1");
    Executa("UPDATE FINSITUACAO SET DESCRICAO = 'Parcial', TIPO = 'P' WHERE PK_SITUACAO = 9");
    Executa("INSERT INTO FINSITUACAO (PK_SITUACAO, DESCRICAO, TIPO) VALUES (5, 'Só receber', 'R')");

    // The list is the keys joined by commas, then ';', then the descriptions in the same order.
    // The handle and the facade must agree.
    EXPECT_EQ(TCPagHandle::ListaSituacoes(), QStringLiteral("1,9;Pendente,Parcial"));
    EXPECT_EQ(TCPagFacade::ListaSituacoes(), QStringLiteral("1,9;Pendente,Parcial"));
}

TEST_F(CPagDAOTest, ApprovalFlagsAreTheSessionCompanysPreference)
{
    struct Caso {
        const char* coluna;
        bool alcada, fiscal, controladoria;
    };
    for (const Caso& caso : {Caso{"APROVAALCADA", true, false, false}, Caso{"APROVAFISCAL", false, true, false},
                             Caso{"APROVACONTROLADORIA", false, false, true}}) {
        // All three flags are reset before each case, so each getter is shown to read only its own
        // column for company 1.
        Executa("UPDATE FINPREFERENCIA SET APROVAALCADA = '0', APROVAFISCAL = '0', APROVACONTROLADORIA = '0'");
        // Test columns only: the name never comes from outside.
        Executa(QStringLiteral("UPDATE FINPREFERENCIA SET %1 = '1' WHERE FK_EMPRESAS = 1")
                    .arg(QString::fromLatin1(caso.coluna)));
        EXPECT_EQ(TCPagDAO::AprovaAlcada(), caso.alcada) << caso.coluna;
        EXPECT_EQ(TCPagDAO::AprovaFiscal(), caso.fiscal) << caso.coluna;
        EXPECT_EQ(TCPagDAO::AprovaControladoria(), caso.controladoria) << caso.coluna;
    }
    // Another company's preference does not count.
    Executa("UPDATE FINPREFERENCIA SET APROVACONTROLADORIA = '0'");
    RunTimeSession()->SetCompany(2);
    EXPECT_FALSE(TCPagDAO::AprovaControladoria());
}

TEST_F(CPagDAOTest, RankingsCountOnlyLiveTitlesAndPayments)
{
    // Title 2 is situation 3. The forecast ranking counts only title 1's 100.00, shown as -100.00.
    NovoTitulo({.chave = 1, .valor = "100.00", .vencimento = QDate(2026, 4, 10)});
    NovoTitulo({.chave = 2, .valor = "50.00", .numero = QStringLiteral("P-2"), .situacao = 3,
                .vencimento = QDate(2026, 4, 10)});
    auto baixa = [&](qint64 chave, int situacao, const char* valor) {
        Executa("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, VALORDOCTOPAG) "
                "VALUES (:K, 40, :S, '2026-04-11', CAST(:V AS NUMERIC(18,4)))",
                {{"K", chave}, {"S", situacao}, {"V", QString::fromLatin1(valor)}});
        Executa("INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (1, :K)", {{"K", chave}});
    };
    // Only write-off 1 counts toward the paid ranking (-30.00). Write-off 2 is situation 3 and
    // write-off 3 is situation 20.
    baixa(1, 9, "30.00");
    baixa(2, 3, "70.00");  // cancelled
    baixa(3, 20, "10.00"); // waiting for its cheque
    const QDate ini(2026, 4, 1), fim(2026, 4, 30);
    EXPECT_EQ(Dinheiro(TCPagDAO::SqlRankingPrevisto(1, 5, ini, fim), "TOTALPAGO"), (QStringList{"-100.00"}));
    EXPECT_EQ(Dinheiro(TCPagDAO::SqlRankingPago(1, 5, ini, fim), "TOTALPAGO"), (QStringList{"-30.00"}));
    // A supplier count of 0 is refused when the statement is built.
    EXPECT_EQ(MensagemDe([&] { TCPagDAO::SqlRankingPago(1, 0, ini, fim); }),
              QStringLiteral("-Informe uma quantidade de fornecedores maior que zero."));
}

// The approval screen moves a title one step: the situation and its
// occurrence are written together, or not at all.
TEST_F(CPagDAOTest, SituationChangeByKeyWritesTheSituationAndItsOccurrence)
{
    NovoTitulo({.chave = 1, .situacao = 23});
    // Title 1 goes from situation 23 to 25, and exactly one occurrence is written, beginning with
    // "25/".
    TCPagHandle::AtualizaSituacao(1, 25, QStringLiteral("Situação do Titulo alterada"));
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), QStringLiteral("25"));
    ASSERT_EQ(Ocorrencias(1).size(), 1);
    EXPECT_TRUE(Ocorrencias(1).first().startsWith(QStringLiteral("25/"))) << Ocorrencias(1).first().toStdString();

    // Inside the caller's transaction nothing stays when he rolls back.
    {
        // The transaction object leaves scope without a commit, and per the test's own comment
        // this rolls back. Both the situation 24 and its occurrence must vanish together.
        TKxTransacao transacao(C());
        TCPagHandle::AtualizaSituacao(1, 24, QStringLiteral("Situação do Titulo alterada"));
    }
    EXPECT_EQ(Coluna("SELECT FK_SITUACAO FROM FINCPAG WHERE PK_CPAG = 1"), QStringLiteral("25"));
    EXPECT_EQ(Ocorrencias(1).size(), 1);

    // An unknown key throws before anything is written, so FINCPAGOCORRENCIA still holds only the
    // first occurrence.
    EXPECT_EQ(MensagemDe([] { TCPagHandle::AtualizaSituacao(99, 1, QStringLiteral("X")); }),
              QStringLiteral("-Título (id: 99) do Contas a Pagar não encontrado."));
    EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), 1);
}

} // namespace
