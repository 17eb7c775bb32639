// The inventory book P7 of a date and the stock movement book P3 of a period,
// computed from a small stock: places of the company (two own, one at third
// parties, one of third parties) and one of another company.
#include "inventariohandle.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QMap>

#include <ostream>

// gtest looks for a PrintTo overload when it prints the operands of a failed comparison. With this
// one, QString values show up as quoted text converted by toStdString rather than as raw objects.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// One product of the fixture stock. SetUp turns each entry into a classification, a product, three
// average-cost rows, and one location link plus one balance row for each pair in saldos.
struct TProdutoCaso {
    const char* produto;
    const char* grupo;           // inventory group, NULL for none
    const char* inativado;       // DATAINATIVADO, NULL for active
    // Classification text, kept in its own FATCLASFISCAL row. When company 1's activity is 2 the
    // P7 rows follow it, so I's 9999.99 comes after every 1000.00.
    const char* classificacao;
    const char* custo;           // average cost up to the date
    std::initializer_list<std::pair<int, const char*>> saldos;  // place, balance on 2026-03-01
};

// Places 1 and 2 own, 3 "Em Terceiros", 4 "De Terceiros", 9 of company 2.
const TProdutoCaso kProdutos[] = {
    {"A", "6", nullptr, "1000.00", "2.50", {{1, "10"}, {2, "5"}, {9, "100"}}},
    {"B", "6", nullptr, "1000.00", "1.00", {{1, "10"}, {2, "-3"}}},
    {"C", "6", nullptr, "1000.00", "3.00", {{1, "4"}, {3, "2"}}},
    {"D", "6", "2026-03-30", "1000.00", "1.00", {{1, "1"}}},
    {"E", "6", "2026-03-31", "1000.00", "1.00", {{1, "1"}}},
    {"F", nullptr, nullptr, "1000.00", "1.00", {{1, "1"}}},
    {"G", "6", nullptr, "1000.00", "10.00", {{1, "0.125"}}},
    {"H", "6", nullptr, "1000.00", "1.00", {{4, "3"}}},
    {"I", "1", nullptr, "9999.99", "2.00", {{1, "1"}}},
};

