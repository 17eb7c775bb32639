// Stock movements from physical operations, their average-cost postings, the
// deletion of a note's movements and the minimum-stock alert, on the embedded
// database with the stock triggers and cost procedures.
#include "arvoreproduto.h"
#include "estoquecustodao.h"
#include "estoque.h"
#include "estoqueminimo.h"
#include "logprecomedio.h"
#include "movestoque.h"
#include "movestoquedao.h"
#include "movestoquehandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "operfisica.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Lets gtest print a QString in a failed expectation as quoted text rather than raw bytes.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

// Prints a TKxDecimal through ToString, so a failed comparison of quantities or values shows the
// two numbers.
inline void PrintTo(const TKxDecimal& value, std::ostream* os)
{
    *os << value.ToString().toStdString();
}

namespace {

// Parses a decimal literal for inputs and expected values; TryParse's result is ignored, so an
// unparsable text leaves a default TKxDecimal.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Runs the action and returns the message of the EKxError it throws, or "<no exception>" when it
// returns normally. An expected error that never comes therefore fails with readable text;
// exceptions of other types pass through.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// A moment on the given day of March 2026 at 10:00; every posting built with it has the same hour,
// so the day alone orders them.
QDateTime Dia(int dia)
{
    return QDateTime(QDate(2026, 3, dia), QTime(10, 0));
}

// Returns the first column of the first row as a number, or -1 when the query returns no row,
// keeping "no row" apart from a count of 0.
qint64 Conta(const QString& sql, const QVariantMap& params = {})
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), sql, params);
    return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
}

// Places 1 "DEPOSITO" and 2 "LOJA" of company 1. P1 is kept in UN; KIT (CX)
// is made of A (2 per kit, kept in KG) and B (0,5 per kit, in MT); A is made
// of A1 (3 per unit). LOTE and KITLOTE (whose component is LOTE) are
// lot-controlled or hold one.
// Operations: 10 transfer (exit at 1, entry at 2), 11 components leave 1,
// 12 default place only, 13 entry at 1, 14 exit at 1.
void CriaCadastros(TKxTestDatabase& db)
{
    // What is due on purchase orders counts towards the minimum; the
    // purchasing area owns the delivery schedules.
    if (Conta(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITEMPROGRAMACAOENTREGA'")) == 0)
        db.Execute({"CREATE TABLE ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA INTEGER NOT NULL PRIMARY KEY, "
                     "FK_ITEMPEDIDONOTA INTEGER, QUANTIDADE NUMERIC(18,6), QUANTENTREGUE NUMERIC(18,6))"});
    // KIT explodes to 2 A and 0,5 B per unit, and A to 3 A1. So 4 KIT need 8 A and 2 B directly,
    // or 24 A1 and 2 B when A is expanded too. KITLOTE holds one LOTE per unit.
    db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO ', 'UN')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('KIT', 'KIT', 'CX')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('A', 'CHAPA', 'KG')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('B', 'FIO', 'MT')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('A1', 'ACO', 'KG')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, CONTROLELOTE) "
        "VALUES ('LOTE', 'VACINA', 'UN', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('KITLOTE', 'KIT VACINA', 'CX')",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (1, 'KIT', 'A', 1, 2)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (2, 'KIT', 'B', 2, 0.5)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (3, 'A', 'A1', 1, 3)",
        "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
        "VALUES (4, 'KITLOTE', 'LOTE', 1, 1)",
    });
    // One line per row: the operation, the line's own key, its place, its type S or E, and its
    // kind N, C or P.
    const char* operacoes[][5] = {
        // operation, line key, place, type, kind
        {"10", "101", "1", "S", "N"}, {"10", "102", "2", "E", "N"}, {"11", "111", "1", "S", "C"},
        {"12", "121", "1", "S", "P"}, {"13", "131", "1", "E", "N"}, {"14", "141", "1", "S", "N"},
    };
    QStringList sql;
    // The operations are queued before their lines, so each line's FK_OPERFISICA names a row
    // inserted earlier in the same batch.
    for (int operacao : {10, 11, 12, 13, 14})
        sql << QStringLiteral("INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (%1, 'OP', 1)")
                   .arg(operacao);
    // The arguments fill %1 with the operation and %2 with the line key, so the second column of
    // the row becomes PK_OPERFISICAADJ and the first goes to FK_OPERFISICA.
    for (const auto& linha : operacoes)
        sql << QStringLiteral("INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, "
                              "TIPOLANCAMENTO, TIPOBAIXA) VALUES (%2, %1, %3, '%4', '%5')")
                   .arg(QLatin1String(linha[0]), QLatin1String(linha[1]), QLatin1String(linha[2]),
                        QLatin1String(linha[3]), QLatin1String(linha[4]));
    db.Execute(sql);
    // Everything generated or costed afterwards runs under company 1 with its commercial
    // preferences loaded.
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
}

// Loads the physical operation by key; the load's result is not checked.
std::unique_ptr<TOperFisica> Operacao(int chave)
{
    auto operacao = std::make_unique<TOperFisica>();
    operacao->LoadByPk(chave);
    return operacao;
}

// Generates and applies the movements of one line in a transaction of the
// test's own, posting their cost under `tipo` when one is given; the
// movement keys in the order generated.
QVector<qint64> Posta(int operacao, const char* produto, const char* quantidade, const char* valor,
                      const QDateTime& data, bool estorno = false, const char* tipo = nullptr,
                      qint64 documento = 0)
{
    // The transaction is committed only after the rows are written, their cost posted and their
    // keys read, so everything from one line lands together.
    TKxTransacao transacao;
    std::unique_ptr<TOperFisica> op = Operacao(operacao);
    // Generating only builds the rows in memory; nothing reaches FATMOVESTOQUE until ApplyUpdates,
    // as GeneratedRowsFollowThePlaceLines checks.
    std::unique_ptr<TMovEstoque> movimentos = TMovEstoqueHandle::GeraMovimentos(
        op.get(), QString::fromLatin1(produto), QStringLiteral("UN"), data, Dec(quantidade), Dec(valor),
        QStringLiteral("123"), QStringLiteral("TESTE"), estorno);
    movimentos->ApplyUpdates(0);
    // Company 1 and the given document key are passed, with 0 for the other numbers; without a
    // type the movements are written with no cost posting.
    if (tipo)
        TMovEstoqueHandle::GravaPrecoMedio(movimentos.get(), 1, 0, documento, 0, QString::fromLatin1(tipo));
    QVector<qint64> chaves;
    // Keys are read after ApplyUpdates, from the same object, in the order the rows were
    // generated.
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next())
        chaves << movimentos->GetFieldAsLargeInt(TMovEstoque::pk_movEstoque);
    transacao.Commit();
    return chaves;
}

