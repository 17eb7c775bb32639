/*
 * Tests the fiscal classification register against a test database: the classification itself, its
 * substitution-rule and FCP child sets, the product link and the physical unit. Each test uses its
 * own TKxTestDatabase member, and SetUp first makes sure the states RJ and MG exist in ALLUF so
 * that child rows can refer to them. Objects are filled through their column-position constants or
 * by field name, saved with Salva in one transaction, and then checked with direct SQL through
 * Valor and Conta. A refused save is read back as the message of the EKxError it raises, through
 * ErroAoSalvar.
 */
#include "classiffiscal.h"
#include "classiffiscaldao.h"
#include "classiffiscalfacade.h"
#include "fcp.h"
#include "produtoclassfiscal.h"
#include "subtributaria.h"
#include "unidadefisica.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"
#include "positions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each pair ties a position constant to a column name; the first test hands each table to
// ExpectPositions to check the constants against the columns of that class.
const TPosition kClassifFiscalPositions[] = {
    {TClassifFiscal::pk_clasfiscal, "pk_clasfiscal"},
    {TClassifFiscal::CodigoReduzido, "CodigoReduzido"},
    {TClassifFiscal::classificacao, "classificacao"},
    {TClassifFiscal::descricao, "descricao"},
    {TClassifFiscal::impostoimport, "impostoimport"},
    {TClassifFiscal::ipisaida, "ipisaida"},
    {TClassifFiscal::ipientrada, "ipientrada"},
    {TClassifFiscal::margemlucro, "margemlucro"},
    {TClassifFiscal::desmembramento, "desmembramento"},
    {TClassifFiscal::ipiemvalor, "ipiemvalor"},
    {TClassifFiscal::ipiemvalorentrada, "ipiemvalorentrada"},
    {TClassifFiscal::fk_empresa, "fk_empresa"},
    {TClassifFiscal::excecao, "excecao"},
};

const TPosition kSubTributariaPositions[] = {
    {TSubTributaria::pk_subtribut, "pk_subtribut"},
    {TSubTributaria::valorsubstituicao, "valorsubstituicao"},
    {TSubTributaria::fk_uf, "fk_uf"},
    {TSubTributaria::fk_clasfiscal, "fk_clasfiscal"},
    {TSubTributaria::aliqsubstituicao, "aliqsubstituicao"},
    {TSubTributaria::subtributaria, "subtributaria"},
    {TSubTributaria::margemlucro, "margemlucro"},
    {TSubTributaria::reducao, "reducao"},
    {TSubTributaria::DifAliquota, "DifAliquota"},
    {TSubTributaria::DifAliqComIpi, "DifAliqComIpi"},
    {TSubTributaria::DifContribuinte, "DifContribuinte"},
    {TSubTributaria::DifContribComIcms, "DifContribComIcms"},
    {TSubTributaria::CargaLiq, "CargaLiq"},
    {TSubTributaria::Icms5291, "Icms5291"},
};

const TPosition kFcpPositions[] = {
    {TFcp::Pk_fcp, "Pk_fcp"},
    {TFcp::Fk_uf, "Fk_uf"},
    {TFcp::Aliq, "Aliq"},
    {TFcp::fk_clasfiscal, "fk_clasfiscal"},
    {TFcp::PercRedPartilha, "PercRedPartilha"},
};

const TPosition kProdutoClassFiscalPositions[] = {
    {TProdutoClassFiscal::pk_produtoClassFiscal, "pk_produtoClassFiscal"},
    {TProdutoClassFiscal::fk_produto, "fk_produto"},
    {TProdutoClassFiscal::fk_clasFiscal, "fk_clasFiscal"},
};

const TPosition kUnidadeFisicaPositions[] = {
    {TUnidadeFisica::pk_unidadeFisica, "pk_unidadeFisica"},
    {TUnidadeFisica::descricao, "descricao"},
    {TUnidadeFisica::fator, "fator"},
    {TUnidadeFisica::UnFci, "UnFci"},
};

