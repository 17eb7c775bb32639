#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class TKxConnection;

// Who asks for the sending lock: the logged user, the workstation and the
// program's process there.
struct TSemaforoNfeDono {
    qint64 Cooperador = 0;
    QString Estacao;
    qint64 Processo = 0;

    // The session's user, this machine and this process.
    static TSemaforoNfeDono DestaSessao();
};

// The row that lets one workstation of the whole database send NF-e at a time.
// Taking it is one insert into a table that holds one row at most, so two
// workstations asking at once cannot both get it. The holder renews a
// heartbeat; a lock whose heartbeat is older than the setting (10 minutes
// unless set), or whose holder process on this same workstation is gone, is
// abandoned and may be taken over.
class TSemaforoNfe final {
public:
    enum TResultado { Tomado, Recusado };

    // Asked before taking over another user's abandoned lock; the holder's
    // name and the time of its last heartbeat are given.
    using TPergunta = std::function<bool(const QString& nomeDono, const QDateTime& batimento)>;

    explicit TSemaforoNfe(TKxConnection* conexao = nullptr, TSemaforoNfeDono dono = TSemaforoNfeDono::DestaSessao());
    ~TSemaforoNfe();
    TSemaforoNfe(const TSemaforoNfe&) = delete;
    TSemaforoNfe& operator=(const TSemaforoNfe&) = delete;

    // Refused leaves in Mensagem() the warning for the user.
    TResultado Toma(const TPergunta& pergunta);
    // Renews the heartbeat; false when the row is no longer ours (someone took
    // over an abandoned lock or cleared it).
    bool Batimento();
    // Deletes our own row only; another's row stays.
    void Libera();

    bool Detido() const { return m_detido; }
    QString Mensagem() const { return m_mensagem; }
    // Minutes without heartbeat after which a lock is abandoned.
    int MinutosAbandono();

private:
    struct TLinha {
        bool Existe = false;
        bool Liberado = true;  // a row whose Liberado is null counts as no lock
        qint64 Cooperador = 0;
        QString Estacao;
        qint64 Processo = 0;
        QDateTime Batimento;
        bool Velho = false;    // heartbeat older than the setting
    };
    bool Insere();
    TLinha Le();
    bool Substitui(const TLinha& antiga);
    bool Abandonado(const TLinha& linha) const;
    QString NomeCooperador(qint64 cooperador);

    TKxConnection* m_conexao;
    TSemaforoNfeDono m_dono;
    bool m_detido = false;
    QString m_mensagem;
};