class MovEstoqueTest : public ::testing::Test {
protected:
    // Each test gets a fresh database holding the cadastros, with the session set to company 1.
    void SetUp() override { CriaCadastros(m_db); }

    TKxTestDatabase m_db;
};

// One generated row: place, product, unit, entry, exit, line type.
struct TLinhaEsperada {
    int Local;
    const char* Produto;
    const char* Unidade;
    // Quantities are kept as text and compared through Dec.
    const char* Entrada;
    const char* Saida;
    const char* Tipo;
};

// Each case generates the rows of one operation with a value of 12.34567 and compares them row by
// row; a non-empty filter keeps only the lines of one type.
TEST_F(MovEstoqueTest, GeneratedRowsFollowThePlaceLines)
{
    struct Caso {
        const char* Nome;
        int Operacao;
        const char* Produto;
        const char* Quantidade;
        bool Estorno;
        const char* Filtro;
        QVector<TLinhaEsperada> Linhas;
    };
    // The reversal keeps each row's place and type but moves the quantity to the other column. The
    // filter " E " is accepted with its padding. The default-place kind P yields no row here, and
    // a filter of S leaves operation 13, whose only line is an entry, with none.
    const QVector<Caso> casos = {
        {"transfer", 10, "P1", "3", false, "", {{1, "P1", "UN", "0", "3", "S"}, {2, "P1", "UN", "3", "0", "E"}}},
        // A reversal swaps both: the goods go back from 2 to 1.
        {"reversed transfer", 10, "P1", "3", true, "", {{1, "P1", "UN", "3", "0", "S"}, {2, "P1", "UN", "0", "3", "E"}}},
        {"exits only", 10, "P1", "3", false, "S", {{1, "P1", "UN", "0", "3", "S"}}},
        {"entries only, padded filter", 10, "P1", "3", false, " E ", {{2, "P1", "UN", "3", "0", "E"}}},
        // Direct components only, each in its own stock unit.
        {"components", 11, "KIT", "4", false, "", {{1, "A", "KG", "0", "8", "S"}, {1, "B", "MT", "0", "2", "S"}}},
        {"default place line", 12, "P1", "3", false, "", {}},
        {"filtered away", 13, "P1", "3", false, "S", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        std::unique_ptr<TOperFisica> op = Operacao(caso.Operacao);
        std::unique_ptr<TMovEstoque> mov = TMovEstoqueHandle::GeraMovimentos(
            op.get(), QString::fromLatin1(caso.Produto), QStringLiteral("UN"), Dia(5), Dec(caso.Quantidade),
            Dec("12.34567"), QStringLiteral("NF 9"), QStringLiteral("VENDA"), caso.Estorno,
            QString::fromLatin1(caso.Filtro));
        // The object is open even when it holds no row, so callers can walk it without a check.
        ASSERT_TRUE(mov->Active());
        ASSERT_EQ(mov->RecordCount(), caso.Linhas.size());
        // Component rows carry a unit value of 0; the others carry the given value rounded to four
        // places, 12.34567 becoming 12.3457.
        const bool componente = caso.Operacao == 11;
        int i = 0;
        for (mov->First(); !mov->Eof(); mov->Next(), ++i) {
            const TLinhaEsperada& esperada = caso.Linhas[i];
            EXPECT_EQ(mov->GetFieldAsInteger(TMovEstoque::fk_localEstoque), esperada.Local);
            EXPECT_EQ(mov->GetFieldAsString(TMovEstoque::fk_produto), QString::fromLatin1(esperada.Produto));
            EXPECT_EQ(mov->GetFieldAsString(TMovEstoque::fk_unidadeFisica), QString::fromLatin1(esperada.Unidade));
            EXPECT_EQ(mov->GetFieldAsDecimal(TMovEstoque::quantEntrada), Dec(esperada.Entrada));
            EXPECT_EQ(mov->GetFieldAsDecimal(TMovEstoque::quantSaida), Dec(esperada.Saida));
            EXPECT_EQ(mov->GetFieldAsString(TMovEstoque::tipoLancamento), QString::fromLatin1(esperada.Tipo));
            EXPECT_EQ(mov->GetFieldAsDecimal(TMovEstoque::vlrUnitProduto), componente ? Dec("0") : Dec("12.3457"));
            EXPECT_TRUE(mov->IsFieldNull(TMovEstoque::fk_produtoPai));
            EXPECT_EQ(mov->GetFieldAsDateTime(TMovEstoque::data), Dia(5));
            EXPECT_EQ(mov->GetFieldAsString(TMovEstoque::documento), QStringLiteral("NF 9"));
        }
    }
    // None of the generating above wrote a row to the table.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 0) << "generating writes nothing";
}

// The rows follow the operation's lines by key, not the order they were
// written in: the exit (key 151) comes before the entry written first.
TEST_F(MovEstoqueTest, RowsInTheOrderOfTheLineKeys)
{
    m_db.Execute({
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (15, 'OP', 1)",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (152, 15, 2, 'E', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (151, 15, 1, 'S', 'N')",
    });
    std::unique_ptr<TOperFisica> op = Operacao(15);
    std::unique_ptr<TMovEstoque> mov = TMovEstoqueHandle::GeraMovimentos(
        op.get(), QStringLiteral("P1"), QStringLiteral("UN"), Dia(5), Dec("3"), Dec("1"), QString(), QString(), false);
    QStringList linhas;
    for (mov->First(); !mov->Eof(); mov->Next())
        linhas << mov->GetFieldAsString(TMovEstoque::tipoLancamento) + mov->GetFieldAsString(TMovEstoque::fk_localEstoque);
    // Type followed by place: the exit at 1 first, then the entry at 2.
    EXPECT_EQ(linhas, (QStringList{"S1", "E2"}));
}

// Exploding 4 KIT at one level gives the direct components A 8 and B 2. Levels 0 and 2 both go
// down to A1, 4 × 2 × 3 = 24, while B, which has no components, stays at 2.
TEST_F(MovEstoqueTest, TreeExplosionByLevels)
{
    struct Caso {
        int Niveis;
        QVector<QPair<const char*, const char*>> Folhas;
    };
    const QVector<Caso> casos = {
        {1, {{"A", "8"}, {"B", "2"}}},
        {0, {{"A1", "24"}, {"B", "2"}}},
        {2, {{"A1", "24"}, {"B", "2"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Niveis);
        TArvoreProduto lista;
        TMovEstoqueHandle::ExplodeArvoreProduto(QStringLiteral("KIT"), caso.Niveis, Dec("4"), lista);
        ASSERT_EQ(lista.size(), caso.Folhas.size());
        for (int i = 0; i < lista.size(); ++i) {
            EXPECT_EQ(lista[i].Produto, QString::fromLatin1(caso.Folhas[i].first));
            EXPECT_EQ(lista[i].Quantidade, Dec(caso.Folhas[i].second));
            EXPECT_TRUE(lista[i].ValorUnitario.IsZero());
        }
        // The parent's stock unit for the explosion's callers, the component's beside it.
        EXPECT_EQ(lista[0].Unidade, caso.Niveis == 1 ? QStringLiteral("CX") : QStringLiteral("KG"));
        // At one level the first entry's parent is KIT, kept in CX; fully expanded it is A1 under
        // A, kept in KG. B is a direct component of KIT in every case, so the last entry has
        // parent unit CX and its own unit MT.
        EXPECT_EQ(lista.last().Unidade, QStringLiteral("CX"));
        EXPECT_EQ(lista.last().UnidadeComponente, QStringLiteral("MT"));
    }
    // A product with no tree gives an empty list.
    TArvoreProduto semComponentes;
    TMovEstoqueHandle::ExplodeArvoreProduto(QStringLiteral("P1"), 1, Dec("4"), semComponentes);
    EXPECT_TRUE(semComponentes.isEmpty());
}

// A tree that holds its own product again further down cannot be expanded
// all the way; the direct components are still listed.
TEST_F(MovEstoqueTest, TreeHoldingItsOwnProductRefusedWhenExpanded)
{
    // A1 → KIT closes the loop KIT, A, A1, KIT.
    m_db.Execute({"INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
                  "VALUES (5, 'A1', 'KIT', 1, 1)"});
    TArvoreProduto lista;
    // Expanding all the way fails with a message naming the product. One level never reaches A1,
    // so it lists A and B.
    EXPECT_EQ(MensagemDe([&] { TMovEstoqueHandle::ExplodeArvoreProduto(QStringLiteral("KIT"), 0, Dec("1"), lista); }),
              QStringLiteral("-A árvore do produto KIT contém o próprio produto KIT."));
    TMovEstoqueHandle::ExplodeArvoreProduto(QStringLiteral("KIT"), 1, Dec("1"), lista);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].Produto, QStringLiteral("A"));
    EXPECT_EQ(lista[1].Produto, QStringLiteral("B"));
    // Reaching one product by two paths is no loop.
    m_db.Execute({"DELETE FROM FATARVOREPROD WHERE PK_ARVOREPRODUTO = 5",
                  "INSERT INTO FATARVOREPROD (PK_ARVOREPRODUTO, FK_PRODUTO, FK_PRODUTOFILHO, ORDEM, QUANTIDADE) "
                  "VALUES (6, 'B', 'A1', 1, 2)"});
    // The same list is passed again and ends with two entries, not four, so each call replaces its
    // contents. With B → A1 2, A1 is reached by two paths and listed once for each: through A, 1 ×
    // 2 × 3 = 6; through B, 1 × 0,5 × 2 = 1.
    TMovEstoqueHandle::ExplodeArvoreProduto(QStringLiteral("KIT"), 0, Dec("1"), lista);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].Quantidade, Dec("6"));
    EXPECT_EQ(lista[1].Quantidade, Dec("1"));
}