// Returns the first column of the first row, or a null QVariant when the query gives no row; the
// dataset is freed when the unique_ptr leaves scope.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// An empty result gives 0, because a null QVariant converts to 0; the COUNT(*) queries passed here
// always return one row anyway.
int Conta(const QString& sql)
{
    return Valor(sql).toInt();
}

// Post, apply and commit in one transaction, as the screen saves.
void Salva(TBusiness& object)
{
    // The transaction is opened before Post so that the parent and child rows written by
    // ApplyUpdates commit together; the tests check that a failed save leaves no transaction open
    // and no rows behind.
    TKxTransacao transacao(GetDefaultConnection());
    object.Post();
    object.ApplyUpdates(0);
    transacao.Commit();
}

// The text of the error a save raises ("" when it saves).
QString ErroAoSalvar(TBusiness& object)
{
    // Only EKxError is caught; any other exception reaches the test and fails it.
    try {
        Salva(object);
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QString();
}

class ClassifFiscalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UPDATE OR INSERT ... MATCHING writes each state whether or not the base rows already
        // hold it, so setup never fails on a duplicate key.
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('RJ', 'Rio de Janeiro') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
        });
    }

    // A new classification in insert state with every required column.
    static void Nova(TClassifFiscal& c, const QString& codigo, int desmembramento)
    {
        // Key -1 matches no row, so the dataset is open and empty before Append adds the new row.
        c.LoadByPk(-1);
        c.Append();
        // The reduced code is R plus the first six characters; for example, "8471.30.12" gives
        // "R8471.3", so two calls with the same code also share the reduced code.
        c.SetFieldAsString(TClassifFiscal::CodigoReduzido, QStringLiteral("R") + codigo.left(6));
        c.SetFieldAsString(TClassifFiscal::classificacao, codigo);
        c.SetFieldAsString(TClassifFiscal::descricao, QStringLiteral("Máquinas automáticas"));
        c.SetFieldAsInteger(TClassifFiscal::desmembramento, desmembramento);
    }

    // Fills only the arguments given: a null uf or marca, or a rate of 0, leaves that column
    // unset, which is how the test builds each incomplete row. The tests expect an incomplete row
    // to throw EKxError from this call, before any save.
    static void NovaRegra(TSubTributaria* st, const QString& uf, double aliquota, const QString& marca)
    {
        st->Append();
        if (!uf.isNull())
            st->SetFieldAsString(TSubTributaria::fk_uf, uf);
        if (aliquota != 0)
            st->SetFieldDecimal(TSubTributaria::aliqsubstituicao, aliquota);
        if (!marca.isNull())
            st->SetFieldAsString(TSubTributaria::subtributaria, marca);
        st->Post();
    }

    TKxTestDatabase m_db;
};

TEST_F(ClassifFiscalTest, PositionConstantsMatchTheColumnLists)
{
    ExpectPositions<TClassifFiscal>(kClassifFiscalPositions);
    ExpectPositions<TSubTributaria>(kSubTributariaPositions);
    ExpectPositions<TFcp>(kFcpPositions);
    ExpectPositions<TProdutoClassFiscal>(kProdutoClassFiscalPositions);
    ExpectPositions<TUnidadeFisica>(kUnidadeFisicaPositions);
}

