/*
 * Tests for occurrence types, workflow processes with their stages, and the occurrence map's
 * schedule and stored rows, run against a test database. The fixture's SetUp empties the type
 * table and seeds known rows. Every database test then goes through three helpers: MessageOf
 * catches the expected error text, Value reads back a single stored value, and Save posts, applies
 * and commits. The schedule tests are plain TESTs that only call static TOcorrenciaMap functions.
 * The map-row tests add two loaded access objects, one administrator and one plain user, and read
 * stored columns through MapValue.
 */
#include "checkacess.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "ocorrenciamap.h"
#include "ocorrenciatipo.h"
#include "testdatabase.h"
#include "wfprocesso.h"
#include "wfprocessoitem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// googletest calls a PrintTo overload for a type when it prints a failing assertion's operands;
// this one shows a QString as quoted text.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Only EKxError is caught, so any other exception still propagates and fails the test.
QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& error) {
        return error.Message();
    }
    // A fixed marker instead of an empty string, so an expected message compared against a call
    // that threw nothing fails with readable output.
    return QStringLiteral("<no exception>");
}

// The unique_ptr owns the query and frees it on return. Only the first field of the first row is
// read, for example the single row of a COUNT(*).
QVariant Value(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    // An empty result gives an invalid QVariant, which converts to 0 or an empty string.
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Post ends the pending edit before ApplyUpdates writes it, and both run inside one transaction.
void Save(TBusiness& object)
{
    TKxTransacao transaction;
    object.Post();
    object.ApplyUpdates(0);
    // Commit is reached only if Post and ApplyUpdates both return; if either throws, the exception
    // leaves Save before the commit.
    transaction.Commit();
}

// A system type (5), a user's type (950), a follow-up history and a department;
// users: 20 an administrator, 21 a plain user.
class OcorrenciaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types 5 and 950 are inserted with fixed keys, not through the generator, so the
        // generator is left as it was.
        m_db.Execute({
            // Only the two types below, whatever types the areas' scripts add.
            "DELETE FROM WFOCORRENCIATIPO",
            "INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (5, 'TITULO VENCIDO')",
            "INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (950, 'VISITA')",
            "INSERT INTO ALLFOLLOWUPHIST (PK_FOLLOWUPHIST, DESCRICAO, FINALIZA, FOLLOWUP) VALUES (7, 'LIGACAO', 0, 1)",
            "INSERT INTO DEPARTCONTATO (PK_DEPARTAMENTO, DESCRICAO) VALUES (3, 'COMPRAS')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (20, 'CHEFE', 'CHEFE', '2')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (21, 'ANA', 'ANA', '0')",
        });
    }

    // The test database; Execute runs each statement of the list in turn.
    TKxTestDatabase m_db;
};

// --- occurrence types

TEST_F(OcorrenciaTest, NewTypeGetsItsKey900AboveTheGenerator)
{
    TOcorrenciaTipo tipo;
    // Every test here loads key 0 before Append when it starts a new record.
    tipo.LoadByPk(0);
    tipo.Append();
    tipo.SetFieldAsString(TOcorrenciaTipo::Descricao, QStringLiteral("CONTRATO A VENCER"));
    Save(tipo);
    const qint64 key = tipo.GetFieldAsLargeInt(TOcorrenciaTipo::PK_OcorrenciaTipo);
    // GEN_ID with step 0 reads the generator without advancing it. If the save moved it to 51, the
    // new key must be 951.
    EXPECT_EQ(key, Value(QStringLiteral("SELECT GEN_ID(WFOCORRENCIATIPO, 0) FROM RDB$DATABASE")).toLongLong() + 900);
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRICAO FROM WFOCORRENCIATIPO WHERE PK_OCORRENCIATIPO = %1").arg(key))
                  .toString(),
              QStringLiteral("CONTRATO A VENCER"));
}

