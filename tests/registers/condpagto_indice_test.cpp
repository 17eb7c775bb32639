#include "condpagto.h"
#include "condpagtoparcela.h"
#include "indice.h"
#include "indicedao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "testdatabase.h"
#include "positions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

const TPosition kCondPagtoPositions[] = {
    {TCondPagto::pk_condPagto, "pk_condPagto"},
    {TCondPagto::descricao, "descricao"},
    {TCondPagto::diasDiretos, "diasDiretos"},
    {TCondPagto::prorrogarAntecipar, "prorrogarAntecipar"},
    {TCondPagto::juros, "juros"},
    {TCondPagto::fk_condpagtoEspec, "fk_condpagtoEspec"},
    {TCondPagto::fk_InstrucaoCobranca, "fk_InstrucaoCobranca"},
    {TCondPagto::fracionada, "fracionada"},
    {TCondPagto::DiaFixo, "DiaFixo"},
};

const TPosition kCondPagtoParcelaPositions[] = {
    {TCondPagtoParcela::pk_parcCondPagto, "pk_parcCondPagto"},
    {TCondPagtoParcela::fk_condPagto, "fk_condPagto"},
    {TCondPagtoParcela::dias, "dias"},
    {TCondPagtoParcela::percentual, "percentual"},
};

const TPosition kIndicePositions[] = {
    {TIndice::pk_indice, "pk_indice"},
    {TIndice::descricao, "descricao"},
    {TIndice::vlrmensal, "vlrmensal"},
    {TIndice::Multiplicavel, "Multiplicavel"},
};

TKxDecimal D(const char* text)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(QString::fromLatin1(text), &value))
        ADD_FAILURE() << "unreadable test value " << text;
    return value;
}

void Salva(TBusiness& object)
{
    TKxTransacao transacao(GetDefaultConnection());
    object.Post();
    object.ApplyUpdates(0);
    transacao.Commit();
}

QList<int> Dias(TCondPagto& condicao)
{
    QList<int> dias;
    TCondPagtoParcela* parcelas = condicao.GetParcelas();
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        dias << parcelas->GetFieldAsInteger(TCondPagtoParcela::dias);
    return dias;
}

// A condition with instalment rows typed in the order given.
int NovaCondicao(const QString& descricao, const QList<int>& dias)
{
    TCondPagto condicao;
    condicao.LoadByPk(-1);
    condicao.Append();
    condicao.SetFieldAsString(TCondPagto::descricao, descricao);
    for (int d : dias) {
        TCondPagtoParcela* parcelas = condicao.GetParcelas();
        parcelas->Append();
        parcelas->SetFieldAsInteger(TCondPagtoParcela::dias, d);
        parcelas->SetFieldDecimal(TCondPagtoParcela::percentual, D("33,3333"));
        parcelas->Post();
    }
    Salva(condicao);
    return condicao.PKValue().toInt();
}

class CondPagtoIndiceTest : public ::testing::Test {
protected:
    TKxTestDatabase m_db;
};

TEST_F(CondPagtoIndiceTest, PositionConstantsMatchTheColumnLists)
{
    ExpectPositions<TCondPagto>(kCondPagtoPositions);
    ExpectPositions<TCondPagtoParcela>(kCondPagtoParcelaPositions);
    ExpectPositions<TIndice>(kIndicePositions);
}

TEST_F(CondPagtoIndiceTest, InstalmentsReadBackByDaysWhateverTheOrderTyped)
{
    const int condicao = NovaCondicao(QStringLiteral("60/30/90"), {60, 30, 90});
    const int outra = NovaCondicao(QStringLiteral("45/15"), {45, 15});
    ASSERT_GT(condicao, 0);

    TCondPagto lida;
    ASSERT_TRUE(lida.LoadByPk(condicao));
    EXPECT_EQ(Dias(lida), (QList<int>{30, 60, 90}));
    TCondPagtoParcela* parcelas = lida.GetParcelas();
    parcelas->First();
    EXPECT_EQ(parcelas->GetFieldAsDecimal(TCondPagtoParcela::percentual).ToString(), QStringLiteral("33.3333"));
    EXPECT_EQ(parcelas->GetFieldAsInteger(TCondPagtoParcela::fk_condPagto), condicao);

    // A row added later finds its place among the others, in memory and once saved.
    parcelas->Append();
    parcelas->SetFieldAsInteger(TCondPagtoParcela::dias, 0);
    parcelas->Post();
    EXPECT_EQ(Dias(lida), (QList<int>{0, 30, 60, 90}));
    Salva(lida);

    TCondPagto relida;
    ASSERT_TRUE(relida.LoadByPk(condicao));
    EXPECT_EQ(Dias(relida), (QList<int>{0, 30, 60, 90}));
    ASSERT_TRUE(relida.LoadByPk(outra));
    EXPECT_EQ(Dias(relida), (QList<int>{15, 45}));
}