TEST_F(ClassifFiscalTest, RepeatedClassificationAndSplitIsRefused)
{
    TClassifFiscal primeira;
    // The first row is saved so that a second row with the same code and split has something to
    // collide with.
    Nova(primeira, QStringLiteral("8471.30.12"), 1);
    Salva(primeira);

    TClassifFiscal repetida;
    Nova(repetida, QStringLiteral("8471.30.12"), 1);
    // contains is used because the raised text may hold more than this message.
    EXPECT_TRUE(ErroAoSalvar(repetida).contains(QStringLiteral("Classificação já cadastrada !!!")));
    // After the refusal, no transaction is left open and only the first row exists.
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 1);

    // The same code with another split is another classification.
    repetida.SetFieldAsInteger(TClassifFiscal::desmembramento, 2);
    // The object that was refused is reused as it stands; once its split is changed to 2, the same
    // pending insert saves.
    EXPECT_EQ(ErroAoSalvar(repetida), QString());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL WHERE CLASSIFICACAO = '8471.30.12'"), 2);

    // Saved again unchanged, a classification is not its own duplicate.
    primeira.Edit();
    primeira.SetFieldAsString(TClassifFiscal::descricao, QStringLiteral("Outra descrição"));
    // This save passing shows that the duplicate check leaves out the row's own key.
    EXPECT_EQ(ErroAoSalvar(primeira), QString());
}

