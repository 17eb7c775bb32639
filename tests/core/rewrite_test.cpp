#include "kxdataset.h"
#include "kxexception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TKxFieldDef MakeDef(const QString& name, TFieldType type, int size = 0, int precision = 0)
{
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Precision = precision;
    return def;
}

struct RewriteCase {
    const char* Name;
    TKxServerType Server;
    const char* Sql;
    const char* Expected;
};

const RewriteCase kRewriteCases[] = {
    // Firebird: upper case, the Oracle row limit dropped, a final ";" blanked.
    {"FbConcatKept", KxConFireBiard, "select a || b from t", "SELECT A || B FROM T"},
    {"FbRowLimit", KxConFireBiard, "SELECT FIRST 10 X FROM T WHERE Y = 1 AND ROWNUM <= 10",
     "SELECT FIRST 10 X FROM T WHERE Y = 1   "},
    {"FbSemicolon", KxConFireBiard, "select * from t;", "SELECT * FROM T "},
    {"FbServerFunction", KxConFireBiard, "select first 1 kx_substr(nome, 1, 5) from allclifor",
     "SELECT FIRST 1 KX_SUBSTR(NOME, 1, 5) FROM ALLCLIFOR"},
    {"FbLiteralKeepsCase", KxConFireBiard, "select nome from cidades where nome = 'São Paulo'",
     "SELECT NOME FROM CIDADES WHERE NOME = 'São Paulo'"},
    {"FbEscapedQuote", KxConFireBiard, "select 'it''s ok' as x from t where y = 'a'",
     "SELECT 'it''s ok' AS X FROM T WHERE Y = 'a'"},
    {"FbParameterUpper", KxConFireBiard, "select * from t where pk_t = :pk_t", "SELECT * FROM T WHERE PK_T = :PK_T"},
    {"FbAccentsKeepCase", KxConFireBiard, "select ação from t", "SELECT AçãO FROM T"},
    {"FbRownumInLiteral", KxConFireBiard, "select * from t where x = 'rownum'",
     "SELECT * FROM T WHERE X = 'rownum'"},
    {"FbSemicolonInLiteralKept", KxConFireBiard, "select * from t where x = ';'",
     "SELECT * FROM T WHERE X = ';'"},
    {"FbTwoRowLimits", KxConFireBiard, "select * from t where a = 1 AND ROWNUM <= 5 and b = (select first 1 c from u where 1=1 AND ROWNUM <= 1)",
     "SELECT * FROM T WHERE A = 1   AND B = (SELECT FIRST 1 C FROM U WHERE 1=1  )"},

    // SQL Server: concatenation, TOP, date types and the dbo owner of the program's functions.
    {"SsConcat", KxConSQLServer, "select a || b from t", "SELECT A + B FROM T"},
    {"SsRowLimit", KxConSQLServer, "SELECT FIRST 10 X FROM T WHERE Y = 1 AND ROWNUM <= 10",
     "SELECT TOP 10 X FROM T WHERE Y = 1   "},
    {"SsServerFunction", KxConSQLServer, "select first 1 kx_substr(nome, 1, 5) from allclifor",
     "SELECT TOP 1 dbo.KX_SUBSTR(NOME, 1, 5) FROM ALLCLIFOR"},
    {"SsSemicolon", KxConSQLServer, "select * from t;", "SELECT * FROM T "},
    {"SsCastDate", KxConSQLServer, "select cast(x as date) from t", "SELECT CAST(X AS DATETIME) FROM T"},
    {"SsCastTime", KxConSQLServer, "select cast(x as time) from t", "SELECT CAST(X AS DATETIME) FROM T"},
    {"SsLiteralUntouched", KxConSQLServer, "select * from t where nome = 'first || kx_ date)'",
     "SELECT * FROM T WHERE NOME = 'first || kx_ date)'"},

    // Oracle: FIRST and its count dropped, the ROWNUM condition kept, ";" kept.
    {"OraRowLimit", KxConOracle, "SELECT FIRST 10 X FROM T WHERE Y = 1 AND ROWNUM <= 10",
     "SELECT     X FROM T WHERE Y = 1 AND ROWNUM <= 10"},
    {"OraConcatAndSemicolon", KxConOracle, "select a || b from t;", "SELECT A || B FROM T;"},
    {"OraLiteralKeepsCase", KxConOracle, "select * from t where uf = 'sp'", "SELECT * FROM T WHERE UF = 'sp'"},
    {"OraOtherRownumKept", KxConOracle, "select * from t where rownum < 5", "SELECT * FROM T WHERE ROWNUM < 5"},
};

