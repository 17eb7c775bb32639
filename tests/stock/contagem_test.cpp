// Stock counts: the three rounds against the balance, the closing that adjusts
// the settled products at the average cost in one transaction, and the
// spreadsheet import of the counted quantities.
#include "contagemestoque.h"
#include "contagemestoquehandle.h"
#include "contagemestoqueitem.h"

#include "empresa.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// The TryParse success flag is not checked; every caller passes a numeric literal.
TKxDecimal Dec(const QString& texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(texto, &valor);
    return valor;
}

QString Texto(const QVariant& v)
{
    // Trimmed so that padded column text compares equal to plain literals.
    return kxsql::Text(v).trimmed();
}

// Place 1 of company 1, counted through operation 30. Products P1 to P6 (UN).
class ContagemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Operation 30 enters ('E') at place 1; each product P1 to P6 is registered there as its
        // default place, keyed by its number.
        QStringList sql;
        sql << "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'LOCAL 1', 1)"
            << "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (30, 'INVENTARIO', 1)"
            << "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
               "TIPOBAIXA) VALUES (301, 30, 1, 'E', 'N')";
        for (int i = 1; i <= 6; ++i)
            sql << QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) "
                                  "VALUES ('P%1', 'PRODUTO %1', 'UN')")
                       .arg(i)
                << QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                  "FK_LOCALESTOQUE, ESTOQUEDEFAULT, ATIVO) VALUES (%1, 'P%1', 1, 1, '1', '1')")
                       .arg(i);
        m_db.Execute(sql);
        // Company 1 and its commercial preferences with key 1 are set for the business code under
        // test.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // An entry of the quantity at the unit cost, with its cost posting.
    void Saldo(const char* produto, const char* quantidade, const char* custo)
    {
        TKxTransacao transacao;
        // The key is taken ahead so that the same value links the movement to its cost posting.
        const qint64 chave = GetDefaultConnection()->NextID(QStringLiteral("FATMOVESTOQUE"), false);
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                                   "QUANTENTRADA, TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (:K, 1, :P, "
                                   "'2026-01-02 08:00:00', :Q, 'E', :C)"),
                    {{"K", chave}, {"P", QString::fromLatin1(produto)}, {"Q", QString::fromLatin1(quantidade)},
                     {"C", QString::fromLatin1(custo)}});
        // A zero cost skips the cost posting and leaves the product with no average cost; the
        // closing test relies on that for P3.
        if (Dec(QString::fromLatin1(custo)) > TKxDecimal())
            TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, QString::fromLatin1(produto),
                                              QStringLiteral("CO"), Dec(QString::fromLatin1(quantidade)),
                                              Dec(QString::fromLatin1(custo)), chave);
        // Both inserts are committed together; the movement is dated 2026-01-02, the date that
        // Custos filters out.
        transacao.Commit();
    }

    // A count of operation 30 in the status with one item per product.
    int Contagem(int status, const QStringList& produtos, const QStringList& contagens1 = {})
    {
        // Counts are keyed 1, 2, 3 in creation order; items are keyed count*100 + index, so up to
        // 100 items per count stay apart.
        const int chave = ++m_ultima;
        QStringList sql{QStringLiteral("INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DATAGERACAO, FK_OPERFISICA, "
                                       "STATUS, DESCRICAO) VALUES (%1, CURRENT_TIMESTAMP, 30, %2, 'CONTAGEM')")
                            .arg(chave)
                            .arg(status)};
        // A product without a first count in contagens1 gets SQL NULL in CONTAGEM1.
        for (int i = 0; i < produtos.size(); ++i)
            sql << QStringLiteral("INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, "
                                  "FK_PRODUTO, CONTAGEM1, DATACONTAGEM1) VALUES (%1, %2, '%3', %4, '2026-03-01')")
                       .arg(chave * 100 + i)
                       .arg(chave)
                       .arg(produtos[i], contagens1.value(i, QStringLiteral("NULL")));
        m_db.Execute(sql);
        return chave;
    }

    void Item(int contagem, const QString& produto, const QString& sets)
    {
        // sets is spliced into the statement as written, so it takes whole SQL assignments such as
        // "CONTAGEM2 = 12".
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE CONTAGEMESTOQUEITEM SET ") + sets
                        + QStringLiteral(" WHERE FK_CONTAGEMESTOQUE = :C AND FK_PRODUTO = :P"),
                    {{"C", contagem}, {"P", produto}});
    }

    static int Status(int contagem)
    {
        return kxsql::Select(GetDefaultConnection(),
                             QStringLiteral("SELECT STATUS FROM CONTAGEMESTOQUE WHERE PK_CONTAGEMESTOQUE = :C"),
                             {{"C", contagem}})
            .first()[0]
            .toInt();
    }

    // "I1 I2 I3 C3 movement" of the product's item.
    static QString Marcas(int contagem, const QString& produto)
    {
        // Columns 0 to 3 become text, or '-' when null, and the movement key only says whether one
        // exists, as in '1 0 1 12 mov'.
        const kxsql::TRow r = kxsql::Select(
                                  GetDefaultConnection(),
                                  QStringLiteral("SELECT INVALIDO1, INVALIDO2, INVALIDO3, CAST(CONTAGEM3 AS INTEGER), "
                                                 "FK_MOVESTQ FROM CONTAGEMESTOQUEITEM WHERE FK_CONTAGEMESTOQUE = :C "
                                                 "AND FK_PRODUTO = :P"),
                                  {{"C", contagem}, {"P", produto}})
                                  .first();
        QStringList partes;
        for (int i = 0; i < 4; ++i)
            partes << (r[i].isNull() ? QStringLiteral("-") : Texto(r[i]));
        partes << (r[4].isNull() ? QStringLiteral("sem mov") : QStringLiteral("mov"));
        return partes.join(QLatin1Char(' '));
    }

    // The count's movements: "product in out type unit-value | description".
    static QStringList Movimentos(int contagem)
    {
        QStringList linhas;
        // A count's movements carry its key as DOCUMENTO, which is how they are found here.
        for (const kxsql::TRow& r : kxsql::Select(
                 GetDefaultConnection(),
                 QStringLiteral("SELECT FK_PRODUTO, CAST(QUANTENTRADA AS VARCHAR(30)), CAST(QUANTSAIDA AS VARCHAR(30)), "
                                "TIPOLANCAMENTO, CAST(VLRUNITPRODUTO AS VARCHAR(30)), DESCRICAO FROM FATMOVESTOQUE "
                                "WHERE DOCUMENTO = :D ORDER BY PK_MOVESTOQUE"),
                 {{"D", QString::number(contagem)}}))
            linhas << QStringLiteral("%1 %2 %3 %4 %5 | %6")
                          .arg(Texto(r[0]), Texto(r[1]), Texto(r[2]), Texto(r[3]), Texto(r[4]), Texto(r[5]));
        return linhas;
    }

    // Cost postings after the opening entries: "product kind quantity unit-cost".
    static QStringList Custos(const QString& produto)
    {
        QStringList linhas;
        // DATA after 2026-01-02 leaves out the postings made by Saldo, so only those made by the
        // closing remain.
        for (const kxsql::TRow& r : kxsql::Select(
                 GetDefaultConnection(),
                 QStringLiteral("SELECT TIPO, CAST(QTDE AS VARCHAR(30)), CAST(CUSTOMEDIOUNIT AS VARCHAR(30)) "
                                "FROM FATPRECOMEDIO WHERE FK_PRODUTO = :P AND DATA > '2026-01-02' "
                                "ORDER BY PK_PRECOMEDIO"),
                 {{"P", produto}}))
            linhas << QStringLiteral("%1 %2 %3").arg(Texto(r[0]), Texto(r[1]), Texto(r[2]));
        return linhas;
    }

    static TKxDecimal SaldoAgora(const char* produto)
    {
        // Balance of the product at place 1 as of today, after any closing movement.
        return TEstoque::SaldoProduto(QString::fromLatin1(produto), 1, QDate::currentDate());
    }

    TKxTestDatabase m_db;
    int m_ultima = 0;
};