TEST_F(OcorrenciaTest, OnlyUsersTypesMayBeEdited)
{
    TOcorrenciaTipo sistema;
    // Type 5 is below the 900 offset that new types receive.
    ASSERT_TRUE(sistema.LoadByPk(5));
    EXPECT_EQ(MessageOf([&] { sistema.SetFieldAsString(TOcorrenciaTipo::Descricao, QStringLiteral("X")); }),
              QStringLiteral("-Alteração não permitida!"));
    // A refused change must not leave the record in edit mode.
    EXPECT_FALSE(sistema.IsEditing());

    TOcorrenciaTipo usuario;
    ASSERT_TRUE(usuario.LoadByPk(950));
    // No Edit call comes first; setting a field on a loaded, editable record starts the edit
    // itself.
    usuario.SetFieldAsString(TOcorrenciaTipo::Descricao, QStringLiteral("VISITA TECNICA"));
    Save(usuario);
    EXPECT_EQ(Value(QStringLiteral("SELECT DESCRICAO FROM WFOCORRENCIATIPO WHERE PK_OCORRENCIATIPO = 950")).toString(),
              QStringLiteral("VISITA TECNICA"));
}

// --- workflow processes

void AddStage(TWfProcesso& processo, qint64 tipo, int ordem, const QVariant& hist = {}, const QVariant& depart = {})
{
    // Stages live in the process's detail dataset; Post here only ends the stage record, and
    // nothing reaches the database until the process is saved.
    TWfProcessoItem* itens = processo.GetItens();
    itens->Append();
    itens->SetFieldAsInteger(TWfProcessoItem::Fk_OcorrenciaTipo, tipo);
    itens->SetFieldAsInteger(TWfProcessoItem::Ordem, ordem);
    // An invalid QVariant, the default, leaves the follow-up history null; the same holds for the
    // department below.
    if (hist.isValid())
        itens->SetFieldAsInteger(TWfProcessoItem::Fk_FollowUpHist, hist.toLongLong());
    if (depart.isValid())
        itens->SetFieldAsInteger(TWfProcessoItem::FK_Depart, depart.toLongLong());
    // The lead time is derived from the order, for example order 1 gives 10 and order 2 gives 20.
    itens->SetFieldAsInteger(TWfProcessoItem::LeadTime, ordem * 10);
    itens->Post();
}

TEST_F(OcorrenciaTest, ProcessSavesAndLoadsWithItsStagesInOrder)
{
    QVariant key;
    {
        // The block destroys this object before the reload, so the checks below read what the
        // database holds rather than what is in memory.
        TWfProcesso processo;
        processo.LoadByPk(0);
        processo.Append();
        processo.SetFieldAsString(TWfProcesso::Descricao, QStringLiteral("VENDA"));
        // Stages are added with order 2 first, so the reload proves they come back sorted by
        // Ordem.
        AddStage(processo, 950, 2);
        AddStage(processo, 5, 1, 7, 3);
        Save(processo);
        key = processo.PKValue();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSOITEM WHERE FK_PROCESSO = %1").arg(key.toString()))
                  .toInt(),
              2);

    TWfProcesso processo;
    ASSERT_TRUE(processo.LoadByPk(key));
    EXPECT_EQ(processo.GetFieldAsString(TWfProcesso::Descricao), QStringLiteral("VENDA"));
    TWfProcessoItem* itens = processo.GetItens();
    ASSERT_EQ(itens->RecordCount(), 2);
    itens->First();
    // The first stage after reload is the one with order 1: type 5, history 7, department 3 and
    // lead time 10.
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::Ordem), 1);
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::Fk_OcorrenciaTipo), 5);
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::Fk_FollowUpHist), 7);
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::FK_Depart), 3);
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::LeadTime), 10);
    itens->Next();
    EXPECT_EQ(itens->GetFieldAsInteger(TWfProcessoItem::Fk_OcorrenciaTipo), 950);
    // The order-2 stage was added without a history, so it stays null.
    EXPECT_TRUE(itens->IsFieldNull(TWfProcessoItem::Fk_FollowUpHist));

    // Removing one stage is a change like any other.
    itens->Delete();
    Save(processo);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSOITEM WHERE FK_PROCESSO = %1").arg(key.toString()))
                  .toInt(),
              1);
    // Removing every stage is refused; the stored process keeps its last one.
    itens->Delete();
    // The check uses contains rather than equality, so the message may carry more text around this
    // phrase.
    EXPECT_TRUE(MessageOf([&] { Save(processo); }).contains(QStringLiteral("-Itens não informados!")));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSOITEM WHERE FK_PROCESSO = %1").arg(key.toString()))
                  .toInt(),
              1);
}