void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.Name;
}

class RewriteTable : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTable, RewritesForServer)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(KxRewriteSql(QString::fromUtf8(c.Sql), c.Server), QString::fromUtf8(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RewriteTable, ::testing::ValuesIn(kRewriteCases),
                         [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.Name); });

// A ROWNUM the rewriting cannot drop used to loop for ever; now it is refused.
TEST(Rewrite, OtherRownumFormsAreRefused)
{
    const char* texts[] = {
        "select * from t where rownum <= 5",
        "select * from t where x = 1 and rownum < 5",
        "select * from t where x = 1 and rownum <= :n",
        "select myrownum from t",
    };
    for (const char* text : texts) {
        for (TKxServerType server : {KxConFireBiard, KxConSQLServer})
            EXPECT_THROW(KxRewriteSql(QString::fromLatin1(text), server), EKxError) << text << " " << server;
    }
}

struct TableNameCase {
    const char* Sql;
    const char* Expected;
};

TEST(Rewrite, TableNameOf)
{
    const TableNameCase cases[] = {
        {"select * from\r\nclientes c", "CLIENTES"},
        {"select * from\nclientes c", "CLIENTES"},
        {"select *\r\nfrom clientes", "CLIENTES"},
        {"select *\tfrom\tclientes\twhere x = 1", "CLIENTES"},
        {"SELECT A.* FROM PEDIDOS A JOIN ITENS B ON B.FK = A.PK", "PEDIDOS"},
        {"select ' from x' as a from t", "T"},
        {"select 1", ""},
        {"select fromage from t", "T"},
        {"", ""},
    };
    for (const TableNameCase& c : cases)
        EXPECT_EQ(KxTableNameOf(QString::fromLatin1(c.Sql)), QString::fromLatin1(c.Expected)) << c.Sql;
}

// The stored text, its table and parameters; the dialect is the default connection's.
class DataSetText : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = TKxConnection::GetDefault();
        m_default = std::make_unique<TKxConnection>();
        TKxConnection::SetDefault(m_default.get());
    }
    void TearDown() override { TKxConnection::SetDefault(m_previous); }

    TKxConnection* m_previous = nullptr;
    std::unique_ptr<TKxConnection> m_default;
};

TEST_F(DataSetText, CreateQueryStoresRewrittenText)
{
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("select * from\r\nclientes c where c.uf = :uf and c.pk_clientes = :Pk_Clientes or c.uf = :UF")));
    EXPECT_EQ(q->CommandText(), QStringLiteral("SELECT * FROM\r\nCLIENTES C WHERE C.UF = :UF AND C.PK_CLIENTES = :PK_CLIENTES OR C.UF = :UF"));
    EXPECT_EQ(q->TableName(), QStringLiteral("CLIENTES"));
    EXPECT_TRUE(q->RefreshCache());
    EXPECT_EQ(q->Connection(), m_default.get());
    EXPECT_EQ(q->ParamNames(), (QStringList{QStringLiteral("UF"), QStringLiteral("PK_CLIENTES")}));
    q->SetParamByName(QStringLiteral("uf"), QStringLiteral("SP"));
    EXPECT_EQ(q->ParamByName(QStringLiteral("Uf")).toString(), QStringLiteral("SP"));
    EXPECT_THROW(q->ParamByName(QStringLiteral("NADA")), EKxError);
}

TEST_F(DataSetText, NoFromMeansNoTableName)
{
    TKxDataSet q;
    q.SetCommandText(QStringLiteral("select 1 as pk_x"));
    EXPECT_TRUE(q.TableName().isEmpty());
}

// Applying the text again on a connection change rewrites the caller's text, not the stored one.
TEST_F(DataSetText, ConnectionChangeDoesNotDoubleOwner)
{
    m_default->SetServerType(KxConSQLServer);
    TKxDataSet q;
    q.SetCommandText(QStringLiteral("select kx_substr(nome, 1, 5) from allclifor"));
    TKxConnection other;
    q.SetConnection(&other);
    q.SetCommandUpperCase(false);
    EXPECT_EQ(q.CommandText(), QStringLiteral("SELECT dbo.KX_SUBSTR(NOME, 1, 5) FROM ALLCLIFOR"));
    m_default->SetServerType(KxConFireBiard);
}