// One product through the rounds its counts call for, then closed with Yes.
TEST_F(ContagemTest, RoundsSettleEachProductAndClosingAdjustsToTheSettledCount)
{
    struct Caso {
        const char* Nome;
        const char* Saldo;
        const char* C1;
        const char* C2;  // typed when the first round fails
        const char* C3;  // typed when the second round fails
        int StatusFinal;  // before closing
        const char* Marcas;
        const char* SaldoFinal;
        bool ComMovimento;
    };
    // Marks: Invalido1..3, Contagem3 and whether the item got a movement.
    const Caso casos[] = {
        {"first equal to the balance is never asked again", "10", "10", nullptr, nullptr, 2, "0 - - - sem mov", "10",
         false},
        {"second equal to the first is settled and adjusted to it", "10", "12", "12", nullptr, 3,
         "1 0 1 12 mov", "12", true},
        {"second equal to the balance is settled without movement", "10", "12", "10", nullptr, 3,
         "1 0 1 10 sem mov", "10", false},
        {"third equal to the first is adjusted to it", "10", "12", "11", "12", 4, "1 1 1 12 mov", "12", true},
        {"third equal to the balance clears the item", "10", "12", "11", "10", 4, "1 1 0 10 sem mov", "10", false},
    };
    // produto numbers the products P1 to P5, one for each case.
    int produto = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Movements and costs are wiped and each case takes a new product, so no balance carries
        // from one case to the next.
        m_db.Execute({"DELETE FROM FATMOVESTOQUE", "DELETE FROM FATPRECOMEDIO"});
        const QString codigo = QStringLiteral("P%1").arg(++produto);
        // Each case opens at the case balance with unit cost 2.5.
        Saldo(codigo.toLatin1().constData(), caso.Saldo, "2.5");
        const int chave = Contagem(1, {codigo}, {QString::fromLatin1(caso.C1)});
        TKxScriptedMessageSink caixas;
        // Validating round 1 with items moves the count to status 2 whatever the result.
        TContagemEstoqueHandle::ValidarContagem(chave, 1);
        if (caso.C2) {
            Item(chave, codigo, QStringLiteral("CONTAGEM2 = %1").arg(QString::fromLatin1(caso.C2)));
            TContagemEstoqueHandle::ValidarContagem(chave, 2);
        } else
            TContagemEstoqueHandle::ValidarContagem(chave, 2);  // no item failed: the status stays
        if (caso.C3) {
            Item(chave, codigo, QStringLiteral("CONTAGEM3 = %1").arg(QString::fromLatin1(caso.C3)));
            TContagemEstoqueHandle::ValidarContagem(chave, 3);
        }
        EXPECT_EQ(Status(chave), caso.StatusFinal);
        // The closing's question is answered Yes, so settled items are adjusted.
        caixas.Answer(IDYES);
        TContagemEstoqueHandle::FinalizarContagem(chave);
        // Status 5 marks a closed count in every case.
        EXPECT_EQ(Status(chave), 5);
        EXPECT_EQ(Marcas(chave, codigo), QString::fromLatin1(caso.Marcas));
        EXPECT_EQ(SaldoAgora(codigo.toLatin1().constData()), Dec(QString::fromLatin1(caso.SaldoFinal)));
        // A movement exists only where the settled count differs from the balance.
        EXPECT_EQ(Movimentos(chave).size(), caso.ComMovimento ? 1 : 0);
    }
}

