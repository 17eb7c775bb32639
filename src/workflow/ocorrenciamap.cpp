/*
 * Loads, edits and saves the single WFOCORRENCIAMAP row of an occurrence type and computes when
 * its check next runs. Carrega opens the row, or creates it in memory, in a data set kept for the
 * object's life. Dados copies the row into a plain struct. Salva validates the schedule and any
 * query change before writing the struct back and applying it. ProximaExecucao and its helpers are
 * static, so a schedule can be checked without a loaded map. The stored query is opened through a
 * data set subclass that reads in its own read-only transaction.
 */
#include "ocorrenciamap.h"

#include "checkacess.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"


#include <optional>

namespace ocorrenciamap {

// The date that stands for "none" in the schedule columns.
const QDate kDataZero(1899, 12, 30);

// Null values, invalid values and dates on or before kDataZero all come back as an invalid
// QDateTime, which TOcorrenciaMapDados reads as none.
QDateTime DataOuNada(const TKxField* field)
{
    if (field->IsNull())
        return {};
    const QDateTime value = field->AsDateTime();
    if (!value.isValid() || value.date() <= kDataZero)
        return {};
    return value;
}

QString Texto(const TKxField* field)
{
    // Null reads as an empty string, so the flag comparisons in Dados see a null flag as not set.
    return field->IsNull() ? QString() : field->AsString();
}

// Line breaks as a memo gives them back, for telling an edited query apart.
QString SemQuebrasWindows(QString text)
{
    // \r\n is replaced first; handling lone \r first would turn each \r\n into two breaks. For
    // example, "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int Indice(const QString& intervalo, int maximo)
{
    bool ok = false;
    // Surrounding blanks are accepted: " 3 " with maximo 6 gives 3, while "7" or "x" raise.
    // Callers add 1 to turn the index into a day.
    const int value = intervalo.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > maximo)
        throw EKxError(QStringLiteral("-Intervalo \"%1\" inválido para a frequência!").arg(intervalo.trimmed()));
    return value;
}

// The first day after `from` with that weekday (Sunday = 1), at most 10 days
// ahead, at the same time.
QDateTime ProximoDiaDaSemana(const QDateTime& from, int diaSemana)
{
    // Ten days covers a whole week, so any weekday from 1 to 7 is found. Passing the weekday of
    // `from` itself gives the same day a week later (i = 7). `from` comes back unchanged only for
    // a weekday outside 1 to 7.
    for (int i = 1; i <= 10; ++i) {
        const QDate day = from.date().addDays(i);
        if (TOcorrenciaMap::DiaDaSemana(day) == diaSemana)
            return QDateTime(day, from.time());
    }
    return from;
}

// A query opened in a read-only transaction of its own: the server refuses
// any write the statement tries, whatever transaction the connection holds.
class TConsultaSomenteLeitura final : public TKxDataSet {
public:
    TConsultaSomenteLeitura(TKxConnection* connection, const QString& sql, QObject* owner)
        : TKxDataSet(owner), m_sql(sql)
    {
        SetConnection(connection);
    }

protected:
    void InternalOpen() override
    {
        // A null connection falls back to the default one.
        TKxConnection* connection = Connection() ? Connection() : GetDefaultConnection();
        TFbDatabase& database = connection->Database();
        TFbTransaction transaction(database);
        transaction.Start(true);
        TFbStatement statement(database, transaction);
        statement.Prepare(m_sql);
        statement.Execute();
        // The rows are loaded before Commit, while the transaction that read them is still open.
        LoadResult(statement);
        transaction.Commit();
    }

private:
    QString m_sql;
};

} // namespace ocorrenciamap

TOcorrenciaMap::TOcorrenciaMap(TKxConnection* connection, TCheckAcess* acesso)
    : m_connection(connection)
    , m_acesso(acesso)
{
}

TOcorrenciaMap::~TOcorrenciaMap() = default;

TKxConnection* TOcorrenciaMap::Connection() const
{
    // A null connection given at construction is resolved on each call, so the default in force at
    // that moment is used.
    return m_connection ? m_connection : GetDefaultConnection();
}

TCheckAcess* TOcorrenciaMap::Acesso() const
{
    return m_acesso ? m_acesso : CheckAcess();
}