TEST_F(OcorrenciaTest, DeletedProcessTakesItsStages)
{
    // The rows are written straight to the tables, so the delete acts on data the business object
    // did not create.
    m_db.Execute({
        "INSERT INTO WFPROCESSO (PK_PROCESSO, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (11, 1, 950, 1)",
        "INSERT INTO WFPROCESSOITEM (PK_PROCESSOITEM, FK_PROCESSO, FK_OCORRENCIATIPO, ORDEM) VALUES (12, 1, 5, 2)",
    });
    TWfProcesso processo;
    ASSERT_TRUE(processo.LoadByPk(1));
    processo.Delete();
    Save(processo);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSO")).toInt(), 0);
    // Deleting the master and saving also removes both stage rows.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSOITEM")).toInt(), 0);
}

TEST_F(OcorrenciaTest, ProcessWithoutStagesIsRefused)
{
    TWfProcesso processo;
    processo.LoadByPk(0);
    processo.Append();
    processo.SetFieldAsString(TWfProcesso::Descricao, QStringLiteral("SEM ETAPAS"));
    // A new process with a description but no stages is refused at save time, and nothing is
    // stored.
    EXPECT_TRUE(MessageOf([&] { Save(processo); }).contains(QStringLiteral("-Itens não informados!")));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSO")).toInt(), 0);
}

TEST_F(OcorrenciaTest, StageNeedsTypeAndOrder)
{
    // Each pass leaves out one of the two required stage fields; SCOPED_TRACE shows which field
    // number was missing.
    for (int missing : {int(TWfProcessoItem::Fk_OcorrenciaTipo), int(TWfProcessoItem::Ordem)}) {
        SCOPED_TRACE(missing);
        TWfProcesso processo;
        processo.LoadByPk(0);
        processo.Append();
        processo.SetFieldAsString(TWfProcesso::Descricao, QStringLiteral("VENDA"));
        TWfProcessoItem* itens = processo.GetItens();
        itens->Append();
        if (missing != TWfProcessoItem::Fk_OcorrenciaTipo)
            itens->SetFieldAsInteger(TWfProcessoItem::Fk_OcorrenciaTipo, 5);
        if (missing != TWfProcessoItem::Ordem)
            itens->SetFieldAsInteger(TWfProcessoItem::Ordem, 1);
        // The stage's own Post refuses the record, before any save of the process.
        EXPECT_TRUE(MessageOf([&] { itens->Post(); }).contains(QStringLiteral("em branco ou zerado")));
    }
}

// With validation switched off the system's own changes pass unchecked.
TEST_F(OcorrenciaTest, ValidationSwitchedOffLetsTheSystemSave)
{
    TWfProcesso processo;
    processo.LoadByPk(0);
    // Validation is switched off before Append; the record is then saved with neither a
    // description nor stages.
    processo.DisableValidation();
    processo.Append();
    Save(processo);
    // One row is stored, where the same empty process is refused when validation is on.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFPROCESSO")).toInt(), 1);
}

// --- the map's schedule

struct TScheduleCase {
    // Name is only shown through SCOPED_TRACE.
    const char* Name;
    const char* Agora;  // dd/MM/yyyy HH:mm
    // The letters the cases use: H is an interval of minutes, D daily, M monthly and S weekly.
    const char* Recorrencia;
    // Monthly cases give the day minus one (9 is day 10, 30 is day 31); weekly cases give the
    // weekday with 0 for Sunday, 3 for Wednesday and 5 for Friday. Padding blanks are allowed, as
    // " 30 ".
    const char* Intervalo;
    // HH:mm, where blanks count as zeros, so " 9:3 " means 09:30. Empty or all blanks means no
    // exact time, and the time of Agora is kept.
    const char* HoraExata;
    const char* Esperado;  // dd/MM/yyyy HH:mm
};