TEST_F(ContagemTest, RoundsWithoutItemsKeepTheStatusButTheThirdAlwaysMovesOn)
{
    TKxScriptedMessageSink caixas;
    const int vazia = Contagem(1, {});
    // A first round with no items leaves status 1, while a third round with no items still moves
    // to 4 and reports success.
    TContagemEstoqueHandle::ValidarContagem(vazia, 1);
    EXPECT_EQ(Status(vazia), 1);
    const int terceira = Contagem(3, {});
    TContagemEstoqueHandle::ValidarContagem(terceira, 3);
    EXPECT_EQ(Status(terceira), 4);
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Procedimento concluído com sucesso!"));
}

TEST_F(ContagemTest, AThirdCountAgreeingWithNothingIsReportedAndLeft)
{
    Saldo("P1", "7", "2");
    const int chave = Contagem(4, {"P1"}, {"10"});
    // Counts of 10, 9 and 8 against a balance of 7: nothing agrees, and all three rounds are
    // flagged.
    Item(chave, "P1", "CONTAGEM2 = 9, CONTAGEM3 = 8, INVALIDO1 = '1', INVALIDO2 = '1', INVALIDO3 = '1'");
    TKxScriptedMessageSink caixas{IDYES};
    TContagemEstoqueHandle::FinalizarContagem(chave);
    ASSERT_GE(caixas.Count(), 2);
    // The second box names the product with each count and the balance, the lines split by CRLF.
    EXPECT_EQ(caixas.Texts().at(1), QStringLiteral("Produto P1, não bate nada com nada\r\nContagem 1: 10\r\n"
                                                   "Contagem 2: 9\r\nContagem 3: 8\r\nSaldo: 7"));
    // The item is reported and left without a movement, yet the count is still closed.
    EXPECT_TRUE(Movimentos(chave).isEmpty());
    EXPECT_EQ(Status(chave), 5);
}