void TOcorrenciaMap::Carrega(qint64 idOcorrenciaTipo)
{
    // The data set is built once and reused; later calls only close it and rebind the parameter.
    if (!m_dataSet) {
        m_dataSet = std::make_unique<TKxDataSet>();
        m_dataSet->Name = QStringLiteral("qOcorrenciaMap");
        m_dataSet->SetConnection(Connection());
        m_dataSet->SetCommandText(
            QStringLiteral("SELECT * FROM WFOCORRENCIAMAP WHERE FK_OCORRENCIATIPO = :FK_OCORRENCIATIPO"));
    }
    // Closing first makes the new parameter value take effect on the next Open.
    m_dataSet->Close();
    m_dataSet->SetParamByName(QStringLiteral("FK_OCORRENCIATIPO"), idOcorrenciaTipo);
    m_dataSet->Open();
    m_idTipo = idOcorrenciaTipo;
    // The appended row is posted to the data set only; it reaches the table when Salva applies
    // changes. STATUS "0" makes Dados read it as inactive.
    if (m_dataSet->IsEmpty()) {
        m_dataSet->Append();
        m_dataSet->FieldByName(QStringLiteral("FK_OCORRENCIATIPO"))->SetValue(idOcorrenciaTipo);
        m_dataSet->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("0"));
        m_dataSet->Post();
    }
}

bool TOcorrenciaMap::Ativo() const
{
    // True once Carrega has opened the data set. This reports that the row is loaded, not the
    // map's STATUS flag, which Dados exposes as Ativo.
    return m_dataSet && m_dataSet->Active();
}

TOcorrenciaMapDados TOcorrenciaMap::Dados() const
{
    TOcorrenciaMapDados dados;
    // Before Carrega every member keeps its default: inactive, no recipient, invalid dates.
    if (!Ativo())
        return dados;
    auto field = [this](const char* name) { return m_dataSet->FieldByName(QString::fromLatin1(name)); };
    dados.Destinatario = field("DESTINATARIO")->AsInteger();
    if (!field("ID_DESTINATARIO")->IsNull())
        dados.IdDestinatario = field("ID_DESTINATARIO")->AsLargeInt();
    dados.Obs = ocorrenciamap::Texto(field("OBS"));
    // Flags are stored as the text "1"; anything else, null included, reads as false.
    dados.Ativo = ocorrenciamap::Texto(field("STATUS")) == QLatin1String("1");
    dados.Publica = ocorrenciamap::Texto(field("PUBLICA")) == QLatin1String("1");
    dados.EnviarPorEmail = ocorrenciamap::Texto(field("ENVIARPOREMAIL")) == QLatin1String("1");
    dados.Recorrencia = ocorrenciamap::Texto(field("RECORRENCIA")).trimmed();
    dados.Intervalo = ocorrenciamap::Texto(field("INTERVALO"));
    dados.HoraExata = ocorrenciamap::Texto(field("HORAEXATA"));
    dados.DiasAviso = field("QUANTIDADEDIASPARAENVIARAVISO")->AsInteger();
    dados.Consulta = ocorrenciamap::Texto(field("CONSULTA"));
    dados.ProximaExecucao = ocorrenciamap::DataOuNada(field("PROXIMAEXECUCAO"));
    dados.UltimaExecucao = ocorrenciamap::DataOuNada(field("ULTIMAEXECUCAO"));
    return dados;
}

TListaNomeChave TOcorrenciaMap::ListaTipos(TKxConnection* connection)
{
    std::unique_ptr<TKxDataSet> query = std::make_unique<TKxDataSet>();
    query->SetConnection(connection ? connection : GetDefaultConnection());
    query->SetCommandText(
        QStringLiteral("SELECT DESCRICAO, PK_OCORRENCIATIPO FROM WFOCORRENCIATIPO ORDER BY DESCRICAO"));
    query->Open();
    TListaNomeChave lista;
    for (query->First(); !query->Eof(); query->Next())
        lista.append({query->Fields(0)->AsString().trimmed(), query->Fields(1)->AsLargeInt()});
    return lista;
}

