#pragma once

#include "kxvalues.h"

#include <QPointer>
#include <QString>
#include <QVector>

class TKxConnection;
struct TNomeChave;

// The approval limits of the logged user: a kind of limit in use is enforced,
// and the user's level of that kind gives the values he may handle alone.
// Values are money with four decimal places. Nothing is cached: every check
// reads the database afresh.
class TCheckAlcada final {
public:
    // Nil: the default connection.
    explicit TCheckAlcada(TKxConnection* connection = nullptr);
    TCheckAlcada(const TCheckAlcada&) = delete;
    TCheckAlcada& operator=(const TCheckAlcada&) = delete;

    QString ClassName() const { return QStringLiteral("TCheckAlcada"); }

    // The outcome of the last check in words.
    QString Mensagem;

    bool TipoEmUso(int tipoAlcada);
    // The logged user's range of the kind (only kinds in use); both 0 when none.
    bool GetLimites(int tipoAlcada, TKxDecimal& inicio, TKxDecimal& final);
    // The same for any user.
    bool GetLimitesCooperador(qint64 idCooperador, int tipoAlcada, TKxDecimal& inicio, TKxDecimal& final);
    // True when the kind is not in use or the value lies within the user's range.
    bool ValorNaAlcada(int tipoAlcada, const TKxDecimal& valor);
    bool ValorNaAlcadaCooperador(qint64 idCooperador, int tipoAlcada, const TKxDecimal& valor);
    // The gate with request: within the limit, or already authorised; otherwise,
    // when asking is allowed, offers a request. Always false when not passed.
    bool VerificaOuSolicita(int tipoAlcada, int tipoDoc, qint64 idDoc, const TKxDecimal& valor, const QString& numDoc,
                            const QString& atividade, const QString& infoDoc, bool pergunta);
    // The users whose level of the kind encloses [menor, maior], name and key.
    // A kind not in use answers true and leaves the list as it was.
    bool ColaboradoresNaAlcada(QVector<TNomeChave>& lista, int tipoAlcada, const TKxDecimal& menor,
                               const TKxDecimal& maior);

private:
    TKxConnection* Connection() const;
    // Nil: whatever the default connection is at each call.
    QPointer<TKxConnection> m_connection;
};

// The program-wide checker, created on first use on the default connection.
TCheckAlcada* CheckAlcada();
void FreeCheckAlcada();