TEST_F(ContagemTest, AnsweringNoClosesWithoutMovements)
{
    Saldo("P1", "10", "2");
    const int chave = Contagem(4, {"P1"}, {"13"});
    Item(chave, "P1", "CONTAGEM3 = 13, INVALIDO1 = '1', INVALIDO3 = '1'");
    // Answering No to the closing question still closes the count, only without adjustments.
    TKxScriptedMessageSink caixas{IDNO};
    TContagemEstoqueHandle::FinalizarContagem(chave);
    EXPECT_EQ(Status(chave), 5);
    EXPECT_TRUE(Movimentos(chave).isEmpty());
    // Closed: the business object refuses any further change.
    EXPECT_THROW(TContagemEstoqueHandle::CancelarContagem(chave), EKxError);
}

TEST_F(ContagemTest, ClosingPostsEntriesAsCostAndExitsAsSalesAtTheAverage)
{
    // P1 and P2 open at 10 with cost 2.5; P3 opens at 10 with no average cost.
    Saldo("P1", "10", "2.5");
    Saldo("P2", "10", "2.5");
    Saldo("P3", "10", "0");
    const int chave = Contagem(4, {"P1", "P2", "P3"});
    Item(chave, "P1", "CONTAGEM2 = 13, CONTAGEM3 = 13, INVALIDO3 = '1'");
    Item(chave, "P2", "CONTAGEM2 = 7, CONTAGEM3 = 7, INVALIDO3 = '1'");
    Item(chave, "P3", "CONTAGEM2 = 12, CONTAGEM3 = 12, INVALIDO3 = '1'");
    TKxScriptedMessageSink caixas{IDYES};
    // P1 counted 13 gets an entry of 3 and P2 counted 7 gets an exit of 3, both at the 2.5
    // average; P3 counted 12 is only reported.
    TContagemEstoqueHandle::FinalizarContagem(chave);
    // Movimentos separates the fields from the description with ' | ', so that separator is part
    // of the expected suffix.
    const QString descricao = QStringLiteral(" | Inventário Contábil %1").arg(chave);
    EXPECT_EQ(Movimentos(chave), QStringList({"P1 3.000000 0.000000 E 2.5000" + descricao,
                                              "P2 0.000000 3.000000 S 2.5000" + descricao}));
    // The entry is posted to costs as CO, 3 at 2.5; the exit leaves a single VE row whose values
    // are not checked.
    EXPECT_EQ(Custos("P1"), QStringList({"CO 3.000000 2.500000"}));
    EXPECT_EQ(Custos("P2").size(), 1);
    EXPECT_TRUE(Custos("P2").value(0).startsWith(QLatin1String("VE ")));
    EXPECT_TRUE(caixas.Texts().contains(QStringLiteral("Item \"P3\" com Custo Médio zerado no sistema.\r"
                                                       "Esse ajuste deve ser feito pela tela de Implantação de saldo")));
    // P3 keeps its third count and its flag but gets no movement key.
    EXPECT_EQ(Marcas(chave, "P3"), QStringLiteral("- - 1 12 sem mov"));
    EXPECT_EQ(Marcas(chave, "P1"), QStringLiteral("- - 1 13 mov"));
    EXPECT_EQ(SaldoAgora("P1"), Dec("13"));
    EXPECT_EQ(SaldoAgora("P2"), Dec("7"));
}

