#pragma once

#include "checkacess.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

class QObject;
class TKxConnection;
class TKxDataSet;

// What the map of one occurrence type holds, as the map screen shows it.
struct TOcorrenciaMapDados {
    int Destinatario = 0;      // 0 a user, 1 a cell
    QVariant IdDestinatario;   // null: none chosen
    QString Obs;
    bool Ativo = false;
    bool Publica = false;
    bool EnviarPorEmail = false;
    QString Recorrencia;       // "H", "D", "M", "S"; empty for a new map
    QString Intervalo;         // minutes for "H", "0" for "D", day or weekday index for "M" and "S"
    QString HoraExata;         // "hh:mm"; empty when not set
    int DiasAviso = 0;         // negative: days before the occurrence's date
    QString Consulta;
    QDateTime ProximaExecucao; // invalid: none
    QDateTime UltimaExecucao;  // invalid: none
};

// The occurrence map (WFOCORRENCIAMAP) of one occurrence type: who is alerted,
// how often the watcher checks it, and the query that finds the occurrences.
// Saving schedules the next check from the workstation's clock.
//
// The stored query is SQL the watcher runs for everybody: only a system
// administrator may change it, and it runs in a read-only transaction.
class TOcorrenciaMap final {
public:
    // Nil: the default connection, and the program-wide access checker.
    explicit TOcorrenciaMap(TKxConnection* connection = nullptr, TCheckAcess* acesso = nullptr);
    ~TOcorrenciaMap();
    TOcorrenciaMap(const TOcorrenciaMap&) = delete;
    TOcorrenciaMap& operator=(const TOcorrenciaMap&) = delete;

    // Opens the map of the type; a type without one gets a new inactive row
    // (stored only by Salva).
    void Carrega(qint64 idOcorrenciaTipo);
    bool Ativo() const;
    qint64 IdOcorrenciaTipo() const { return m_idTipo; }
    TOcorrenciaMapDados Dados() const;

    // Stores the map with its next check, computed from `agora`, in the
    // connection's transaction (one of its own when none is open). Nothing is
    // stored when the schedule cannot be computed or the query may not change.
    // Does nothing before Carrega.
    void Salva(const TOcorrenciaMapDados& dados, const QDateTime& agora = QDateTime::currentDateTime());

    // Every occurrence type, by description.
    static TListaNomeChave ListaTipos(TKxConnection* connection = nullptr);

    // A system administrator outside the administrator's read-only login.
    bool PodeAlterarConsulta() const;

    // Runs the loaded map's query in a read-only transaction.
    std::unique_ptr<TKxDataSet> AbreConsulta(QObject* owner = nullptr) const;
    // Any statement in a read-only transaction of its own, even while the
    // connection has an explicit transaction open: a write fails.
    static std::unique_ptr<TKxDataSet> AbreConsultaSomenteLeitura(const QString& sql,
                                                                   TKxConnection* connection = nullptr,
                                                                   QObject* owner = nullptr);

    // The next check after `agora`. recorrencia and intervalo as stored;
    // horaExata as typed ("  :  " or empty: none). Raises for a date that does
    // not exist (day 31 in a month of 30 days) or a time or interval that is
    // not one.
    static QDateTime ProximaExecucao(const QString& recorrencia, const QString& intervalo,
                                     const QString& horaExata, const QDateTime& agora);
    // The exact time as stored: blanks become "0"; empty when none was typed.
    static QString HoraExataGravada(const QString& horaExata);
    // Days of notice as stored: "dias Antes" is negative from 1 up.
    static int DiasAvisoGravado(int dias, bool antes);
    // Sunday = 1 to Saturday = 7.
    static int DiaDaSemana(const QDate& date);

private:
    TKxConnection* Connection() const;
    TCheckAcess* Acesso() const;

    TKxConnection* m_connection;
    TCheckAcess* m_acesso;
    std::unique_ptr<TKxDataSet> m_dataSet;
    qint64 m_idTipo = 0;
};
