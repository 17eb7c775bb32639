// Places and holidays: the country object, the geography data module, the
// base rows of a new database, and the moving of due dates off holidays.
#include "dmlocal.h"
#include "feriadohandle.h"
#include "pais.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parses a "yyyy-MM-dd" literal; a string Qt cannot read in that form gives an invalid QDate,
// which would make a case compare against an invalid date instead of failing loudly.
QDate D(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The cases compare these strings rather than the QDates, so a failure prints the weekday of both
// dates, which is what the holiday rules turn on.
QString Texto(const QDate& date)
{
    return date.toString(QStringLiteral("ddd dd/MM/yyyy"));
}

// --- the country object

TEST(PaisPositions, NamedPositionsMatchTheColumns)
{
    // Declared before the objects below so that it is destroyed after them, by C++ reverse
    // destruction order.
    TKxTestDatabase db;
    TPais pais;
    ASSERT_EQ(pais.ColumnCount(), 2);
    EXPECT_EQ(pais.getFieldName(TPais::Pk_Pais), QStringLiteral("Pk_Pais"));
    EXPECT_EQ(pais.getFieldName(TPais::NomePais), QStringLiteral("NomePais"));
    // With key -1 loaded, every position from 1 to ColumnCount must give a field without throwing;
    // the column name is printed for the one that fails, so positions are 1-based.
    pais.LoadByPk(-1);
    for (int i = 1; i <= pais.ColumnCount(); ++i)
        EXPECT_NO_THROW(pais.FieldOf(i)) << pais.getFieldName(i).toStdString();
}

// What an import does with a country it cannot find: the key comes back from
// the save, and stays clear of the official codes users type.
TEST(PaisTest, ImportedCountryTakesAKeyAboveTheOfficialCodes)
{
    TKxTestDatabase db;
    TPais pais;
    pais.LoadByPk(-1);
    pais.SetFieldAsString(TPais::NomePais, QStringLiteral("ARGENTINA"));
    {
        // Post and ApplyUpdates run inside a transaction that commits when the block ends, so the
        // key read below is the one the save assigned and the row is visible to the lookup that
        // follows.
        TKxTransacao tx(db.Connection());
        pais.Post();
        pais.ApplyUpdates(0);
        tx.Commit();
    }
    const int key = pais.GetFieldAsInteger(TPais::Pk_Pais);
    // Greater than 9998 means the key is 9999 or more.
    EXPECT_GT(key, 9998);
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("ALLPAIS"), QStringLiteral("NomePais"),
                          QStringLiteral("WHERE PK_PAIS = %1").arg(key))
                  .toString(),
              QStringLiteral("ARGENTINA"));

    // A second object loads a base row by its typed code, so the generated key above cannot have
    // taken 1058.
    TPais brasil;
    ASSERT_TRUE(brasil.LoadByPk(1058));
    EXPECT_EQ(brasil.GetFieldAsString(TPais::NomePais), QStringLiteral("BRASIL"));
}

// --- base rows