// The closing used to save each movement as it was made and the items' keys
// only at the end: a failure half-way left movements behind an open count.
TEST_F(ContagemTest, AFailureWhileClosingLeavesNoMovementAndTheCountOpen)
{
    // Both products open at 10 with unit cost 2.
    Saldo("P1", "10", "2");
    Saldo("P2", "10", "2");
    // The trigger fails only those P2 movements that carry a document, the ones the closing makes;
    // the opening entries have none.
    m_db.Execute({"CREATE EXCEPTION E_TESTE_CONTAGEM 'falha no segundo item'",
                  "CREATE TRIGGER TG_TESTE_CONTAGEM FOR FATMOVESTOQUE BEFORE INSERT AS BEGIN "
                  "IF (NEW.FK_PRODUTO = 'P2' AND NEW.DOCUMENTO IS NOT NULL) THEN EXCEPTION E_TESTE_CONTAGEM; END"});
    const int chave = Contagem(4, {"P1", "P2"});
    Item(chave, "P1", "CONTAGEM2 = 12, CONTAGEM3 = 12, INVALIDO3 = '1'");
    Item(chave, "P2", "CONTAGEM2 = 12, CONTAGEM3 = 12, INVALIDO3 = '1'");
    TKxScriptedMessageSink caixas{IDYES};
    EXPECT_ANY_THROW(TContagemEstoqueHandle::FinalizarContagem(chave));
    // Even P1, whose item is valid, keeps no movement, cost posting or movement key, and the
    // status stays 4: the closing is undone as a whole.
    EXPECT_TRUE(Movimentos(chave).isEmpty());
    EXPECT_TRUE(Custos("P1").isEmpty());
    EXPECT_EQ(Status(chave), 4);
    EXPECT_EQ(Marcas(chave, "P1"), QStringLiteral("- - 1 12 sem mov"));
    // P1's balance stays at its opening 10.
    EXPECT_EQ(SaldoAgora("P1"), Dec("10"));
}

TEST_F(ContagemTest, ImportFillsTheRoundTheCountWaitsFor)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("contagem.csv"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Rows are code;quantity;person;date, with a decimal comma and day-first dates: '12,5' is read
    // as 12.5 and 02/03/2026 as March 2.
    f.write("P1;12,5;ANA;01/03/2026\nXX;1;BIA;01/03/2026\nP2;3;CAIO;02/03/2026\n");
    f.close();

    const int primeira = Contagem(1, {});
    TKxScriptedMessageSink caixas;
    TContagemEstoqueHandle::ImportarContagem(primeira, arquivo);
    // The unknown code XX is reported and skipped, and the other two rows are still imported.
    EXPECT_EQ(caixas.Texts(), QStringList({"Código de produto \"XX\" não localizado no cadastro!",
                                           "Importação concluído com sucesso!"}));
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      "SELECT FK_PRODUTO, CAST(CONTAGEM1 AS VARCHAR(30)), RESPONSAVEL1, "
                                      "CAST(DATACONTAGEM1 AS DATE) FROM CONTAGEMESTOQUEITEM "
                                      "WHERE FK_CONTAGEMESTOQUE = :C ORDER BY FK_PRODUTO",
                                      {{"C", primeira}});
    // Items are ordered by product, so row 0 is P1 and row 1 is P2.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(Texto(linhas[0][1]), QStringLiteral("12.500000"));
    EXPECT_EQ(Texto(linhas[0][2]), QStringLiteral("ANA"));
    EXPECT_EQ(linhas[1][3].toDate(), QDate(2026, 3, 2));

    // Second round: only products of the first; P2 was not counted there.
    const int segunda = Contagem(2, {"P1"}, {"12"});
    caixas.Clear();
    // A count in status 2 fills CONTAGEM2, and only for products already in it: P2 is refused with
    // a message, while P1 takes 12.5.
    TContagemEstoqueHandle::ImportarContagem(segunda, arquivo);
    EXPECT_TRUE(caixas.Texts().contains(QStringLiteral("Código de produto \"P2\" não participou da 1a. contagem ")));
    EXPECT_EQ(Texto(kxsql::Select(GetDefaultConnection(),
                                  "SELECT CAST(CONTAGEM2 AS VARCHAR(30)) FROM CONTAGEMESTOQUEITEM "
                                  "WHERE FK_CONTAGEMESTOQUE = :C",
                                  {{"C", segunda}})
                        .first()[0]),
              QStringLiteral("12.500000"));
}