TEST_F(DataSetText, RefusedRownumLeavesTextUnchanged)
{
    TKxDataSet q;
    q.SetCommandText(QStringLiteral("select * from t"));
    EXPECT_THROW(q.SetCommandText(QStringLiteral("select * from u where rownum <= 1")), EKxError);
    EXPECT_EQ(q.CommandText(), QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(q.TableName(), QStringLiteral("T"));
}

TEST_F(DataSetText, MasterTableRefusals)
{
    QStringList shown;
    const auto previousHook = TKxDataSet::ShowMessageHook;
    TKxDataSet::ShowMessageHook = [&](const QString& m) { shown << m; };

    TKxDataSet master, other, detail;
    detail.Name = QStringLiteral("QITENS");
    detail.SetMasterTable(&master);
    detail.SetMasterTable(&detail);
    EXPECT_EQ(detail.MasterTable(), &master);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("QITENS :TKxDataSet:Referencia circular não é permitida!"));

    detail.FieldDefs().append(MakeDef(QStringLiteral("PK_X"), ftInteger));
    detail.Open();  // empty text with field definitions: an in-memory table
    detail.SetMasterTable(&other);
    EXPECT_EQ(detail.MasterTable(), &master);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("QITENS :TKxDataSet:A query está aberta não é permitido anexar MasterTable"));

    TKxDataSet::ShowMessageHook = previousHook;
}

TEST_F(DataSetText, TracerLines)
{
    TKxTracer* tracer = GetTracer();
    tracer->Clear();
    tracer->Active = false;
    TKxDataSet q;
    q.Name = QStringLiteral("QCLIENTES");
    q.Trace(QStringLiteral("ignorado"));
    EXPECT_TRUE(tracer->Lines().isEmpty());

    tracer->Active = true;
    q.Trace(QStringLiteral("abc"));
    tracer->Add(static_cast<const QObject*>(nullptr), QStringLiteral("sem origem"));
    QObject named;
    named.setObjectName(QStringLiteral("obj"));
    tracer->Add(&named, QStringLiteral("x"));
    QStringList copy{QStringLiteral("old")};
    tracer->CopyLines(copy);
    EXPECT_EQ(copy, (QStringList{QStringLiteral("$TKXDATASET -> abc   <QCLIENTES>"), QStringLiteral("$ -> sem origem"),
                                 QStringLiteral("$QOBJECT -> x   <obj>")}));
    tracer->Active = false;
    tracer->Clear();
}

// Rounding goes through the dictionary's mask only when the column has one.
TEST_F(DataSetText, FloatRoundedByTheColumnsMask)
{
    const auto previousMask = TKxDataSet::DisplayMaskOf;
    const auto previousRound = TKxDataSet::RoundByMaskHook;
    TKxDataSet q;
    q.FieldDefs() = {MakeDef(QStringLiteral("VALOR"), ftFloat), MakeDef(QStringLiteral("TAXA"), ftFloat)};
    q.Open();
    q.Append();
    q.SetFloatRounded(QStringLiteral("VALOR"), 2.675);
    EXPECT_DOUBLE_EQ(q.GetFloatRounded(QStringLiteral("VALOR")), 2.675);  // no hooks: as given

    QStringList asked;
    TKxDataSet::DisplayMaskOf = [&](const QString& table, const QString& column) {
        asked << table + QLatin1Char('.') + column;
        return column == QLatin1String("VALOR") ? QStringLiteral("#,##0.00") : QString();
    };
    TKxDataSet::RoundByMaskHook = [](double value, const QString& mask) {
        EXPECT_EQ(mask, QStringLiteral("#,##0.00"));
        return value >= 0 ? std::floor(value * 100 + 0.5 + 1e-9) / 100 : value;
    };
    EXPECT_DOUBLE_EQ(q.GetFloatRounded(QStringLiteral("VALOR")), 2.68);
    q.SetFloatRounded(QStringLiteral("TAXA"), 1.23456);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("TAXA"))->AsFloat(), 1.23456);
    q.SetFloatRounded(QStringLiteral("VALOR"), 1.005);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 1.01);
    EXPECT_EQ(asked.first(), QStringLiteral(".VALOR"));
    TKxDataSet::DisplayMaskOf = previousMask;
    TKxDataSet::RoundByMaskHook = previousRound;
}

TEST_F(DataSetText, SetIndexFieldsTurnsCommasIntoSemicolons)
{
    TKxDataSet q;
    q.SetIndexFields(QStringLiteral(" NOME, CODIGO "));
    EXPECT_EQ(q.IndexFieldNames(), QStringLiteral("NOME;CODIGO"));
}

} // namespace