// Each test starts from the stock that SetUp writes. Livro regenerates the P7 book for company 1
// on 2026-03-31 from whatever the database holds at that moment, so a test may change rows between
// calls.
class InventarioHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Progress callbacks do nothing while the books are generated. The sink that KxSetWaitSink
        // returns is kept in m_espera so TearDown can put it back for the next test.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        // Company 1 gets the registration numbers that the P7 header reads, and activity 1, which
        // the order test later switches to 2. Company 2 owns only place 9, and group 901 is the
        // product group of every product.
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110042490114', FK_ATIVIDADEEMPRESA = 1 "
            "WHERE PK_EMPRESAS = 1",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Outra', 1, 1, 'SP')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')",
        });
        // Places 1 to 4 belong to company 1 and place 9 to company 2, so A's 100 units at place 9
        // stay out of its 15 in company 1's book.
        for (int local : {1, 2, 3, 4, 9})
            m_db.Execute({QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, "
                                         "TIPOLOCAL) VALUES (%1, 'L%1', %2, '0')")
                              .arg(local)
                              .arg(local == 9 ? 2 : 1)});
        // As the tests read them, type 0 sends place 3 to the EM PODER DE TERCEIROS rows and type
        // 1 sends place 4 to DE TERCEIROS EM SEU PODER. Type 2 keeps place 2 among the own places,
        // so A still sums 10 + 5.
        m_db.Execute({"INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (3, 0)",
                      "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (4, 1)",
                      "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (2, 2)"});
        // chave numbers the products from 1, giving classifications 901 to 909 and cost keys
        // chave*10 to chave*10+2, that is 10 to 92, with none shared between products.
        int chave = 0;
        for (const TProdutoCaso& p : kProdutos) {
            ++chave;
            // Of the three average costs (99 on Jan 1, the case's cost on Mar 10, 77 on Apr 1),
            // only the Mar 10 one is the latest up to Mar 31. For example, A is expected at 15 x
            // 2.50 = 37.50.
            m_db.Execute({
                QStringLiteral("INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESMEMBRAMENTO) VALUES (%1, '%2', '%1')")
                    .arg(900 + chave)
                    .arg(QLatin1String(p.classificacao)),
                QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, GRUPOINVENTARIO, "
                               "DATAINATIVADO, FK_CLASFISCAL, FK_GRUPOPROD, FK_UNIDADEESTOQUE) "
                               "VALUES ('%1', 'PRODUTO %1', 'PRODUTO %1', %2, %3, %4, 901, 'UN')")
                    .arg(QLatin1String(p.produto))
                    .arg(p.grupo ? QStringLiteral("'%1'").arg(QLatin1String(p.grupo)) : QStringLiteral("NULL"))
                    .arg(p.inativado ? QStringLiteral("'%1'").arg(QLatin1String(p.inativado)) : QStringLiteral("NULL"))
                    .arg(900 + chave),
                // The cost before the date counts; a later one does not.
                QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, "
                               "TIPO, CUSTOMEDIOUNIT) VALUES (%1, '%2', 1, '2026-01-01', 'PERM', 'CO', 99)")
                    .arg(chave * 10)
                    .arg(QLatin1String(p.produto)),
                QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, "
                               "TIPO, CUSTOMEDIOUNIT) VALUES (%1, '%2', 1, '2026-03-10', 'PERM', 'CO', %3)")
                    .arg(chave * 10 + 1)
                    .arg(QLatin1String(p.produto), QLatin1String(p.custo)),
                QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, "
                               "TIPO, CUSTOMEDIOUNIT) VALUES (%1, '%2', 1, '2026-04-01', 'PERM', 'CO', 77)")
                    .arg(chave * 10 + 2)
                    .arg(QLatin1String(p.produto)),
            });
            // Each place of the case gets a location link and a balance dated Mar 1, sharing one
            // key from m_saldo. m_saldo starts at 5000, so it stays clear of the fixed keys 900
            // and 901 used for other balances.
            for (const auto& [local, saldo] : p.saldos) {
                ++m_saldo;
                m_db.Execute({
                    QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE) "
                                   "VALUES (%1, '%2', %3)")
                        .arg(m_saldo)
                        .arg(QLatin1String(p.produto))
                        .arg(local),
                    QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                   "SALDO) VALUES (%1, '%2', %3, '2026-03-01', %4)")
                        .arg(m_saldo)
                        .arg(QLatin1String(p.produto))
                        .arg(local)
                        .arg(QLatin1String(saldo)),
                });
            }
        }
        // A balance after the date does not count.
        m_db.Execute({"INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
                      "VALUES (900, 'A', 1, '2026-04-05', 999)"});
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    // One P7 row as text: quantities and values at five decimals so comparisons are exact strings,
    // plus the group description.
    struct TLinha {
        QString Quantidade, ValorTotal, ValorTotal1, Descricao;
    };
    // "product/group" to the row's values, and the order of the rows.
    QMap<QString, TLinha> Livro(QStringList* ordem = nullptr)
    {
        // Always company 1 on 2026-03-31. Generation runs on each call, so changes made to the
        // database since the last call show in the result.
        m_handle.GeraModeloP7(1, QDate(2026, 3, 31));
        QMap<QString, TLinha> livro;
        TKxClientDataSet* p7 = m_handle.ModeloP7();
        for (p7->First(); !p7->Eof(); p7->Next()) {
            auto txt = [&](const char* campo) { return p7->FieldByName(QString::fromLatin1(campo))->AsString(); };
            auto dec = [&](const char* campo) {
                // Rescaled(5) gives every decimal five places: a quantity of 0.125 reads back as
                // 0.12500, and 15 as 15.00000.
                return p7->FieldByName(QString::fromLatin1(campo))->AsBCD().Rescaled(5).ToString();
            };
            // The key joins product and inventory group, so C's third-party row is C/9999, and a
            // product without a group would give F/.
            const QString chave = txt("cod_Produto") + u'/' + txt("GrupoInventario");
            // insert replaces an equal key, so two rows with the same product and group would
            // leave one map entry while ordem lists both.
            livro.insert(chave, {dec("Quantidade"), dec("ValorTotal"), dec("ValorTotal1"), txt("DescGrupoInventario")});
            if (ordem)
                *ordem << chave;
        }
        return livro;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    // Unit under test; it keeps the last generated P7 and P3 data sets, which ModeloP7 and
    // ModeloP3 hand back.
    TInventarioHandle m_handle;
    // Last key used for location links and balances; SetUp increments it before each pair.
    int m_saldo = 5000;
};