TEST_F(ContagemTest, ABadCellImportsNothingAndNamesItsRow)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("contagem.csv"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 'doze' is not a number and sits on the file's second row.
    f.write("P1;12;ANA;01/03/2026\nP2;doze;BIA;01/03/2026\n");
    f.close();
    const int chave = Contagem(1, {});
    TKxScriptedMessageSink caixas;
    try {
        TContagemEstoqueHandle::ImportarContagem(chave, arquivo);
        FAIL() << "the bad cell was accepted";
    } catch (const EKxError& erro) {
        // The error names the row of the bad cell, counting from 1.
        EXPECT_TRUE(erro.Message().contains(QLatin1String("Linha 2"))) << erro.Message().toStdString();
    }
    // Row 1 was valid, yet no item is left: one bad cell stops the whole import.
    EXPECT_TRUE(kxsql::Select(GetDefaultConnection(), "SELECT 1 FROM CONTAGEMESTOQUEITEM").isEmpty());
}

TEST_F(ContagemTest, BusinessObjectRules)
{
    TKxScriptedMessageSink caixas;
    TContagemEstoque contagem;
    // A new count starts at status 1 with its generation date already filled.
    contagem.LoadNew();
    contagem.Append();
    EXPECT_EQ(contagem.GetFieldAsInteger(TContagemEstoque::Status), 1);
    EXPECT_FALSE(contagem.IsFieldNull(TContagemEstoque::DataGeracao));
    // The description is set but no physical operation, so the default mode refuses the post with
    // that message.
    contagem.SetFieldAsString(TContagemEstoque::DESCRICAO, QStringLiteral("SEM OPERACAO"));
    try {
        contagem.Post();
        FAIL() << "posted without an operation";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("-Operação Física não informada."));
    }
    TContagemEstoque inventario;
    // In inventory mode the same post is accepted without an operation.
    inventario.SetModo(TContagemEstoque::ModoInventario);
    inventario.LoadNew();
    inventario.Append();
    inventario.SetFieldAsString(TContagemEstoque::DESCRICAO, QStringLiteral("INVENTARIO"));
    EXPECT_NO_THROW(inventario.Post());

    // A repeated product is refused, with the warning.
    const int chave = Contagem(1, {"P1", "P2", "P1"});
    // The count is read back with P1 entered twice; ProdutoUnico is expected to refuse the first
    // item read, with the warning, and to accept the next.
    TContagemEstoque lida;
    ASSERT_TRUE(lida.LoadByPk(chave));
    TContagemEstoqueItem* itens = lida.GetItens();
    itens->First();
    EXPECT_FALSE(TContagemEstoqueHandle::ProdutoUnico(itens));
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("ATENÇÃO, Produto já informado, Verifique."));
    itens->Next();
    EXPECT_TRUE(TContagemEstoqueHandle::ProdutoUnico(itens));
}

}  // namespace