// Lots are chosen on the lot screen of the document: the stock posting of a
// lot-controlled product (or of a kit of one) goes through as any other.
TEST_F(MovEstoqueTest, LotControlledProductPostsItsStockLikeAnyOther)
{
    // Operation 13 enters LOTE itself, and operation 11 makes KITLOTE's component LOTE leave place
    // 1. Both go through with a cost of type CO and return their movement keys.
    for (const int operacao : {13, 11}) {
        SCOPED_TRACE(operacao);
        const char* produto = operacao == 13 ? "LOTE" : "KITLOTE";
        EXPECT_FALSE(Posta(operacao, produto, "2", "1", Dia(1), false, "CO").isEmpty());
    }
    EXPECT_GT(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE FK_PRODUTO = 'LOTE'")), 0);
}

// A document gathers the rows of all its lines in one object and applies
// them once: the same rows, balances and cost as line by line.
TEST_F(MovEstoqueTest, LinesGatheredInOneObjectApplyOnce)
{
    {
        // One transaction for the whole document; the rows of both lines are gathered before
        // anything is written.
        TKxTransacao transacao;
        std::unique_ptr<TOperFisica> entrada = Operacao(13);
        std::unique_ptr<TOperFisica> transferencia = Operacao(10);
        TMovEstoque movimentos;
        // Key -1 opens the object with no rows, so the count below is only what the two calls add.
        movimentos.LoadByPk(-1);
        // The overload that adds to a given object: the entry gives one row and the transfer two,
        // hence three.
        TMovEstoqueHandle::GeraMovimentos(&movimentos, entrada.get(), QStringLiteral("P1"), QStringLiteral("UN"),
                                          Dia(1), Dec("10"), Dec("5"), QStringLiteral("123"), QStringLiteral("TESTE"),
                                          false);
        TMovEstoqueHandle::GeraMovimentos(&movimentos, transferencia.get(), QStringLiteral("P1"),
                                          QStringLiteral("UN"), Dia(2), Dec("4"), Dec("5"), QStringLiteral("123"),
                                          QStringLiteral("TESTE"), false);
        ASSERT_EQ(movimentos.RecordCount(), 3);
        movimentos.ApplyUpdates(0);
        // One cost posting covers all three rows, under document 1.
        TMovEstoqueHandle::GravaPrecoMedio(&movimentos, 1, 0, 1, 0, QStringLiteral("CO"));
        transacao.Commit();
    }
    // Place 1 keeps 10 − 4 = 6 and place 2 receives 4, the same figures the line-by-line postings
    // give in AppliedMovementsMoveTheBalances.
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, Dia(2).date()), Dec("6"));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 2, Dia(2).date()), Dec("4"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 3);
    // Entry of 10 at 5, the transfer out and in again at the average.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO WHERE CUSTOMEDIOUNIT = 5")), 3);
}