TEST_F(ClassifFiscalTest, RequiredColumnsOfTheClassification)
{
    // Each case clears one column of an otherwise complete classification: a single space, a null,
    // an empty string and a zero all count as missing.
    const struct {
        const char* Nome;
        std::function<void(TClassifFiscal&)> Apaga;
    } casos[] = {
        {"codigo", [](TClassifFiscal& c) { c.SetFieldAsString(TClassifFiscal::CodigoReduzido, QStringLiteral(" ")); }},
        {"classificacao", [](TClassifFiscal& c) { c.SetFieldNull(TClassifFiscal::classificacao); }},
        {"descricao", [](TClassifFiscal& c) { c.SetFieldAsString(TClassifFiscal::descricao, QString()); }},
        {"desmembramento", [](TClassifFiscal& c) { c.SetFieldAsInteger(TClassifFiscal::desmembramento, 0); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TClassifFiscal c;
        Nova(c, QStringLiteral("0101.21.00"), 1);
        caso.Apaga(c);
        EXPECT_TRUE(ErroAoSalvar(c).contains(QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!")));
        // No case saves, so the table stays empty after every iteration.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 0);
    }
}

TEST_F(ClassifFiscalTest, SubstitutionRowNeedsStateRateAndMark)
{
    const struct {
        const char* Nome;
        QString Uf;
        double Aliquota;
        QString Marca;
    } casos[] = {
        {"sem estado", QString(), 18, QStringLiteral("1")},
        {"sem aliquota", QStringLiteral("RJ"), 0, QStringLiteral("1")},
        {"sem marca", QStringLiteral("RJ"), 18, QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TClassifFiscal c;
        Nova(c, QStringLiteral("2203.00.00"), 1);
        // The row throws before any save, so neither table gets a row.
        EXPECT_THROW(NovaRegra(c.GetSubTributaria(), caso.Uf, caso.Aliquota, caso.Marca), EKxError);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATSUBTRIBUTARIA"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 0);
    }
    // Complete, the row is taken.
    TClassifFiscal c;
    Nova(c, QStringLiteral("2203.00.00"), 1);
    // A mark of "0" is accepted; the mark only has to be present.
    NovaRegra(c.GetSubTributaria(), QStringLiteral("RJ"), 18, QStringLiteral("0"));
    Salva(c);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATSUBTRIBUTARIA"), 1);
}

TEST_F(ClassifFiscalTest, ChildrenAreSavedAndDeletedWithTheClassification)
{
    TClassifFiscal c;
    Nova(c, QStringLiteral("3004.90.99"), 1);
    c.SetFieldDecimal(TClassifFiscal::ipisaida, 12.5);
    // FK_SITTRIBIPISAIDA and CEST have no position constant in kClassifFiscalPositions, so they
    // are reached by name.
    c.FieldByName(QStringLiteral("FK_SITTRIBIPISAIDA"))->SetAsString(QStringLiteral("50"));
    c.FieldByName(QStringLiteral("CEST"))->SetAsString(QStringLiteral("13.001.00"));
    TSubTributaria* st = c.GetSubTributaria();
    NovaRegra(st, QStringLiteral("RJ"), 20, QStringLiteral("1"));
    // The RJ row is edited after its own Post; RecordCount of 2 after reloading shows that it is
    // still saved once.
    st->Edit();
    st->SetFieldDecimal(TSubTributaria::margemlucro, 38.24);
    st->Post();
    NovaRegra(st, QStringLiteral("MG"), 18, QStringLiteral("1"));
    TFcp* fcp = c.GetFcp();
    fcp->Append();
    fcp->SetFieldAsString(TFcp::Fk_uf, QStringLiteral("RJ"));
    fcp->SetFieldDecimal(TFcp::Aliq, 2);
    fcp->Post();
    Salva(c);
    // The key is read after the save; ASSERT_GT stops the test when no positive key was given.
    const int chave = c.PKValue().toInt();
    ASSERT_GT(chave, 0);

    TClassifFiscal lida;
    ASSERT_TRUE(lida.LoadByPk(chave));
    // TKxDecimal(125000, 4) is 125000 / 10^4 = 12.5, the value set before the save.
    EXPECT_EQ(lida.GetFieldAsCurrency(TClassifFiscal::ipisaida), TKxDecimal(125000, 4));
    EXPECT_EQ(lida.FieldByName(QStringLiteral("FK_SITTRIBIPISAIDA"))->AsString(), QStringLiteral("50"));
    EXPECT_EQ(lida.FieldByName(QStringLiteral("CEST"))->AsString(), QStringLiteral("13.001.00"));
    ASSERT_EQ(lida.GetSubTributaria()->RecordCount(), 2);
    QStringList estados;
    // The expected list below puts MG first even though RJ was added first, so the reloaded rule
    // set is not in insertion order.
    for (lida.GetSubTributaria()->First(); !lida.GetSubTributaria()->Eof(); lida.GetSubTributaria()->Next()) {
        estados << lida.GetSubTributaria()->GetFieldAsString(TSubTributaria::fk_uf);
        EXPECT_EQ(lida.GetSubTributaria()->GetFieldAsInteger(TSubTributaria::fk_clasfiscal), chave);
    }
    EXPECT_EQ(estados, (QStringList{QStringLiteral("MG"), QStringLiteral("RJ")}));
    ASSERT_EQ(lida.GetFcp()->RecordCount(), 1);
    // 20000 / 10^4 = 2, the rate given to the RJ FCP row.
    EXPECT_EQ(lida.GetFcp()->GetFieldAsCurrency(TFcp::Aliq), TKxDecimal(20000, 4));

    // All three counts reaching zero show that deleting the classification also removes its
    // substitution and FCP rows.
    lida.Delete();
    lida.ApplyUpdates(0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATSUBTRIBUTARIA"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FCP"), 0);
}

// A row the database refuses undoes the whole save: no classification without
// its rules, and the user's rows stay in memory to be corrected.
TEST_F(ClassifFiscalTest, ARefusedChildRowSavesNothing)
{
    TClassifFiscal c;
    Nova(c, QStringLiteral("8517.12.31"), 1);
    NovaRegra(c.GetSubTributaria(), QStringLiteral("RJ"), 20, QStringLiteral("1"));
    TFcp* fcp = c.GetFcp();
    fcp->Append();
    fcp->SetFieldAsString(TFcp::Fk_uf, QStringLiteral("ZZ"));  // no such state
    fcp->SetFieldDecimal(TFcp::Aliq, 2);
    fcp->Post();
    // The whole save fails: neither the classification nor its RJ rule is left in the database.
    EXPECT_THROW(Salva(c), EKxError);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATSUBTRIBUTARIA"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FCP"), 0);

    // The refused row is still in the FCP set, so First and Edit reach it; only its state is
    // changed before the second Salva.
    fcp->First();
    fcp->Edit();
    fcp->SetFieldAsString(TFcp::Fk_uf, QStringLiteral("MG"));
    fcp->Post();
    Salva(c);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATSUBTRIBUTARIA"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FCP WHERE FK_UF = 'MG'"), 1);
}