bool TOcorrenciaMap::PodeAlterarConsulta() const
{
    TCheckAcess* acesso = Acesso();
    // A null checker denies. Otherwise the user must be active, have full access and not be
    // read-only.
    return acesso && acesso->Ativo() && acesso->AcessoTotal() && !acesso->SomenteLeitura();
}

void TOcorrenciaMap::Salva(const TOcorrenciaMapDados& dados, const QDateTime& agora)
{
    if (!Ativo())
        return;
    // Everything that may refuse runs before the row is touched.
    const QDateTime proxima = ProximaExecucao(dados.Recorrencia, dados.Intervalo, dados.HoraExata, agora);
    const QString horaExata = HoraExataGravada(dados.HoraExata);
    const QString consultaAtual = ocorrenciamap::Texto(m_dataSet->FieldByName(QStringLiteral("CONSULTA")));
    // Line breaks are normalized on both sides, so a query that differs only in \r\n versus \n
    // does not count as changed and skips the administrator check.
    const bool consultaAlterada =
        ocorrenciamap::SemQuebrasWindows(consultaAtual) != ocorrenciamap::SemQuebrasWindows(dados.Consulta);
    if (consultaAlterada && !PodeAlterarConsulta())
        throw EKxError(QStringLiteral("-Somente o administrador do sistema pode alterar a Consulta SQL!"));

    m_dataSet->Edit();
    auto field = [this](const char* name) { return m_dataSet->FieldByName(QString::fromLatin1(name)); };
    auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    field("OBS")->SetAsString(dados.Obs);
    field("PUBLICA")->SetAsString(flag(dados.Publica));
    field("STATUS")->SetAsString(flag(dados.Ativo));
    field("DESTINATARIO")->SetAsInteger(dados.Destinatario);
    // A null IdDestinatario clears the column.
    field("ID_DESTINATARIO")->SetValue(dados.IdDestinatario);
    field("QUANTIDADEDIASPARAENVIARAVISO")->SetAsInteger(dados.DiasAviso);
    // CONSULTA is written only when it changed, so a user who may not change the query can still
    // save the other fields.
    if (consultaAlterada)
        field("CONSULTA")->SetAsString(dados.Consulta);
    field("ENVIARPOREMAIL")->SetAsString(flag(dados.EnviarPorEmail));
    field("RECORRENCIA")->SetAsString(dados.Recorrencia.trimmed());
    field("INTERVALO")->SetAsString(dados.Intervalo.trimmed());
    // An empty result from HoraExataGravada, such as for "  :  ", stores null rather than blanks.
    if (horaExata.isEmpty())
        field("HORAEXATA")->Clear();
    else
        field("HORAEXATA")->SetAsString(horaExata);
    field("PROXIMAEXECUCAO")->SetAsDateTime(proxima);
    m_dataSet->Post();

    TKxConnection* connection = Connection();
    std::optional<TKxTransacao> transacao;
    // A transaction is opened and committed here only when the connection has none. Otherwise the
    // caller's commit or rollback decides whether the map is kept.
    if (!connection->InTransaction())
        transacao.emplace(connection);
    m_dataSet->ApplyChanges();
    if (transacao)
        transacao->Commit();
}