QDateTime At(const char* text)
{
    // Text that does not match the format gives an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy HH:mm"));
}

// 15/04/2026 is a Wednesday.
const TScheduleCase kSchedule[] = {
    {"minutes", "15/04/2026 10:00", "H", " 30 ", "  :  ", "15/04/2026 10:30"},
    {"minutes, exact time kept on the day", "15/04/2026 10:00", "H", "30", "00:00", "15/04/2026 00:00"},
    {"daily now", "15/04/2026 10:00", "D", "0", "", "15/04/2026 10:00"},
    {"daily, time ahead", "15/04/2026 10:00", "D", "0", "11:00", "15/04/2026 11:00"},
    {"daily, time past", "15/04/2026 10:00", "D", "0", "08:00", "16/04/2026 08:00"},
    {"daily, blanks are zeros", "15/04/2026 10:00", "D", "0", " 9:3 ", "16/04/2026 09:30"},
    {"monthly day 10 on the 15th", "15/04/2026 10:00", "M", "9", "", "10/05/2026 10:00"},
    {"monthly day 10 on the 5th", "05/04/2026 10:00", "M", "9", "", "10/04/2026 10:00"},
    {"monthly today, time past", "15/04/2026 10:00", "M", "14", "09:00", "15/05/2026 09:00"},
    {"monthly day 31 from January", "15/01/2026 10:00", "M", "30", "", "31/01/2026 10:00"},
    {"weekly today", "15/04/2026 10:00", "S", "3", "", "15/04/2026 10:00"},
    {"weekly today, time past", "15/04/2026 10:00", "S", "3", "09:00", "22/04/2026 09:00"},
    {"weekly friday", "15/04/2026 10:00", "S", "5", "", "17/04/2026 10:00"},
    {"weekly sunday", "15/04/2026 10:00", "S", "0", "07:15", "19/04/2026 07:15"},
};

// Worked cases: daily at 08:00 when it is already 10:00 moves to the next day. Monthly day 10 on
// the 15th moves to 10/05. A weekly Wednesday at 09:00 on Wednesday at 10:00 moves a week on, to
// 22/04. With minutes and an exact time of 00:00, the exact time wins even though it is earlier
// than now.
TEST(OcorrenciaMapSchedule, NextCheck)
{
    for (const TScheduleCase& c : kSchedule) {
        SCOPED_TRACE(c.Name);
        const QDateTime t = TOcorrenciaMap::ProximaExecucao(QString::fromLatin1(c.Recorrencia),
                                                            QString::fromLatin1(c.Intervalo),
                                                            QString::fromLatin1(c.HoraExata), At(c.Agora));
        EXPECT_EQ(t.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QString::fromLatin1(c.Esperado));
    }
}

// Each invalid input makes ProximaExecucao throw EKxError with this exact message instead of
// returning a date. Day 31 does not exist in April, the interval is not a number, hour 25 is out
// of range, and the frequency is empty.
TEST(OcorrenciaMapSchedule, RefusesWhatIsNoDateOrTime)
{
    struct {
        const char* Recorrencia;
        const char* Intervalo;
        const char* HoraExata;
        const char* Mensagem;
    } const cases[] = {
        {"M", "30", "", "-Data inválida: o mês 04/2026 não tem o dia 31!"},
        {"H", "abc", "", "-Intervalo de minutos \"abc\" inválido!"},
        {"D", "0", "25:00", "-Hora exata \"25:00\" inválida!"},
        {"", "", "", "-Frequência não informada!"},
    };
    for (const auto& c : cases) {
        // The last case has an empty frequency, so its trace line is blank.
        SCOPED_TRACE(c.Recorrencia);
        EXPECT_EQ(MessageOf([&] {
                      TOcorrenciaMap::ProximaExecucao(QString::fromLatin1(c.Recorrencia),
                                                      QString::fromLatin1(c.Intervalo),
                                                      QString::fromLatin1(c.HoraExata), At("15/04/2026 10:00"));
                  }),
                  QString::fromUtf8(c.Mensagem));
    }
}