TEST_F(CondPagtoIndiceTest, ConditionWithoutInstalmentsHasNone)
{
    const int condicao = NovaCondicao(QStringLiteral("À vista"), {});
    TCondPagto lida;
    ASSERT_TRUE(lida.LoadByPk(condicao));
    EXPECT_TRUE(lida.GetParcelas()->IsEmpty());
    EXPECT_EQ(lida.GetParcelas()->RecordCount(), 0);
}

TEST_F(CondPagtoIndiceTest, ExtendsForwardOnlyWhenTheFlagIsZero)
{
    const struct {
        const char* Valor;  // nullptr: null
        bool Prorroga;
    } casos[] = {{"0", true}, {"1", false}, {"2", false}, {nullptr, false}};
    TCondPagto condicao;
    condicao.LoadByPk(-1);
    condicao.Append();
    for (const auto& caso : casos) {
        if (caso.Valor)
            condicao.SetFieldAsString(TCondPagto::prorrogarAntecipar, QString::fromLatin1(caso.Valor));
        else
            condicao.SetFieldNull(TCondPagto::prorrogarAntecipar);
        EXPECT_EQ(condicao.Prorroga(), caso.Prorroga) << (caso.Valor ? caso.Valor : "null");
    }
}

TEST_F(CondPagtoIndiceTest, DeletingAConditionTakesItsInstalments)
{
    const int condicao = NovaCondicao(QStringLiteral("30/60"), {30, 60});
    NovaCondicao(QStringLiteral("28"), {28});
    TCondPagto lida;
    ASSERT_TRUE(lida.LoadByPk(condicao));
    TKxTransacao transacao(GetDefaultConnection());
    lida.Delete();
    lida.ApplyUpdates(0);
    transacao.Commit();
    std::unique_ptr<TKxDataSet> conta(TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) FROM FATPARCCONDPAGTO "
                                                                                "WHERE FK_CONDPAGTO < 9001")));
    conta->Open();
    EXPECT_EQ(conta->Fields(0)->AsInteger(), 1);
}

class IndiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('IGPM', 'IGP-M', '1')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('USD', 'Dólar', '0')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('O''X', 'Aspas no código')",
            "UPDATE OR INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (1, 'USD', '2025-03-05', 5.1234) MATCHING (PK_VLRINDICE)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (2, 'USD', '2025-03-20', 5.5)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (3, 'IGPM', '2025-03-07', 9.9)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (4, 'O''X', '2025-01-01', 2)",
            // Monthly: September and October make the month's text order matter.
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (10, 'IGPM', '2024-09-10', 1.01)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (11, 'IGPM', '2024-10-02', 1.02)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (12, 'IGPM', '2025-01-10', 1.2)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (13, 'IGPM', '2025-01-25', 1.5)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (14, 'IGPM', '2025-02-14', 2)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (15, 'IGPM', '2025-03-01', 3)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (16, 'IGPM', '2025-03-15', 4)",
        });
    }

    static QStringList Linhas(TKxDataSet& dataSet)
    {
        QStringList linhas;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            QStringList colunas;
            for (int i = 0; i < dataSet.FieldCount(); ++i) {
                const TKxField* campo = dataSet.Fields(i);
                colunas << (campo->DataType() == ftDate ? campo->AsDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                        : campo->AsString());
            }
            linhas << colunas.join(QLatin1Char(' '));
        }
        return linhas;
    }

    TKxTestDatabase m_db;
};