TEST_F(MovEstoqueTest, AppliedMovementsMoveTheBalances)
{
    // 10 enter place 1 on day 1 and 4 go to place 2 on day 2, all without a cost type, leaving 6
    // and 4.
    Posta(13, "P1", "10", "5", Dia(1));
    Posta(10, "P1", "4", "5", Dia(2));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, Dia(2).date()), Dec("6"));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 2, Dia(2).date()), Dec("4"));
    // Reversing the transfer restores both places.
    Posta(10, "P1", "4", "5", Dia(3), true);
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, Dia(3).date()), Dec("10"));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 2, Dia(3).date()), Dec("0"));
    // Components leave in their own units.
    Posta(11, "KIT", "4", "0", Dia(3));
    // 4 KIT take 8 A and 2 B from place 1, which held none, so both go negative; KIT's own balance
    // is untouched.
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("A"), 1, Dia(3).date()), Dec("-8"));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("B"), 1, Dia(3).date()), Dec("-2"));
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("KIT"), 1, Dia(3).date()), Dec("0"));
}

// The kind each row posts, and with what quantity, by the document's kind
// and the row's direction.
TEST_F(MovEstoqueTest, CostPostingKindAndQuantityFollowTheFilledColumn)
{
    // A stock of 100 at 5 is put at place 1 ahead of the exits below.
    Posta(13, "P1", "100", "5", Dia(1), false, "CO");
    struct Caso {
        const char* Nome;
        int Operacao;
        bool Estorno;
        const char* TipoDocumento;
        const char* TipoPostado;
        const char* Quantidade;
    };
    // For CO and VE documents the posted kind follows the row's direction, reversals included: an
    // entry posts CO and an exit VE. DV and OP keep their own kind, and their entries post a
    // quantity of −2.
    const Caso casos[] = {
        {"purchase entering", 13, false, "CO", "CO", "2"},
        {"sale coming back into stock", 13, false, "VE", "CO", "2"},
        {"purchase leaving", 14, false, "CO", "VE", "2"},
        {"sale", 14, false, "VE", "VE", "2"},
        {"reversed sale enters", 14, true, "VE", "CO", "2"},
        {"reversed purchase leaves", 13, true, "CO", "VE", "2"},
        {"third-party return entering", 13, false, "DV", "DV", "-2"},
        {"third-party return leaving", 14, false, "DV", "DV", "2"},
        {"production entering", 13, false, "OP", "OP", "-2"},
    };
    int dia = 2;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case posts 2 at 7 on a day of its own, one after the other, under document 55.
        const QVector<qint64> chaves =
            Posta(caso.Operacao, "P1", "2", "7", Dia(dia++), caso.Estorno, caso.TipoDocumento, 55);
        ASSERT_EQ(chaves.size(), 1);
        const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
            QStringLiteral("SELECT TIPO, QTDE, FK_EMPRESAS, FK_NOTAFISCAL, FK_CLIFOR, TIPOTABELA FROM FATPRECOMEDIO "
                           "WHERE FK_MOVESTOQUE = :MOV"),
            {{QStringLiteral("MOV"), chaves[0]}});
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas[0][0].toString().trimmed(), QString::fromLatin1(caso.TipoPostado));
        EXPECT_EQ(linhas[0][1].value<TKxDecimal>(), Dec(caso.Quantidade));
        // The cost row carries company 1 and document 55, as passed to GravaPrecoMedio.
        EXPECT_EQ(linhas[0][2].toInt(), 1);
        EXPECT_EQ(linhas[0][3].toInt(), 55);
        EXPECT_TRUE(linhas[0][4].isNull()) << "client 0 is none";
        EXPECT_EQ(linhas[0][5].toString().trimmed(), QStringLiteral("PERM"));
    }
}

TEST_F(MovEstoqueTest, CostPostingOfNothingCallsNothing)
{
    // Operation 12 yields no row, so there is nothing to post and no cost row appears.
    EXPECT_TRUE(Posta(12, "P1", "2", "7", Dia(1), false, "VE").isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO")), 0);
}

// P1 is inactive at place 1 and active at place 2, and A is its equivalent. The code with quotes
// must stay out of the statement text; bound as a value, it matches no product at all.
TEST_F(MovEstoqueTest, StatementsBindTheProduct)
{
    m_db.Execute({
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ATIVO) VALUES (1, 'P1', 1, '0')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, ATIVO) VALUES (2, 'P1', 2, '1')",
        "INSERT INTO PRODUTOLINKEQUIVALENTE (PK_PRODUTOLINKEQUIVALENTE, FK_PRODUTO, FK_PRODUTOEQUIVALENTE) "
        "VALUES (1, 'P1', 'A')",
    });
    const QString malicioso = QStringLiteral("P1' OR '1'='1");
    for (const QString& produto : {QStringLiteral("P1"), malicioso}) {
        const TSqlComando inativos = TMovEstoqueDAO::SQLLocaisInativosProduto(produto);
        const TSqlComando equivalentes = TMovEstoqueDAO::SQLProdutosEquivalentes(produto);
        // The product code travels only as a parameter, never inside the text.
        EXPECT_FALSE(inativos.Sql.contains(produto));
        const QVector<kxsql::TRow> locais = kxsql::Select(GetDefaultConnection(), inativos.Sql, inativos.Params);
        const QVector<kxsql::TRow> codigos =
            kxsql::Select(GetDefaultConnection(), equivalentes.Sql, equivalentes.Params);
        if (produto == malicioso) {
            EXPECT_TRUE(locais.isEmpty());
            EXPECT_TRUE(codigos.isEmpty());
        } else {
            ASSERT_EQ(locais.size(), 1);
            EXPECT_EQ(locais[0][0].toInt(), 1);
            ASSERT_EQ(codigos.size(), 1);
            EXPECT_EQ(codigos[0][0].toString().trimmed(), QStringLiteral("A"));
        }
    }
}