TEST_F(InventarioHandleTest, ModeloP7ValuesEachProductOnceInItsGroup)
{
    const QMap<QString, TLinha> livro = Livro();
    struct TEsperado {
        const char* chave;
        const char* quantidade;
        const char* valorTotal;
        const char* valorTotal1;
        const char* grupo;
    };
    // Traced from SetUp: B keeps place 1's 10 x 1.00, and C's 2 units at place 3 are worth 6.00
    // only in ValorTotal1. E, inactivated on the date itself, stays. H's 3 units at place 4 are
    // 3.00 in ValorTotal1 only. I, group 1, is 1 x 2.00, and A ignores the 999 balance dated Apr
    // 5.
    const TEsperado esperados[] = {
        // Two own places, one row: 15 units at 2,50.
        {"A/6", "15.00000", "37.50000", "37.50000", "REVENDA"},
        // A negative place is dropped before the sum.
        {"B/6", "10.00000", "10.00000", "10.00000", "REVENDA"},
        // At third parties: listed again apart, out of the grand total.
        {"C/6", "4.00000", "12.00000", "12.00000", "REVENDA"},
        {"C/9999", "2.00000", "0.00000", "6.00000", "EM PODER DE TERCEIROS"},
        {"E/6", "1.00000", "1.00000", "1.00000", "REVENDA"},
        // 0,125 kg at 10,00 is 1,25 wherever the product stands in the list.
        {"G/6", "0.12500", "1.25000", "1.25000", "REVENDA"},
        {"H/9998", "3.00000", "0.00000", "3.00000", "DE TERCEIROS EM SEU PODER"},
        {"I/1", "1.00000", "2.00000", "2.00000", "ACABADO"},
    };
    // Checked first so that an extra or missing row is reported with the list of keys actually
    // produced.
    EXPECT_EQ(livro.size(), int(std::size(esperados))) << livro.keys().join(u' ').toStdString();
    for (const TEsperado& e : esperados) {
        SCOPED_TRACE(e.chave);
        // ASSERT ends the test on a missing key before the row is read.
        ASSERT_TRUE(livro.contains(QString::fromLatin1(e.chave)));
        const TLinha& l = livro[QString::fromLatin1(e.chave)];
        EXPECT_EQ(l.Quantidade, QString::fromLatin1(e.quantidade));
        EXPECT_EQ(l.ValorTotal, QString::fromLatin1(e.valorTotal));
        EXPECT_EQ(l.ValorTotal1, QString::fromLatin1(e.valorTotal1));
        EXPECT_EQ(l.Descricao, QString::fromUtf8(e.grupo));
    }
    // Inactivated the day before the date, or without a group: not in the book.
    EXPECT_FALSE(livro.contains(QStringLiteral("D/6")));
    // F has no group, so its key would be F/ with an empty group part.
    EXPECT_FALSE(livro.contains(QStringLiteral("F/")));
}

TEST_F(InventarioHandleTest, ModeloP7OrderFollowsTheCompanysActivity)
{
    QStringList ordem;
    Livro(&ordem);
    // With activity 1 the rows go by group, and group 1 sorts before 6, 9998 and 9999.
    EXPECT_EQ(ordem.first(), QStringLiteral("I/1"));  // by group: "1" first
    // Livro regenerates the book, so the new activity applies to the second call.
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_ATIVIDADEEMPRESA = 2 WHERE PK_EMPRESAS = 1"});
    ordem.clear();
    Livro(&ordem);
    // With activity 2 the rows go by classification, and I's 9999.99 is the only one above
    // 1000.00.
    EXPECT_EQ(ordem.last(), QStringLiteral("I/1"));   // by classification: 9999.99 last
    // The CNPJ stored as plain digits in SetUp comes back with the usual punctuation in the P7
    // header field.
    EXPECT_EQ(m_handle.ModeloP7()->FieldByName(QStringLiteral("CNPJ"))->AsString(),
              QStringLiteral("11.222.333/0001-81"));
}