TEST_F(IndiceTest, ValueOnADateIsTheNewestNotAfterItOrOne)
{
    const struct {
        const char* Indice;
        QDate Data;
        const char* Valor;
    } casos[] = {
        {"USD", QDate(2025, 3, 4), "1.0000"},    // before the first value
        {"USD", QDate(2025, 3, 5), "5.1234"},    // on it
        {"USD", QDate(2025, 3, 10), "5.1234"},   // between values
        {"USD", QDate(2025, 3, 20), "5.5000"},
        {"USD", QDate(2026, 1, 1), "5.5000"},    // after the last
        {"IGPM", QDate(2025, 3, 10), "9.9000"},  // each index its own values
        {"EUR", QDate(2025, 3, 10), "1.0000"},   // no such index
        {"O'X", QDate(2025, 3, 10), "2.0000"},   // a quote in the code is only text
        {"", QDate(2025, 3, 10), "1.0000"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TIndiceDAO::GetValorIndice(QString::fromUtf8(caso.Indice), caso.Data).ToString(),
                  QString::fromLatin1(caso.Valor))
            << caso.Indice << ' ' << caso.Data.toString(Qt::ISODate).toStdString();
}

TEST_F(IndiceTest, MonthlyValuesStopAtTheFirstDayOfTheEndMonth)
{
    const struct {
        QDate Inicio;
        QDate Fim;
        bool IncluiMesFinal;
        QStringList Linhas;
    } casos[] = {
        {QDate(2025, 1, 15), QDate(2025, 3, 10), false, {"2025/01 1.5000", "2025/02 2.0000"}},
        {QDate(2025, 1, 15), QDate(2025, 3, 10), true, {"2025/01 1.5000", "2025/02 2.0000", "2025/03 3.0000"}},
        {QDate(2024, 9, 30), QDate(2025, 1, 31), false, {"2024/09 1.0100", "2024/10 1.0200"}},
        // The end month's values after its first day stay out, even when asked for.
        {QDate(2024, 9, 30), QDate(2025, 1, 31), true, {"2024/09 1.0100", "2024/10 1.0200"}},
        {QDate(2024, 9, 30), QDate(2025, 2, 1), true, {"2024/09 1.0100", "2024/10 1.0200", "2025/01 1.5000"}},
        {QDate(2025, 4, 1), QDate(2025, 12, 31), true, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Inicio.toString(Qt::ISODate).toStdString() + " " +
                     caso.Fim.toString(Qt::ISODate).toStdString() + (caso.IncluiMesFinal ? " com" : " sem"));
        auto meses = TIndiceDAO::GetValoresMensais(QStringLiteral("IGPM"), caso.IncluiMesFinal, caso.Inicio, caso.Fim);
        EXPECT_EQ(Linhas(*meses), caso.Linhas);
        EXPECT_EQ(meses->ChangeCount(), 0);
    }
}

TEST_F(IndiceTest, PeriodAndSameDayLookUps)
{
    auto periodo = TIndiceDAO::GetValoresPeriodo(QStringLiteral("IGPM"), QDate(2025, 1, 25), QDate(2025, 3, 1));
    EXPECT_EQ(Linhas(*periodo), (QStringList{"25/01/2025 1.5000", "14/02/2025 2.0000", "01/03/2025 3.0000"}));

    auto ultima = TIndiceDAO::GetUltimaData(QStringLiteral("IGPM"));
    EXPECT_EQ(Linhas(*ultima), QStringList{"15/03/2025"});
    EXPECT_TRUE(TIndiceDAO::GetUltimaData(QStringLiteral("EUR"))->IsEmpty());

    // A value is not its own duplicate; another one on the day is.
    EXPECT_TRUE(TIndiceDAO::GetValorNaData(QStringLiteral("USD"), 1, QDate(2025, 3, 5))->IsEmpty());
    EXPECT_EQ(TIndiceDAO::GetValorNaData(QStringLiteral("USD"), 0, QDate(2025, 3, 5))->RecordCount(), 1);
    EXPECT_TRUE(TIndiceDAO::GetValorNaData(QStringLiteral("IGPM"), 0, QDate(2025, 3, 5))->IsEmpty());
    EXPECT_EQ(TIndiceDAO::GetValoresNoPeriodo(QStringLiteral("USD"), 0, QDate(2025, 3, 5), QDate(2025, 3, 20))
                  ->RecordCount(),
              2);
    EXPECT_EQ(TIndiceDAO::GetValoresNoPeriodo(QStringLiteral("USD"), 2, QDate(2025, 3, 5), QDate(2025, 3, 20))
                  ->RecordCount(),
              1);

    QString sql;
    TIndiceDAO::SqlValoresIndice(sql);
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(sql));
    lista->Open();
    EXPECT_EQ(lista->RecordCount(), 11);
    EXPECT_NE(lista->FindField(QStringLiteral("Código")), nullptr);
    EXPECT_NE(lista->FindField(QStringLiteral("Descrição")), nullptr);
    EXPECT_NE(lista->FindField(QStringLiteral("PERIODO")), nullptr);
}