// A log row makes a round trip: key -1 opens an empty set, Append adds the row, and ApplyUpdates
// writes it before its key is read back and loaded into a second object.
TEST_F(MovEstoqueTest, CostLogRowSavedAndRead)
{
    TLogPrecoMedio log;
    log.LoadByPk(-1);
    log.Append();
    log.SetFieldAsDateTime(TLogPrecoMedio::Data, Dia(4));
    log.SetFieldAsInteger(TLogPrecoMedio::Fk_precomedio, 77);
    log.SetFieldAsInteger(TLogPrecoMedio::Fk_item, 12);
    log.SetFieldAsString(TLogPrecoMedio::Tabelas, QStringLiteral("ItemPedidoNota"));
    log.SetFieldDecimal(TLogPrecoMedio::Precomedio, Dec("6.5"));
    log.ApplyUpdates(0);
    const QVariant chave = log.GetFieldAsLargeInt(TLogPrecoMedio::Pk_logprecomedio);

    TLogPrecoMedio lido;
    ASSERT_TRUE(lido.LoadByPk(chave));
    EXPECT_EQ(lido.GetFieldAsInteger(TLogPrecoMedio::Fk_item), 12);
    EXPECT_EQ(lido.GetFieldAsString(TLogPrecoMedio::Tabelas), QStringLiteral("ItemPedidoNota"));
    EXPECT_EQ(lido.GetFieldAsDecimal(TLogPrecoMedio::Precomedio), Dec("6.5"));
}

TEST_F(MovEstoqueTest, QuantityProducibleFromFreeStock)
{
    // Postings use the database's own time, so they count as today's stock.
    const QDateTime hoje = GetDefaultConnection()->DATETIME();
    // Place 1 holds 10 A and 3 B, and no A1.
    Posta(13, "A", "10", "1", hoje);
    Posta(13, "B", "3", "1", hoje);
    struct Caso {
        const char* Nome;
        TArvoreProduto Componentes;
        const char* Esperado;
    };
    // A tree node of the given product and quantity per unit, in CX, with no component unit.
    auto no = [](const char* produto, const char* quantidade) {
        return TArvoreProdutoNo{QString::fromLatin1(produto), Dec(quantidade), QStringLiteral("CX"), QString(), {}};
    };
    auto lista = [](std::initializer_list<TArvoreProdutoNo> nos) {
        TArvoreProduto arvore;
        for (const TArvoreProdutoNo& n : nos)
            arvore.append(n);
        return arvore;
    };
    // A at 2 per unit allows 10 / 2 = 5 and B at 1 allows 3, so 3 can be made. A1 has no stock, so
    // 0. A at 4 allows 2,5, not rounded down. A component of quantity 0 is skipped, leaving 5. An
    // empty list gives 0.
    const Caso casos[] = {
        {"one short component stops it", lista({no("A", "2"), no("A1", "1")}), "0"},
        {"the scarcest component decides", lista({no("A", "2"), no("B", "1")}), "3"},
        {"not rounded", lista({no("A", "4")}), "2.5"},
        {"a component of quantity 0 takes no part", lista({no("A", "2"), no("B", "0")}), "5"},
        {"nothing to make it from", lista({}), "0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The free stock is read at place 1.
        EXPECT_EQ(TMovEstoqueHandle::QuantidadeProduzivel(caso.Componentes, 1), Dec(caso.Esperado));
    }
}

// A buy of 10 at 5,00 at place 1 on day 1, then 4 moved to place 2 on day 2
// under a purchase: the exit posts as a sale, the entry as a cost entry.
TEST_F(MovEstoqueTest, CostHistoryReadByPlace)
{
    // P1 joins group 1 for the product-by-group query below.
    m_db.Execute({"UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'FIXACAO') MATCHING (PK_GRUPOPROD)",
                  "UPDATE FATPRODUTO SET FK_GRUPOPROD = 1 WHERE PK_PRODUTO = 'P1'"});
    // Three cost rows result: the buy at place 1, the transfer's exit at 1 and its entry at 2.
    Posta(13, "P1", "10", "5", Dia(1), false, "CO");
    Posta(10, "P1", "4", "5", Dia(2), false, "CO");
    struct Caso {
        const char* Locais;
        int Dia;
        bool Achou;
        const char* Quantidade;
        const char* Valor;
        int Linhas;
    };
    // Each case gives the place list, the day of the balance, whether one is found, its quantity
    // and value, and how many history rows from day 1 to day 9 the same list selects. Padded and
    // comma-separated lists are accepted. Day 0 means February 28, before any posting, which finds
    // nothing and returns 0 and 0.
    const Caso casos[] = {
        {"", 2, true, "10", "50", 3},
        {"1", 2, true, "6", "30", 2},
        {" 2 ", 2, true, "10", "50", 1},
        {"1, 2", 1, true, "10", "50", 3},
        {"", 0, false, "0", "0", 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Locais) + " day " + std::to_string(caso.Dia));
        TKxDecimal quantidade, valor;
        const QDate data = caso.Dia == 0 ? QDate(2026, 2, 28) : Dia(caso.Dia).date();
        EXPECT_EQ(TEstoqueCustoDAO::SaldoAnterior(1, QStringLiteral("P1"), data, QString::fromLatin1(caso.Locais),
                                                  quantidade, valor),
                  caso.Achou);
        EXPECT_EQ(quantidade, Dec(caso.Quantidade));
        EXPECT_EQ(valor, Dec(caso.Valor));
        // The history keeps days 1 to 9 whatever the case's day, so the last case still counts 3
        // rows.
        const TSqlComando historico = TEstoqueCustoDAO::SQLMovimentosPrecoMedio(
            1, 1, 1, Dia(1).date(), Dia(9).date(), QString(), QString::fromLatin1(caso.Locais));
        EXPECT_EQ(kxsql::Select(GetDefaultConnection(), historico.Sql, historico.Params).size(), caso.Linhas);
    }
    const TSqlComando historico =
        TEstoqueCustoDAO::SQLMovimentosPrecoMedio(1, 1, 1, Dia(1).date(), Dia(9).date(), QStringLiteral("7"), QString());
    QStringList tipos;
    // Column 6 holds the line type of each history row.
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), historico.Sql, historico.Params))
        tipos << linha[6].toString();
    EXPECT_EQ(tipos, QStringList({"E", "S", "E"})) << "the operations list does not narrow the rows";

    // Company 1, group 1.
    const TSqlComando produtos = TEstoqueCustoDAO::SQLProdutosPorGrupo(1, 1);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), produtos.Sql, produtos.Params);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(), QStringLiteral("P1"));

    TKxDecimal quantidade, valor;
    // A place list that is not a list of codes is rejected, and the message quotes it.
    EXPECT_EQ(MensagemDe([&] {
                  TEstoqueCustoDAO::SaldoAnterior(1, QStringLiteral("P1"), Dia(2).date(),
                                                  QStringLiteral("1) OR (1=1"), quantidade, valor);
              }),
              QStringLiteral("-Lista de códigos inválida: 1) OR (1=1"));
}