std::unique_ptr<TKxDataSet> TOcorrenciaMap::AbreConsulta(QObject* owner) const
{
    if (!Ativo())
        throw EKxError(QStringLiteral("-Mapeamento de ocorrência não carregado!"));
    // The query is taken from the loaded row's current CONSULTA value.
    const QString sql = ocorrenciamap::Texto(m_dataSet->FieldByName(QStringLiteral("CONSULTA")));
    if (sql.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Consulta SQL não informada!"));
    return AbreConsultaSomenteLeitura(sql, Connection(), owner);
}

std::unique_ptr<TKxDataSet> TOcorrenciaMap::AbreConsultaSomenteLeitura(const QString& sql, TKxConnection* connection,
                                                                        QObject* owner)
{
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    auto query = std::make_unique<ocorrenciamap::TConsultaSomenteLeitura>(conexao, sql, owner);
    query->Open();
    return query;
}

int TOcorrenciaMap::DiaDaSemana(const QDate& date)
{
    // Sunday: 7 % 7 + 1 = 1; Monday: 1 % 7 + 1 = 2; Saturday: 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;  // Qt: Monday = 1 ... Sunday = 7
}

QString TOcorrenciaMap::HoraExataGravada(const QString& horaExata)
{
    QString text = horaExata;
    // Colons and blanks are dropped only for this test, so a masked empty entry "  :  " returns
    // empty.
    if (text.remove(QLatin1Char(':')).trimmed().isEmpty())
        return {};
    // The typed text is cut or padded to five characters and its blanks become zeros: " 8: 5"
    // gives "08:05".
    QString hora = horaExata.leftJustified(5, QLatin1Char(' '), true);
    return hora.replace(QLatin1Char(' '), QLatin1Char('0'));
}

int TOcorrenciaMap::DiasAvisoGravado(int dias, bool antes)
{
    // With dias 3 and antes true the result is -3; with antes false it stays 3; dias 0 stays 0
    // either way.
    return antes && dias >= 1 ? -dias : dias;
}

QDateTime TOcorrenciaMap::ProximaExecucao(const QString& recorrencia, const QString& intervalo,
                                          const QString& horaExata, const QDateTime& agora)
{
    // The kind is compared trimmed and upper-case, so " m" counts as "M". Any other kind, empty
    // included, raises.
    const QString tipo = recorrencia.trimmed().toUpper();
    QDateTime t = agora;
    if (tipo == QLatin1String("H")) {
        bool ok = false;
        const int minutos = intervalo.trimmed().toInt(&ok);
        if (!ok || minutos < 0)
            throw EKxError(QStringLiteral("-Intervalo de minutos \"%1\" inválido!").arg(intervalo.trimmed()));
        // H is agora plus the interval in minutes: "90" moves 10:00 to 11:30. The qint64
        // multiplication keeps a large minute count from overflowing as seconds.
        t = t.addSecs(qint64(minutos) * 60);
    } else if (tipo == QLatin1String("D")) {
    } else if (tipo == QLatin1String("M")) {
        // M maps the stored index 0 to 30 onto days 1 to 31. If that day has already passed this
        // month, next month is used: on the 20th, "4" gives day 5 of next month. addMonths may
        // shorten the day, but only its year and month are kept.
        const int dia = ocorrenciamap::Indice(intervalo, 30) + 1;
        if (dia < agora.date().day())
            t = t.addMonths(1);
        const QDate data(t.date().year(), t.date().month(), dia);
        // A day the month lacks raises instead of rolling over: on 10 April, "30" asks for 31
        // April.
        if (!data.isValid())
            throw EKxError(QStringLiteral("-Data inválida: o mês %1/%2 não tem o dia %3!")
                               .arg(t.date().month(), 2, 10, QLatin1Char('0'))
                               .arg(t.date().year())
                               .arg(dia));
        t = QDateTime(data, t.time());
    } else if (tipo == QLatin1String("S")) {
        // S maps the index 0 to 6 onto weekdays 1 to 7, Sunday first. If today is that weekday,
        // today is kept; otherwise the date moves to the next such day.
        const int diaSemana = ocorrenciamap::Indice(intervalo, 6) + 1;
        if (DiaDaSemana(agora.date()) != diaSemana)
            t = ocorrenciamap::ProximoDiaDaSemana(t, diaSemana);
    } else {
        throw EKxError(QStringLiteral("-Frequência não informada!"));
    }

    const QString hora = HoraExataGravada(horaExata);
    // Without an exact time, the computed moment keeps agora's time of day.
    if (hora.isEmpty())
        return t;
    const QTime horario = QTime::fromString(hora, QStringLiteral("HH:mm"));
    if (!horario.isValid())
        throw EKxError(QStringLiteral("-Hora exata \"%1\" inválida!").arg(hora));
    // If the exact time on the computed date has already passed, M moves one month, S one week
    // (the same weekday found 7 days on) and D one day; H is not moved. For example, D at 15:00
    // with exact time 08:00 gives tomorrow at 08:00.
    if (agora > QDateTime(t.date(), horario)) {
        if (tipo == QLatin1String("M"))
            t = t.addMonths(1);
        else if (tipo == QLatin1String("S"))
            t = ocorrenciamap::ProximoDiaDaSemana(t, DiaDaSemana(t.date()));
        else if (tipo == QLatin1String("D"))
            t = t.addDays(1);
    }
    return QDateTime(t.date(), horario);
}