// Marking the place "Proprio" again brings its products back to their group.
TEST_F(InventarioHandleTest, ModeloP7FollowsTheMarksOfThePlaces)
{
    // Place 3 becomes own (type 2) and place 4 loses its mark.
    m_db.Execute({"UPDATE FATLOCALESTOQUETERCEIROS SET TIPO = 2 WHERE FK_LOCALESTOQUE = 3",
                  "DELETE FROM FATLOCALESTOQUETERCEIROS WHERE FK_LOCALESTOQUE = 4"});
    const QMap<QString, TLinha> livro = Livro();
    EXPECT_FALSE(livro.contains(QStringLiteral("C/9999")));
    ASSERT_TRUE(livro.contains(QStringLiteral("C/6")));
    // C now sums place 1's 4 and place 3's 2.
    EXPECT_EQ(livro[QStringLiteral("C/6")].Quantidade, QStringLiteral("6.00000"));
    // H, at an unmarked place 4, falls in its own group 6 like an own place.
    EXPECT_TRUE(livro.contains(QStringLiteral("H/6")));
}

TEST_F(InventarioHandleTest, MarkTypesOutsideZeroToFiveAreRefused)
{
    // The database refuses type 6 when the row is written, so Execute throws; 5 is the highest
    // value accepted.
    EXPECT_ANY_THROW(m_db.Execute({"UPDATE FATLOCALESTOQUETERCEIROS SET TIPO = 6 WHERE FK_LOCALESTOQUE = 3"}));
    EXPECT_NO_THROW(m_db.Execute({"UPDATE FATLOCALESTOQUETERCEIROS SET TIPO = 5 WHERE FK_LOCALESTOQUE = 3"}));
    // Type 5 is not a P7 mark: the product stays in its own group.
    EXPECT_TRUE(Livro().contains(QStringLiteral("C/6")));
}

// Movements of A over three days (internal on the 2nd and 3rd, a note on the
// 4th) and one of F, which has no inventory group.
class ModeloP3Test : public InventarioHandleTest {
protected:
    void SetUp() override
    {
        // Runs the P7 stock first, so the products, places and Mar 1 balances exist before the
        // February movements are added.
        InventarioHandleTest::SetUp();
        // A's balance of 10 at place 1 on Jan 20 is the one before the February period. Control 1
        // with adjustment 1 is what movements 1, 2, 3 and 5 point at, and note 777 of Feb 4, with
        // item A under CFOP 5.102, backs movement 4.
        m_db.Execute({
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (901, 'A', 1, '2026-01-20', 10)",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST) VALUES (1)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST) VALUES (1, 1)",
            "INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEIPI, VLRIPI) VALUES (70, 40, 4)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO, DATAGERACAO) VALUES (70, 1, '777', '2026-02-04')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'S1', '01', '1')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (70, '1', '2026-02-04')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, FK_PEDIDONOTAIMPOSTO) "
            "VALUES (70, 70, 'A', '5.102', 70)",
        });
        // Columns: key, product, date, E or S, quantity, and the internal adjustment key, which is
        // null for the note's movement.
        const char* movimentos[][6] = {
            {"1", "A", "2026-02-02", "E", "5", "1"}, {"2", "A", "2026-02-02", "S", "2", "1"},
            {"3", "A", "2026-02-03", "S", "1", "1"}, {"4", "A", "2026-02-04", "S", "4", nullptr},
            {"5", "F", "2026-02-02", "E", "1", "1"},
        };
        // The quantity goes to QUANTENTRADA for E and to QUANTSAIDA for S, with 0 in the other. An
        // adjusted movement gets document CI1; the other gets the note number 777 and a NULL
        // adjustment.
        for (const auto& m : movimentos)
            m_db.Execute({QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                         "TIPOLANCAMENTO, QUANTENTRADA, QUANTSAIDA, DOCUMENTO, DESCRICAO, "
                                         "FK_CONTROLEINTERNOADJ) VALUES (%1, '%2', 1, '%3', '%4', %5, %6, '%7', "
                                         "'AJUSTE', %8)")
                              .arg(QLatin1String(m[0]), QLatin1String(m[1]), QLatin1String(m[2]),
                                   QLatin1String(m[3]),
                                   QLatin1String(m[3][0] == 'E' ? m[4] : "0"),
                                   QLatin1String(m[3][0] == 'S' ? m[4] : "0"),
                                   QLatin1String(m[5] ? "CI1" : "777"),
                                   QLatin1String(m[5] ? m[5] : "NULL"))});
    }

    // One column of the last generated P3 as trimmed text, in row order; it leaves the cursor at
    // Eof.
    QStringList Coluna(const char* campo)
    {
        QStringList valores;
        TKxClientDataSet* p3 = m_handle.ModeloP3();
        for (p3->First(); !p3->Eof(); p3->Next())
            valores << p3->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
        return valores;
    }
};