TEST(OcorrenciaMapSchedule, DaysOfNotice)
{
    // Notice days given as before are stored negative; after-notice days stay positive.
    EXPECT_EQ(TOcorrenciaMap::DiasAvisoGravado(3, true), -3);
    // Zero has no sign, so a stored 0 cannot be told apart and reloads as after.
    EXPECT_EQ(TOcorrenciaMap::DiasAvisoGravado(0, true), 0);  // reloads as "dias Depois"
    EXPECT_EQ(TOcorrenciaMap::DiasAvisoGravado(3, false), 3);
    // An all-blank time mask is stored as an empty string, meaning no exact time.
    EXPECT_EQ(TOcorrenciaMap::HoraExataGravada(QStringLiteral("  :  ")), QString());
    // Each blank becomes a zero in place, so "8 " in the hour gives 80, not 08.
    EXPECT_EQ(TOcorrenciaMap::HoraExataGravada(QStringLiteral("8 :  ")), QStringLiteral("80:00"));
    // This numbering runs Sunday 1 to Saturday 7, unlike QDate::dayOfWeek, which runs Monday 1 to
    // Sunday 7.
    EXPECT_EQ(TOcorrenciaMap::DiaDaSemana(QDate(2026, 4, 19)), 1);  // Sunday
    EXPECT_EQ(TOcorrenciaMap::DiaDaSemana(QDate(2026, 4, 18)), 7);  // Saturday
}

// --- the map's rows

class OcorrenciaMapTest : public OcorrenciaTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, so users 20 and 21 exist before their rights are loaded.
        OcorrenciaTest::SetUp();
        // Both logins are loaded with the last argument false; true gives the read-only login used
        // in the query test.
        m_admin.Carrega(20, true, false);
        m_usuario.Carrega(21, false, false);
    }

    // The column name is spliced into the SQL as is, so it must be a literal column of
    // WFOCORRENCIAMAP.
    QVariant MapValue(const char* column, int tipo = 950)
    {
        return Value(QStringLiteral("SELECT %1 FROM WFOCORRENCIAMAP WHERE FK_OCORRENCIATIPO = %2")
                         .arg(QString::fromLatin1(column))
                         .arg(tipo));
    }

    TCheckAcess m_admin;
    TCheckAcess m_usuario;
};