// ---------------------------------------------------------------- note cancelled

// Balances of P1 at both places on days 1 to 6 and its cost history (without
// keys), after: a buy of 10 at 5,00 on day 1; when `comNota`, an incoming
// note's buy of 10 at 8,00 on day 2 and a transfer of 3 to place 2 by the same
// note; a sale of 5 on day 3; a buy of 10 at 6,00 on day 4; and, when
// `comNota`, the note cancelled afterwards.
QStringList Historico(bool comNota)
{
    // Each call uses a database of its own, so both histories start from the same rows.
    TKxTestDatabase db;
    CriaCadastros(db);
    // The buy of 10 at 5 on day 1, under no note.
    Posta(13, "P1", "10", "5", Dia(1), false, "CO");
    if (comNota) {
        db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (500)",
            "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA) VALUES (500)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (5001, 500, 'P1')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (5002, 500, 'P1')",
        });
        // The note's entry of 10 at 8 and its transfer of 3, both under note 500; the entry's key
        // is linked to item 5001 and both transfer keys to item 5002.
        QVector<qint64> movimentos = Posta(13, "P1", "10", "8", Dia(2), false, "CO", 500);
        const QVector<qint64> transferencia = Posta(10, "P1", "3", "8", Dia(2), false, "CO", 500);
        QStringList links;
        int chave = 1;
        for (qint64 mov : movimentos)
            links << QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, "
                                    "FK_MOVESTOQUE) VALUES (%1, 5001, %2)").arg(chave++).arg(mov);
        for (qint64 mov : transferencia)
            links << QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, "
                                    "FK_MOVESTOQUE) VALUES (%1, 5002, %2)").arg(chave++).arg(mov);
        db.Execute(links);
    }
    // Without the note, place 1 holds 10 − 5 + 10 = 15 from day 4 onward, the figure checked on
    // day 6.
    Posta(14, "P1", "5", "9", Dia(3), false, "VE");
    Posta(13, "P1", "10", "6", Dia(4), false, "CO");
    if (comNota) {
        TKxTransacao transacao;
        // Deleting the note's movements returns true when it removed any. The average cost is then
        // recalculated once per item quantity: 10 for the entry and 3 for the transfer.
        EXPECT_TRUE(TMovEstoqueDAO::ExcluiMovimentosNotaEntrada(500));
        for (const char* quantidade : {"10", "3"})
            TMovEstoqueDAO::ExecutaPrecoMedioRecalc(1, 500, QStringLiteral("P1"), Dec(quantidade));
        transacao.Commit();
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK")), 0)
            << "links go with their movements";
        EXPECT_FALSE(TMovEstoqueDAO::ExcluiMovimentosNotaEntrada(500)) << "nothing left to delete";
    }
    QStringList resultado;
    // Twelve balance lines, for places 1 and 2 on days 1 to 6.
    for (int local : {1, 2})
        for (int dia = 1; dia <= 6; ++dia)
            resultado << QStringLiteral("saldo %1 dia %2: %3")
                             .arg(local)
                             .arg(dia)
                             .arg(TEstoque::SaldoProduto(QStringLiteral("P1"), local, Dia(dia).date()).ToString());
    const QVector<kxsql::TRow> custos = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT DATA, TIPO, QTDE, PRECOUNIT, QTDETOTAL, CUSTOMEDIOUNIT, CUSTOMEDIOTOTAL "
                       "FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'P1' ORDER BY DATA, PK_PRECOMEDIO"));
    for (const kxsql::TRow& custo : custos) {
        QStringList campos;
        // Decimals go through ToString and everything else is trimmed, so CHAR padding cannot tell
        // the two histories apart.
        for (const QVariant& campo : custo)
            campos << (campo.userType() == qMetaTypeId<TKxDecimal>() ? campo.value<TKxDecimal>().ToString()
                                                                      : campo.toString().trimmed());
        resultado << campos.join(QLatin1Char(' '));
    }
    return resultado;
}

TEST(MovEstoqueNotaTest, CancelledNoteLeavesBalancesAndCostAsIfNeverPosted)
{
    const QStringList nunca = Historico(false);
    const QStringList cancelada = Historico(true);
    // Balances and cost history after the cancellation must match those of the run that never had
    // the note.
    EXPECT_EQ(cancelada, nunca);
    EXPECT_TRUE(nunca.contains(QStringLiteral("saldo 1 dia 6: 15.000"))) << nunca.join(QLatin1Char('\n')).toStdString();
}