TEST(GeografiaBaseRows, BrazilAndItsTwentySevenStatesWithTheirCodes)
{
    TKxTestDatabase db;
    // uf is matched against PK_UF, codigo against CODIBGE and nome against ESTADO; only nome holds
    // accented letters, so only it is read with fromUtf8.
    struct Estado {
        const char* uf;
        const char* codigo;
        const char* nome;
    } const estados[] = {
        {"RO", "11", "Rondônia"}, {"AC", "12", "Acre"}, {"AM", "13", "Amazonas"}, {"RR", "14", "Roraima"},
        {"PA", "15", "Pará"}, {"AP", "16", "Amapá"}, {"TO", "17", "Tocantins"}, {"MA", "21", "Maranhão"},
        {"PI", "22", "Piauí"}, {"CE", "23", "Ceará"}, {"RN", "24", "Rio Grande do Norte"},
        {"PB", "25", "Paraíba"}, {"PE", "26", "Pernambuco"}, {"AL", "27", "Alagoas"}, {"SE", "28", "Sergipe"},
        {"BA", "29", "Bahia"}, {"MG", "31", "Minas Gerais"}, {"ES", "32", "Espírito Santo"},
        {"RJ", "33", "Rio de Janeiro"}, {"SP", "35", "São Paulo"}, {"PR", "41", "Paraná"},
        {"SC", "42", "Santa Catarina"}, {"RS", "43", "Rio Grande do Sul"}, {"MS", "50", "Mato Grosso do Sul"},
        {"MT", "51", "Mato Grosso"}, {"GO", "52", "Goiás"}, {"DF", "53", "Distrito Federal"},
    };
    std::unique_ptr<TKxDataSet> ufs = OpenSQL(QStringLiteral("SELECT PK_UF, ESTADO, CODIBGE FROM ALLUF"));
    // The count of 27 catches extra rows that the per-state lookups below would never visit.
    EXPECT_EQ(ufs->RecordCount(), 27);
    for (const Estado& e : estados) {
        ASSERT_TRUE(ufs->Locate(QStringLiteral("PK_UF"), QString::fromLatin1(e.uf))) << e.uf;
        EXPECT_EQ(ufs->FieldByName(QStringLiteral("CODIBGE"))->AsString(), QString::fromLatin1(e.codigo)) << e.uf;
        EXPECT_EQ(ufs->FieldByName(QStringLiteral("ESTADO"))->AsString(), QString::fromUtf8(e.nome)) << e.uf;
    }
    // The first company's state keeps what it had.
    ASSERT_TRUE(ufs->Locate(QStringLiteral("PK_UF"), QStringLiteral("SP")));
    // A separate query checks the column the first query leaves out; SP must still hold 18.
    std::unique_ptr<TKxDataSet> sp = OpenSQL(QStringLiteral("SELECT AliqInternaIcms FROM ALLUF WHERE PK_UF = 'SP'"));
    EXPECT_EQ(sp->Fields(0)->AsInteger(), 18);
    EXPECT_EQ(GetSQLValue(nullptr, QStringLiteral("ALLPAIS"), QStringLiteral("NomePais"),
                          QStringLiteral("WHERE PK_PAIS = 1058"))
                  .toString(),
              QStringLiteral("BRASIL"));
}

// --- the data module

TEST(DmLocalTest, TypedCodesStayBlankAndMunicipalitiesTakeTheNextKey)
{
    TKxTestDatabase db;
    TDmLocal dm;
    // dataSet is a pointer to a TDmLocal member, so one table of cases can drive each data set of
    // dm; parametro is not always the key, as qFeriado is filtered by FK_MUNICIPIO but keyed by
    // PK_FERIADO.
    struct Caso {
        TKxDataSet* TDmLocal::*dataSet;
        const char* parametro;
        const char* chave;
        bool gerada;
        const char* tabela;
    } const casos[] = {
        {&TDmLocal::qAllUF, "PK_UF", "PK_UF", false, "ALLUF"},
        {&TDmLocal::qPais, "PK_PAIS", "PK_PAIS", false, "ALLPAIS"},
        {&TDmLocal::qRegiao, "PK_REGIAO", "PK_REGIAO", false, "FATREGIAO"},
        {&TDmLocal::qMunicipios, "PK_MUNICIPIO", "PK_MUNICIPIO", true, "ALLMUNICIPIO"},
        {&TDmLocal::qFeriado, "FK_MUNICIPIO", "PK_FERIADO", true, "ALLFERIADO"},
    };
    for (const Caso& c : casos) {
        TKxDataSet* q = dm.*c.dataSet;
        SCOPED_TRACE(q->objectName().toStdString());
        // -1 matches no row, so each data set opens empty and Insert starts from nothing.
        q->SetParamByName(QString::fromLatin1(c.parametro), -1);
        q->Open();
        EXPECT_TRUE(q->IsEmpty());
        q->Insert();
        TKxField* key = q->FieldByName(QString::fromLatin1(c.chave));
        // Typed codes such as PK_UF must stay null after Insert, while generated keys are filled
        // at once.
        EXPECT_EQ(!key->IsNull(), c.gerada);
        // A key of its own: none of the base rows'.
        if (c.gerada)
            EXPECT_FALSE(RecordExistsByValues(nullptr, QString::fromLatin1(c.tabela),
                                              {QString::fromLatin1(c.chave)}, {key->AsInteger()}));
        // Cancel before Close, so the inserted row is never posted and the next case opens the
        // table unchanged.
        q->Cancel();
        q->Close();
    }
    dm.qSelMunicipio->Open();
    // Municipality 1 must join to its state's name, São Paulo.
    ASSERT_TRUE(dm.qSelMunicipio->Locate(QStringLiteral("PK_MUNICIPIO"), 1));
    EXPECT_EQ(dm.qSelMunicipio->FieldByName(QStringLiteral("ESTADO"))->AsString(), QStringLiteral("São Paulo"));
    dm.qSelEstado->Open();
    EXPECT_EQ(dm.qSelEstado->RecordCount(), 27);
}