TEST_F(OcorrenciaMapTest, TypeWithoutMapStartsInactiveAndIsStoredOnSave)
{
    TOcorrenciaMap map(nullptr, &m_admin);
    map.Carrega(950);
    // A type with no map row yields defaults: inactive, no frequency and no next run.
    const TOcorrenciaMapDados novo = map.Dados();
    EXPECT_FALSE(novo.Ativo);
    EXPECT_TRUE(novo.Recorrencia.isEmpty());
    EXPECT_FALSE(novo.ProximaExecucao.isValid());
    // Loading the defaults writes no row; only Salva creates it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFOCORRENCIAMAP")).toInt(), 0);

    TOcorrenciaMapDados dados = novo;
    dados.Destinatario = 1;
    dados.IdDestinatario = 101;
    dados.Obs = QStringLiteral("Ligar para o cliente");
    dados.Ativo = true;
    dados.Publica = true;
    dados.EnviarPorEmail = true;
    dados.Recorrencia = QStringLiteral("S");
    dados.Intervalo = QStringLiteral("5");
    // Blanks in the time are normalised on save, giving 08:30 on reload.
    dados.HoraExata = QStringLiteral(" 8:3 ");
    dados.DiasAviso = TOcorrenciaMap::DiasAvisoGravado(2, true);
    dados.Consulta = QStringLiteral("SELECT 'X' AS MSG, 1 AS TIPODOC, 2 AS ID, '3' AS NUMDOC FROM RDB$DATABASE");
    // The time passed is taken as now when the next run is computed.
    map.Salva(dados, At("15/04/2026 10:00"));

    // The row is read back through the plain user, so loading needs no administrator rights.
    TOcorrenciaMap lido(nullptr, &m_usuario);
    lido.Carrega(950);
    const TOcorrenciaMapDados salvo = lido.Dados();
    EXPECT_EQ(salvo.Destinatario, 1);
    EXPECT_EQ(salvo.IdDestinatario.toLongLong(), 101);
    EXPECT_EQ(salvo.Obs, dados.Obs);
    EXPECT_TRUE(salvo.Ativo);
    EXPECT_TRUE(salvo.Publica);
    EXPECT_TRUE(salvo.EnviarPorEmail);
    EXPECT_EQ(salvo.Recorrencia, QStringLiteral("S"));
    EXPECT_EQ(salvo.Intervalo, QStringLiteral("5"));
    EXPECT_EQ(salvo.HoraExata, QStringLiteral("08:30"));
    EXPECT_EQ(salvo.DiasAviso, -2);
    EXPECT_EQ(salvo.Consulta, dados.Consulta);
    // No last run exists, because the map has never executed.
    EXPECT_FALSE(salvo.UltimaExecucao.isValid());
    // An active map is stored with STATUS '1'.
    EXPECT_EQ(MapValue("STATUS").toString(), QStringLiteral("1"));
}