TEST_F(IndiceTest, ServerFormsOfTheLimitedAndGroupedStatements)
{
    EXPECT_EQ(TIndiceDAO::SqlValorIndice(KxConFireBiard),
              QStringLiteral("SELECT FIRST 1 VALOR FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                             "AND DATA <= :DATA ORDER BY DATA DESC"));
    // Oracle numbers rows before ordering them: the limit stays outside.
    EXPECT_EQ(TIndiceDAO::SqlValorIndice(KxConOracle),
              QStringLiteral("SELECT VALOR FROM (SELECT VALOR FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                             "AND DATA <= :DATA ORDER BY DATA DESC) WHERE ROWNUM <= 1"));
    EXPECT_EQ(TIndiceDAO::SqlUltimaData(KxConFireBiard),
              QStringLiteral("SELECT FIRST 1 DATA FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE ORDER BY DATA DESC"));
    EXPECT_EQ(TIndiceDAO::SqlUltimaData(KxConOracle),
              QStringLiteral("SELECT DATA FROM (SELECT DATA FROM ALLVLRINDICE WHERE FK_INDICE = :INDICE "
                             "ORDER BY DATA DESC) WHERE ROWNUM <= 1"));
    // The Oracle text survives the data set's rewriting for Oracle.
    EXPECT_NO_THROW(KxRewriteSql(TIndiceDAO::SqlUltimaData(KxConOracle), KxConOracle));

    const QString periodo = QStringLiteral("kx_extract('year', DATA) || '/' || kx_extract('month', DATA)");
    EXPECT_TRUE(TIndiceDAO::SqlValoresMensais(KxConFireBiard, true).endsWith(QStringLiteral("<= :DATAFIM GROUP BY 1")));
    EXPECT_TRUE(TIndiceDAO::SqlValoresMensais(KxConFireBiard, false).endsWith(QStringLiteral("< :DATAFIM GROUP BY 1")));
    EXPECT_TRUE(TIndiceDAO::SqlValoresMensais(KxConOracle, false).endsWith(QStringLiteral("GROUP BY ") + periodo));
    EXPECT_TRUE(TIndiceDAO::SqlValoresMensais(KxConSQLServer, true).endsWith(QStringLiteral("GROUP BY ") + periodo));
}

TEST_F(IndiceTest, IndexKeepsItsTypedCode)
{
    TIndice indice;
    indice.LoadByPk(-1);
    indice.Append();
    indice.SetFieldAsString(TIndice::pk_indice, QStringLiteral("IPCA"));
    indice.SetFieldAsString(TIndice::descricao, QStringLiteral("IPCA"));
    indice.SetFieldAsBoolean(TIndice::vlrmensal, true);
    Salva(indice);
    TIndice lido;
    ASSERT_TRUE(lido.LoadByPk(QStringLiteral("IPCA")));
    EXPECT_TRUE(lido.GetFieldAsBoolean(TIndice::vlrmensal));
    ASSERT_TRUE(lido.LoadByPk(QStringLiteral("USD")));
    EXPECT_EQ(lido.GetFieldAsString(TIndice::descricao), QStringLiteral("Dólar"));
}

TEST_F(IndiceTest, ConversionsRoundTheExactProduct)
{
    const int metodo = RoundingMethod();
    const QString mascara = ValueMask();
    SetRoundingMethod(1);
    SetValueMask(QStringLiteral("#,##0.00"));
    const struct {
        const char* Fator;
        const char* Valor;
        const char* Convertido;  // five decimals
        const char* Moeda;       // the money mask
    } casos[] = {
        {"5,1234", "10,00", "51.23400", "51.23"},
        {"5,1234", "12,345678", "63.25185", "63.25"},   // 63.2518466652 exactly
        {"1,0000", "2,675", "2.67500", "2.68"},         // the money mask rounds as a person does
        {"0,333333", "3", "1.00000", "1.00"},
        {"-5,1234", "10,00", "-51.23400", "-51.23"},
        {"1", "0,000005", "0.00001", "0.00"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(TIndice::ConverteValor(D(caso.Fator), D(caso.Valor)).ToString(), QString::fromLatin1(caso.Convertido))
            << caso.Fator << " x " << caso.Valor;
        EXPECT_EQ(TIndice::ConverteValorMoeda(D(caso.Fator), D(caso.Valor)).ToString(), QString::fromLatin1(caso.Moeda))
            << caso.Fator << " x " << caso.Valor;
    }
    SetRoundingMethod(metodo);
    SetValueMask(mascara);
}

}  // namespace