TEST_F(ClassifFiscalTest, UnitOfMeasureKeepsTheTypedCode)
{
    TUnidadeFisica un;
    // The unit is keyed by its typed text code, so LoadByPk takes a string and the key is set by
    // hand after Append.
    un.LoadByPk(QStringLiteral("CX"));
    un.Append();
    un.SetFieldAsString(TUnidadeFisica::pk_unidadeFisica, QStringLiteral("CX"));
    un.SetFieldAsString(TUnidadeFisica::descricao, QStringLiteral("CAIXA"));
    un.SetFieldDecimal(TUnidadeFisica::fator, 12.5);
    Salva(un);
    TUnidadeFisica lida;
    ASSERT_TRUE(lida.LoadByPk(QStringLiteral("CX")));
    // EXPECT_DOUBLE_EQ is exact enough here because 12.5 is represented exactly in binary.
    EXPECT_DOUBLE_EQ(lida.GetFieldAsFloat(TUnidadeFisica::fator), 12.5);
}

// The typed code reaches the database as a bound text compared without
// points: any text gives the next split, never an error.
TEST_F(ClassifFiscalTest, NextSplitOfACode)
{
    // Rows 1 and 2 hold the same code with and without points, at splits 1 and 2; row 3 is a
    // different code at split 7.
    m_db.Execute({
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (1, 'A', '8471.30.12', 'A', 1)",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (2, 'B', '84713012', 'B', 2)",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
        "VALUES (3, 'C', '8471.30.19', 'C', 7)",
    });
    const struct {
        QString Digitado;
        int Esperado;
    } casos[] = {
        {QStringLiteral("8471.30.12"), 3},
        {QStringLiteral("84713012"), 3},
        {QStringLiteral(" 8471.3012 "), 3},
        {QStringLiteral("8471.30.19"), 8},
        {QStringLiteral("9999.99.99"), 1},
        {QStringLiteral("ABC"), 1},
        {QStringLiteral("1 OR 1=1"), 1},
        {QStringLiteral("84713012 OR 1=1"), 1},
        {QStringLiteral("'"), 1},
        {QStringLiteral("84713012' OR '1'='1"), 1},
        {QStringLiteral("..."), 1},
        {QString(), 1},
        {QString(20, QLatin1Char('9')) + QStringLiteral("84713012"), 1},
        {QString(100, QChar(0xE9)), 1},  // 100 characters, 200 bytes
        {QString(300, QLatin1Char('9')), 1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Digitado.toStdString());
        int proposto = 0;
        // The DAO call sits inside EXPECT_NO_THROW, and the facade must give the same proposal for
        // the same text.
        EXPECT_NO_THROW(proposto = TClassifFiscalDAO::ProximoDesmembramento(caso.Digitado));
        EXPECT_EQ(proposto, caso.Esperado);
        EXPECT_EQ(TClassifFiscalFacade::ProximoDesmembramento(caso.Digitado), caso.Esperado);
    }
    // The table still holds three rows, so no case wrote or removed anything.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM FATCLASFISCAL"), 3);
}

TEST_F(ClassifFiscalTest, BaseRowsHoldTheIpiSituationsBySense)
{
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SITTRIBIPI WHERE SENTIDO = 'E'"), 7);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SITTRIBIPI WHERE SENTIDO = 'S'"), 7);
    // Code 50 is the value given to FK_SITTRIBIPISAIDA in the children test, so that reference
    // depends on this base row.
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM SITTRIBIPI WHERE PK_SITTRIBIPI = '50'").toString(),
              QStringLiteral("Saída Tributada"));
}

} // namespace