TEST_F(OcorrenciaMapTest, ImpossibleDateStoresNothing)
{
    TOcorrenciaMap map(nullptr, &m_admin);
    map.Carrega(950);
    TOcorrenciaMapDados dados = map.Dados();
    dados.Recorrencia = QStringLiteral("M");
    dados.Intervalo = QStringLiteral("30");
    // The schedule is checked before anything is written; the failed save leaves the table empty.
    EXPECT_EQ(MessageOf([&] { map.Salva(dados, At("15/04/2026 10:00")); }),
              QStringLiteral("-Data inválida: o mês 04/2026 não tem o dia 31!"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFOCORRENCIAMAP")).toInt(), 0);
    // The next try, with a day that exists, goes through.
    dados.Intervalo = QStringLiteral("29");
    // The same map object accepts a second Salva after the refusal. Day 30 on 15/04 gives 30/04,
    // keeping the 10:00 of now.
    map.Salva(dados, At("15/04/2026 10:00"));
    EXPECT_EQ(MapValue("PROXIMAEXECUCAO").toDateTime(), At("30/04/2026 10:00"));
}

TEST_F(OcorrenciaMapTest, OnlyAnAdministratorChangesTheQuery)
{
    // The stored query holds CR LF line breaks, built with ASCII_CHAR.
    m_db.Execute({"INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, RECORRENCIA, INTERVALO, CONSULTA) "
                  "VALUES (950, '1', 'D', '0', 'SELECT 1 AS ID' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                  "'FROM RDB$DATABASE')"});
    TOcorrenciaMap map(nullptr, &m_usuario);
    map.Carrega(950);
    EXPECT_FALSE(map.PodeAlterarConsulta());
    TOcorrenciaMapDados dados = map.Dados();
    // The memo gives the text back with plain line breaks: that is no change.
    dados.Consulta.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dados.Obs = QStringLiteral("OK");
    map.Salva(dados, At("15/04/2026 10:00"));
    EXPECT_EQ(MapValue("OBS").toString(), QStringLiteral("OK"));
    // The stored query keeps its CR LF; only Obs was written.
    EXPECT_EQ(MapValue("CONSULTA").toString(), QStringLiteral("SELECT 1 AS ID\r\nFROM RDB$DATABASE"));

    dados.Consulta = QStringLiteral("SELECT SENHA AS MSG FROM WFCOOPERADOR");
    dados.Obs = QStringLiteral("OUTRA");
    // Changing the query text refuses the whole save, so the new Obs is not written either.
    EXPECT_EQ(MessageOf([&] { map.Salva(dados, At("15/04/2026 10:00")); }),
              QStringLiteral("-Somente o administrador do sistema pode alterar a Consulta SQL!"));
    EXPECT_EQ(MapValue("OBS").toString(), QStringLiteral("OK"));

    // Neither a user whose rights were never loaded, nor the administrator's read-only login.
    TCheckAcess naoCarregado;
    TCheckAcess somenteLeitura;
    somenteLeitura.Carrega(20, true, true);
    // A default-constructed TCheckAcess and the administrator's read-only login are both denied
    // query changes.
    for (TCheckAcess* acesso : {&naoCarregado, &somenteLeitura}) {
        TOcorrenciaMap outro(nullptr, acesso);
        outro.Carrega(950);
        EXPECT_FALSE(outro.PodeAlterarConsulta());
    }

    TOcorrenciaMap admin(nullptr, &m_admin);
    admin.Carrega(950);
    EXPECT_TRUE(admin.PodeAlterarConsulta());
    // The administrator saves the same data the plain user was refused, including the new query.
    admin.Salva(dados, At("15/04/2026 10:00"));
    EXPECT_EQ(MapValue("CONSULTA").toString(), dados.Consulta);
}

TEST_F(OcorrenciaMapTest, StoredQueryRunsReadOnly)
{
    // The doubled quotes store 'N' as a string literal inside the query.
    m_db.Execute({"INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, CONSULTA) VALUES (950, '1', "
                  "'SELECT DESCRICAO AS MSG, 210 AS TIPODOC, PK_OCORRENCIATIPO AS ID, ''N'' AS NUMDOC "
                  "FROM WFOCORRENCIATIPO ORDER BY PK_OCORRENCIATIPO')"});
    TOcorrenciaMap map(nullptr, &m_admin);
    map.Carrega(950);
    // AbreConsulta returns an opened dataset the caller owns.
    std::unique_ptr<TKxDataSet> query = map.AbreConsulta();
    // Both seeded types come back, ordered by key, so type 5 is first.
    ASSERT_EQ(query->RecordCount(), 2);
    query->First();
    EXPECT_EQ(query->FieldByName(QStringLiteral("MSG"))->AsString(), QStringLiteral("TITULO VENCIDO"));
    EXPECT_EQ(query->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);

    // Writes in four forms: a plain UPDATE, an UPDATE inside EXECUTE BLOCK, one in an autonomous
    // transaction, and a DELETE.
    const QString writes[] = {
        QStringLiteral("UPDATE WFOCORRENCIATIPO SET DESCRICAO = 'ALTERADO'"),
        QStringLiteral("EXECUTE BLOCK AS BEGIN UPDATE WFOCORRENCIATIPO SET DESCRICAO = 'ALTERADO'; END"),
        QStringLiteral("EXECUTE BLOCK RETURNS (MSG VARCHAR(10)) AS BEGIN "
                       "IN AUTONOMOUS TRANSACTION DO UPDATE WFOCORRENCIATIPO SET DESCRICAO = 'ALTERADO'; "
                       "MSG = 'X'; SUSPEND; END"),
        QStringLiteral("DELETE FROM WFOCORRENCIATIPO WHERE PK_OCORRENCIATIPO = 5"),
    };
    for (const QString& sql : writes) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(TOcorrenciaMap::AbreConsultaSomenteLeitura(sql), EKxError);
        // Even inside the connection's own writable transaction.
        TKxTransacao transacao;
        // The same refusal holds while a writable TKxTransacao is open.
        EXPECT_THROW(TOcorrenciaMap::AbreConsultaSomenteLeitura(sql), EKxError);
        transacao.Commit();
    }
    // No statement changed or removed a row, so both types remain unaltered.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFOCORRENCIATIPO WHERE DESCRICAO = 'ALTERADO'")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFOCORRENCIATIPO")).toInt(), 2);
}

} // namespace