TEST(DmLocalTest, RepeatedFieldsAreToldByTheirDataSet)
{
    TKxTestDatabase db;
    TDmLocal dm;
    // One row read from RDB$DATABASE supplies fields named like those of the data module. The
    // fields belong to this query, not to q, so the message can only be chosen by the pair of data
    // set and field name. Names are given in lower case in some cases, so the match must ignore
    // case.
    std::unique_ptr<TKxDataSet> codigos = OpenSQL(QStringLiteral(
        "SELECT 1 AS PK_REGIAO, 1 AS PK_PAIS, CURRENT_DATE AS DATA, 'x' AS DESCRICAO FROM RDB$DATABASE"));
    struct Caso {
        TKxDataSet* TDmLocal::*dataSet;
        const char* campo;
        const char* mensagem;
    } const casos[] = {
        {&TDmLocal::qRegiao, "pk_regiao", "Região já cadastrada!"},
        {&TDmLocal::qPais, "PK_PAIS", "País já cadastro!"},
        {&TDmLocal::qFeriado, "data", "Feriado já existente!"},
        {&TDmLocal::qFeriadoFixo, "DATA", "Feriado já existente!"},
        {&TDmLocal::qRegiao, "DESCRICAO", ""},
        {&TDmLocal::qPais, "PK_REGIAO", ""},
        {&TDmLocal::qAllUF, "PK_PAIS", ""},
    };
    for (const Caso& c : casos) {
        TKxDataSet* q = dm.*c.dataSet;
        TKxField* field = codigos->FieldByName(QString::fromLatin1(c.campo));
        // An empty expected message marks pairs that have none, such as DESCRICAO in qRegiao or
        // PK_PAIS in qAllUF.
        EXPECT_EQ(TDmLocal::MensagemCampoRepetido(q, field), QString::fromUtf8(c.mensagem))
            << q->objectName().toStdString() << " " << c.campo;
        // The sink is created for each case, so it collects only what this handler shows; with an
        // empty message, nothing may be shown.
        TKxScriptedMessageSink sink;
        if (q->OnFieldsError)
            q->OnFieldsError(field);
        EXPECT_EQ(sink.Texts().join(QString()), QString::fromUtf8(c.mensagem)) << c.campo;
    }
}

// --- holidays

// Municipality 1 (São Paulo) has its own holidays; 9001 has none. Fixed
// holidays hold for both, whatever the year.
class FeriadoTest : public ::testing::Test {
protected:
    // Municipality 9001 is added with no holidays of its own. Fixed holidays are keyed by "dd/MM"
    // text with no year, so they apply in any year and in any municipality.
    void SetUp() override
    {
        db.Execute({
            QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9001, 'Campinas', 'SP')"),
            QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('07/09', 'Independência')"),
            QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('12/10', 'Aparecida')"),
            QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('02/11', 'Finados')"),
            QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('25/12', 'Natal')"),
        });
        // ++key runs before use, so the eight rows get keys 101 to 108, all belonging to
        // municipality 1.
        int key = 100;
        QStringList rows;
        for (const char* data : {"2026-01-25", "2026-04-03", "2026-06-04", "2026-06-05", "2026-06-29",
                                 "2026-10-09", "2026-11-20", "2026-11-23"})
            rows << QStringLiteral("INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) "
                                   "VALUES (%1, 1, '%2', 'Feriado')")
                        .arg(++key)
                        .arg(QString::fromLatin1(data));
        db.Execute(rows);
    }

    TKxTestDatabase db;
};