// An outgoing note's movements go with their cost rows, their links and the
// lot movements of the note and of its orders, and nothing of another note.
TEST_F(MovEstoqueTest, OutgoingNoteMovementsDeleted)
{
    // Notes 600 and 601 are outgoing. Lot movements 1 and 2 belong to note 600 as NS and PV, 3 to
    // note 601, and 4 to 600 as NE.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (600)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA) VALUES (600)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (601)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA) VALUES (601)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (6001, 600, 'P1')",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (6011, 601, 'P1')",
        "INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO) VALUES (1, 'L1', 'P1')",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID) VALUES (1, 1, 'NS', 600)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID) VALUES (2, 1, 'PV', 600)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID) VALUES (3, 1, 'NS', 601)",
        "INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID) VALUES (4, 1, 'NE', 600)",
    });
    Posta(13, "P1", "10", "5", Dia(1), false, "CO");
    // Exits of 2 and 3 at place 1 under notes 600 and 601, each with one cost row; value(0) is the
    // single movement key.
    const qint64 daNota = Posta(14, "P1", "2", "5", Dia(2), false, "VE", 600).value(0);
    const qint64 daOutra = Posta(14, "P1", "3", "5", Dia(2), false, "VE", 601).value(0);
    m_db.Execute({
        QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, FK_MOVESTOQUE) "
                       "VALUES (1, 6001, %1)").arg(daNota),
        QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, FK_MOVESTOQUE) "
                       "VALUES (2, 6011, %1)").arg(daOutra),
    });
    {
        TKxTransacao transacao;
        // 600 is not an incoming note, so the incoming deletion finds nothing.
        EXPECT_FALSE(TMovEstoqueDAO::ExcluiMovimentosNotaEntrada(600)) << "not an incoming note";
        EXPECT_TRUE(TMovEstoqueDAO::ExcluiMovimentosNotaSaida(600));
        transacao.Commit();
    }
    // Note 600 loses its movement, its cost row and its link, while note 601 keeps its own. Lot
    // movements 3 (the other note) and 4 (NE) remain. Place 1 holds 10 − 3 = 7.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = :M"),
                    {{QStringLiteral("M"), daNota}}), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE = :M"),
                    {{QStringLiteral("M"), daNota}}), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE = :M"),
                    {{QStringLiteral("M"), daOutra}}), 1);
    // Only item 6011's link remains, so the list holds one key and reads as that number.
    EXPECT_EQ(Conta(QStringLiteral("SELECT LIST(FK_ITEMNOTA) FROM ITEMNOTAMOVESTOQUELINK")), 6011);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVCTRLLOTE WHERE PK_MOVCTRLLOTE IN (3, 4)")), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVCTRLLOTE")), 2);
    EXPECT_EQ(TEstoque::SaldoProduto(QStringLiteral("P1"), 1, Dia(2).date()), Dec("7"));
}

// ---------------------------------------------------------------- minimum alert

class EstoqueMinimoTest : public MovEstoqueTest {
protected:
    // Adds occurrence types 1 and 3 and a minimum of 5 for P1 on top of the cadastros.
    void SetUp() override
    {
        MovEstoqueTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (1, 'ESTOQUE MINIMO')",
            "UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (3, 'ESTOQUE MINIMO 2')",
            "UPDATE FATPRODUTO SET ESTOQUEMIN = 5 WHERE PK_PRODUTO = 'P1'",
        });
    }

    // Switches on the map of the given type, addressed to user 7.
    void AtivaMapa(int tipo)
    {
        m_db.Execute({QStringLiteral("UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, "
                                     "ID_DESTINATARIO) VALUES (%1, '1', 0, 7)").arg(tipo)});
    }

    // Texts of the tasks the alerts created, oldest key first.
    QStringList Tarefas()
    {
        QStringList textos;
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(),
                 QStringLiteral("SELECT COMENTARIOS FROM WFTAREFA ORDER BY PK_TAREFA")))
            textos << linha[0].toString();
        return textos;
    }

    // STATUS/FK_OCORRENCIAMAP of P1's alert row at place 1, or "none" when there is no such row.
    QString Estado(const char* produto = "P1")
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
            QStringLiteral("SELECT STATUS, FK_OCORRENCIAMAP FROM WFOCORRMAPPRODMIN WHERE FK_PRODUTO = :P AND "
                           "FK_LOCALESTOQUE = 1"),
            {{QStringLiteral("P"), QString::fromLatin1(produto)}});
        return linhas.isEmpty() ? QStringLiteral("none")
                                : linhas[0][0].toString() + QLatin1Char('/') + linhas[0][1].toString();
    }

    // Postings are dated with the database's own time.
    QDateTime Hoje() { return GetDefaultConnection()->DATETIME(); }
};