TEST_F(ModeloP3Test, DayEndStockRunsOverThePeriodWithSubtotalsOnTheLastRow)
{
    // Company 1, group list 6, no marks, for February 2026.
    m_handle.GeraModeloP3(1, QString(), QStringLiteral("6"), false, QString(), QDate(2026, 2, 28),
                          QDate(2026, 2, 1));
    // F lies outside group 6, so only A's four movements are listed.
    EXPECT_EQ(Coluna("pk_produto"), QStringList({"A", "A", "A", "A"}));
    // Balance before the period 10: +5 -2 on the 2nd, -1 on the 3rd, -4 on the 4th.
    EXPECT_EQ(Coluna("estoque"), QStringList({"0.0000", "13.0000", "12.0000", "8.0000"}));
    // Internal rows carry 0 as the fiscal code; the note row carries CFOP 5.102 without its dot.
    EXPECT_EQ(Coluna("fiscal"), QStringList({"0", "0", "0", "5102"}));
    EXPECT_EQ(Coluna("especie"), QStringList({"CI", "CI", "CI", "NF"}));
    // codigo is 1 for an internal control and 2 for a note, matching especie CI and NF.
    EXPECT_EQ(Coluna("codigo"), QStringList({"1", "1", "1", "2"}));
    // Marks were not asked for, so no row is flagged.
    EXPECT_EQ(Coluna("flag"), QStringList({"", "", "", ""}));
    // Subtotals are checked on the last row: internal entries 5, internal exits 2 + 1 = 3, note
    // exits 4, and all exits 3 + 4 = 7.
    EXPECT_EQ(Coluna("subtot_movint_E").last(), QStringLiteral("5.0000"));
    EXPECT_EQ(Coluna("subtot_movint_S").last(), QStringLiteral("3.0000"));
    EXPECT_EQ(Coluna("subtot_nf_S").last(), QStringLiteral("4.0000"));
    EXPECT_EQ(Coluna("subtot_saida_T").last(), QStringLiteral("7.0000"));
    EXPECT_EQ(Coluna("estoque_nf_f").last(), QStringLiteral("-4.0000"));
    EXPECT_EQ(Coluna("subtot_movint_T").last(), QStringLiteral("-2.0000"));
    // On the first row this subtotal holds 0.
    EXPECT_EQ(Coluna("subtot_movint_T").first(), QStringLiteral("0.0000"));
}

TEST_F(ModeloP3Test, MarksOnlyWhenAskedAndProductsWithoutGroup)
{
    // Groups 0 and 6 with marks, so F, which has no group, now joins A's four rows.
    m_handle.GeraModeloP3(1, QString(), QStringLiteral("0,6"), true, QString(), QDate(2026, 2, 28),
                          QDate(2026, 2, 1));
    // With marks asked for, four of the five rows carry X.
    EXPECT_EQ(Coluna("flag"), QStringList({"", "X", "X", "X", "X"}));
    const QStringList grupos = Coluna("grupoinventario");
    // The product without a group is listed under key 0 with this description, here after A's
    // rows.
    EXPECT_EQ(grupos.last(), QStringLiteral("SEM REGISTRO DE INVENTÁRIO"));
    EXPECT_EQ(Coluna("pk_grupoinventario").last(), QStringLiteral("0"));
    // A list of groups is codes, never SQL.
    EXPECT_THROW(m_handle.GeraModeloP3(1, QString(), QStringLiteral("6) OR (1=1"), false, QString(),
                                       QDate(2026, 2, 28), QDate(2026, 2, 1)),
                 EKxError);
}

// CarregaGrupos is static and needs only a data set with the two named fields. It appends nine
// groups, the first being the no-inventory group and the last keyed 8.
TEST(InventarioGrupos, CarregaGruposAppendsTheNineGroupsInOrder)
{
    TKxClientDataSet ds;
    // Both fields are created as strings of size 40 before CreateDataSet; the assertions read them
    // back by these names.
    for (const char* nome : {"pk_grupoinventario", "grupoinventario"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftString;
        def.Size = 40;
        ds.FieldDefs().append(def);
    }
    ds.CreateDataSet();
    TInventarioHandle::CarregaGrupos(&ds);
    ASSERT_EQ(ds.RecordCount(), 9);
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("grupoinventario"))->AsString(), QStringLiteral("SEM REGISTRO DE INVENTÁRIO"));
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("pk_grupoinventario"))->AsString(), QStringLiteral("8"));
}

} // namespace