TEST_F(FeriadoTest, DueDatesMoveToTheNearestWorkingDay)
{
    // antecipa moves back instead of forward. A date that is not a holiday stays, even on a
    // weekend; a holiday moves past weekends and further holidays. For example, 2026-11-20 is a
    // Friday holiday: Saturday and Sunday are skipped, Monday 11-23 is a holiday too, so the
    // result is Tuesday 11-24.
    struct Caso {
        int municipio;
        bool antecipa;
        const char* data;
        const char* esperado;
        const char* porque;
    } const casos[] = {
        {1, false, "2026-04-03", "2026-04-06", "Friday holiday forward: Monday"},
        {1, true, "2026-04-03", "2026-04-02", "Friday holiday back: Thursday"},
        {1, true, "2026-06-29", "2026-06-26", "Monday holiday back: Friday"},
        {1, false, "2026-04-04", "2026-04-04", "an ordinary Saturday stays"},
        {1, true, "2026-04-05", "2026-04-05", "an ordinary Sunday stays"},
        {1, false, "2026-04-07", "2026-04-07", "an ordinary working day stays"},
        {1, false, "2026-01-25", "2026-01-26", "a Sunday holiday moves too"},
        {1, false, "2026-06-04", "2026-06-08", "two holidays in a row forward, then the weekend"},
        {1, true, "2026-06-05", "2026-06-03", "two holidays in a row back"},
        {1, false, "2026-11-20", "2026-11-24", "a holiday reached past the weekend"},
        {1, false, "2026-10-09", "2026-10-13", "a fixed holiday reached past the weekend"},
        {1, false, "2026-12-25", "2026-12-28", "a fixed Friday holiday forward"},
        {9001, true, "2026-12-25", "2026-12-24", "fixed holidays hold in every municipality"},
        {9001, true, "2026-11-02", "2026-10-30", "a fixed Monday holiday back: Friday"},
        {9001, false, "2027-09-07", "2027-09-08", "fixed holidays hold in every year"},
        {9001, false, "2026-04-03", "2026-04-03", "another municipality's holiday is no holiday"},
        {0, false, "2026-12-25", "2026-12-28", "no municipality: the fixed holidays still hold"},
    };
    for (const Caso& c : casos) {
        const QDate got = TFeriadoHandle::AjustaDataFeriado(c.municipio, c.antecipa, D(c.data));
        EXPECT_EQ(Texto(got), Texto(D(c.esperado))) << c.porque;
    }
}

TEST_F(FeriadoTest, InvalidDateComesBackAndRunsInsideTheCallersTransaction)
{
    // An invalid date is returned as it is, with no lookup and no exception.
    EXPECT_FALSE(TFeriadoHandle::AjustaDataFeriado(1, false, QDate()).isValid());

    // A holiday written by the caller's own transaction, not yet committed, counts.
    TKxTransacao tx(db.Connection());
    // The row is written through the caller's open transaction and is not committed. The result
    // below can only be 04-07 if the lookup reads inside that same transaction; outside it, Monday
    // 04-06 would stay.
    ExecuteSQL(QStringLiteral("INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) "
                              "VALUES (200, 9001, '2026-04-06', 'Aniversário')"));
    EXPECT_EQ(TFeriadoHandle::AjustaDataFeriado(9001, false, D("2026-04-06")), D("2026-04-07"));
    // Rollback removes row 200, so no other test sees it.
    tx.Rollback();
}

TEST_F(FeriadoTest, DataHoldingEveryDayAsHolidayIsToldNotLoopedOn)
{
    // Replacing every fixed holiday with one per day of 2024 makes each day of any year a holiday.
    // 2024 is a leap year, so its 366 rows include 29/02.
    QStringList rows{QStringLiteral("DELETE FROM ALLFERIADOFIXO")};
    for (QDate d = D("2024-01-01"); d.year() == 2024; d = d.addDays(1))
        rows << QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO) VALUES ('%1')")
                    .arg(d.toString(QStringLiteral("dd/MM")));
    db.Execute(rows);
    // No working day exists in either direction, so AjustaDataFeriado must end with an EKxError
    // instead of searching forever. The message starts with '-' and names the requested date as
    // 05/05/2026.
    try {
        TFeriadoHandle::AjustaDataFeriado(1, false, D("2026-05-05"));
        FAIL() << "no working day exists";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-'))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("05/05/2026"))) << e.Message().toStdString();
    }
}

}  // namespace