TEST_F(EstoqueMinimoTest, AlertOnceWhenCrossedAndReArmedAbove)
{
    AtivaMapa(1);
    // 10 in stays above the minimum of 5.
    Posta(13, "P1", "10", "1", Hoje());
    EXPECT_TRUE(Tarefas().isEmpty());
    EXPECT_EQ(Estado(), QStringLiteral("none"));

    // The posting that crosses the minimum is the one that alerts.
    Posta(14, "P1", "6", "1", Hoje());
    // 10 − 6 = 4 is 1 below 5, giving one task and a row in state 1 with map 1.
    ASSERT_EQ(Tarefas().size(), 1);
    EXPECT_EQ(Tarefas()[0],
              QStringLiteral("O Produto P1 PARAFUSO está 1,00 unidades abaixo do mínimo, no Estoque 1 DEPOSITO. "));
    EXPECT_EQ(Estado(), QStringLiteral("1/1"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT FK_DESTINATARIO FROM WFTAREFADESTINATARIO")), 7) << "the map's user";

    // 3 is still below 5, but this shortage has already alerted.
    Posta(14, "P1", "1", "1", Hoje());
    EXPECT_EQ(Tarefas().size(), 1) << "one alert per shortage";

    // 13 is above 5 again, so the row goes back to state 0 and no task is made.
    Posta(13, "P1", "10", "1", Hoje());
    EXPECT_EQ(Estado(), QStringLiteral("0/1"));
    EXPECT_EQ(Tarefas().size(), 1);

    // 13 − 12 = 1, 4 below 5, so the re-armed row alerts again.
    Posta(14, "P1", "12", "1", Hoje());
    ASSERT_EQ(Tarefas().size(), 2);
    EXPECT_EQ(Tarefas()[1],
              QStringLiteral("O Produto P1 PARAFUSO está 4,00 unidades abaixo do mínimo, no Estoque 1 DEPOSITO. "));
}

// Each case builds a database of its own, so one case's map or settings do not carry into the
// next.
TEST_F(EstoqueMinimoTest, WhenNoAlertIsRaised)
{
    struct Caso {
        const char* Nome;
        QStringList Preparo;
        int Mapa;  // 0: none active
    };
    const QVector<Caso> casos = {
        {"no active map", {}, 0},
        {"product silenced", {"UPDATE FATPRODUTO SET BLOQUEIAMSGESTQMINIMO = '1' WHERE PK_PRODUTO = 'P1'"}, 1},
        {"place silenced", {"UPDATE FATLOCALESTOQUE SET ENVIAMSGESTQMINIMO = '0' WHERE PK_LOCALESTOQUE = 1"}, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxTestDatabase db;
        CriaCadastros(db);
        db.Execute({"UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (1, 'MIN')",
                    "UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (3, 'MIN')",
                    "UPDATE FATPRODUTO SET ESTOQUEMIN = 5 WHERE PK_PRODUTO = 'P1'"});
        if (!caso.Preparo.isEmpty())
            db.Execute(caso.Preparo);
        if (caso.Mapa)
            db.Execute({QStringLiteral("UPDATE OR INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, "
                                       "DESTINATARIO, ID_DESTINATARIO) VALUES (%1, '1', 0, 1)").arg(caso.Mapa)});
        // An exit of 3 from no stock leaves −3, well below 5, and still neither a task nor an
        // alert row appears.
        Posta(14, "P1", "3", "1", GetDefaultConnection()->DATETIME());
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WFTAREFA")), 0);
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WFOCORRMAPPRODMIN")), 0);
    }
}

// A product without a minimum of its own takes its company minimum, not the
// first the company lists; the second map serves when the first is inactive.
TEST_F(EstoqueMinimoTest, CompanyMinimumOfThatProduct)
{
    // Only map 3 is active.
    AtivaMapa(3);
    m_db.Execute({
        "UPDATE FATPRODUTO SET ESTOQUEMIN = 0 WHERE PK_PRODUTO = 'P1'",
        "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_EMPRESA, FK_PRODUTO, ESTOQUEMIN) "
        "VALUES (1, 1, 'A', 100)",
        "INSERT INTO FATPRODESTQMINEMPRESA (PK_FATPRODESTQMINEMPRESA, FK_EMPRESA, FK_PRODUTO, ESTOQUEMIN) "
        "VALUES (2, 1, 'P1', 8)",
    });
    // 10 is above P1's company minimum of 8; the minimum of 100 belongs to product A.
    Posta(13, "P1", "10", "1", Hoje());
    EXPECT_TRUE(Tarefas().isEmpty());
    // 10 − 3 = 7 is 1 below 8.
    Posta(14, "P1", "3", "1", Hoje());
    ASSERT_EQ(Tarefas().size(), 1);
    EXPECT_TRUE(Tarefas()[0].contains(QStringLiteral(" 1,00 unidades"))) << Tarefas()[0].toStdString();
    EXPECT_EQ(Estado(), QStringLiteral("1/3"));
    // Above the company minimum again: re-armed by the same minimum.
    Posta(13, "P1", "2", "1", Hoje());
    // 7 + 2 = 9 is above 8 again.
    EXPECT_EQ(Estado(), QStringLiteral("0/3"));
}

// With minimums kept per place, the place's minimum is the one compared, and
// what is due on released purchase orders counts as stock.
TEST_F(EstoqueMinimoTest, MinimumPerPlaceAndPurchaseOrdersDue)
{
    // With minimums kept per place, place 1's minimum of 20 for P1 is the one compared.
    AtivaMapa(1);
    m_db.Execute({
        "UPDATE CONFIGGERAL SET UTILIZARPORLOCALESTOQUE = '1'",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEMIN, "
        "ESTOQUEDEFAULT, ATIVO) VALUES (1, 'P1', 1, 1, 20, '1', '1')",
    });
    Posta(13, "P1", "10", "1", Hoje());
    ASSERT_EQ(Tarefas().size(), 1) << "10 is above the product's 5 but not the place's 20";
    EXPECT_TRUE(Tarefas()[0].contains(QStringLiteral(" 10,00 unidades"))) << Tarefas()[0].toStdString();
    EXPECT_EQ(Estado(), QStringLiteral("1/1"));

    // A purchase order of status 3 whose delivery schedule has 15 due and none delivered, through
    // operation 13.
    m_db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, DATAGERACAO) VALUES (900, '2020-01-01')",
        "INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (900, 3)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_OPERFISICA) "
        "VALUES (900, 900, 'P1', 13)",
        "INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, QUANTIDADE, "
        "QUANTENTREGUE) VALUES (900, 900, 15, 0)",
    });
    {
        TKxTransacao transacao;
        // The check is called directly inside a transaction, with no posting.
        TEstoque::VerificaEstoqueMinimo(QStringLiteral("P1"), 1);
        transacao.Commit();
    }
    EXPECT_EQ(Estado(), QStringLiteral("0/1")) << "10 in stock and 15 due are above 20";
    EXPECT_EQ(Tarefas().size(), 1);
}

// Whether a map is active is asked once per transaction: a map switched on
// by another workstation serves the next posting.
TEST_F(EstoqueMinimoTest, MapActivatedBetweenPostingsServesTheNext)
{
    // 10 − 6 = 4 is below 5, but no map is active yet.
    Posta(13, "P1", "10", "1", Hoje());
    Posta(14, "P1", "6", "1", Hoje());
    EXPECT_TRUE(Tarefas().isEmpty()) << "no map active yet";
    AtivaMapa(1);
    // 4 − 1 = 3 is 2 below 5.
    Posta(14, "P1", "1", "1", Hoje());
    ASSERT_EQ(Tarefas().size(), 1);
    EXPECT_TRUE(Tarefas()[0].contains(QStringLiteral(" 2,00 unidades"))) << Tarefas()[0].toStdString();
}

// Everything the alert wrote goes back with the posting's transaction.
TEST_F(EstoqueMinimoTest, AlertRolledBackWithThePosting)
{
    AtivaMapa(1);
    {
        // The transaction is never committed and ends with the block.
        TKxTransacao transacao;
        std::unique_ptr<TOperFisica> op = Operacao(14);
        std::unique_ptr<TMovEstoque> mov = TMovEstoqueHandle::GeraMovimentos(
            op.get(), QStringLiteral("P1"), QStringLiteral("UN"), Hoje(), Dec("3"), Dec("1"), QString(), QString(),
            false);
        // Applying the movements alone creates the task, with no cost posting.
        mov->ApplyUpdates(0);
        EXPECT_EQ(Tarefas().size(), 1);
    }
    // Once the block ends, nothing of the posting or its alert remains.
    EXPECT_TRUE(Tarefas().isEmpty());
    EXPECT_EQ(Estado(), QStringLiteral("none"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 0);
}

} // namespace
