#include "semaforonfe.h"

#include "erpinfo.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QVariant>

#include <cerrno>
#include <signal.h>

namespace semaforonfe {

constexpr int MinutosPadrao = 10;

// Whether a process of this machine still runs (EPERM: it runs under another account).
bool ProcessoVivo(qint64 processo)
{
    if (processo <= 0)
        return false;
    return ::kill(static_cast<pid_t>(processo), 0) == 0 || errno == EPERM;
}

} // namespace semaforonfe

TSemaforoNfeDono TSemaforoNfeDono::DestaSessao()
{
    TSemaforoNfeDono dono;
    dono.Cooperador = RunTimeSession()->GetERPInfo()->IdCooperador;
    dono.Estacao = QSysInfo::machineHostName();
    dono.Processo = QCoreApplication::applicationPid();
    return dono;
}

TSemaforoNfe::TSemaforoNfe(TKxConnection* conexao, TSemaforoNfeDono dono)
    : m_conexao(conexao ? conexao : GetDefaultConnection()), m_dono(std::move(dono))
{
}

TSemaforoNfe::~TSemaforoNfe()
{
    try {
        Libera();
    } catch (...) {
        // A lock left behind goes stale on its own.
    }
}

int TSemaforoNfe::MinutosAbandono()
{
    int minutos = 0;
    m_conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(m_conexao->Database(), t);
            consulta.Prepare(QStringLiteral("Select Max(MinutosSemaforoNFe) From ConfigGeral"));
            consulta.Execute();
            if (consulta.Fetch() && !consulta.Value(0).isNull())
                minutos = consulta.Value(0).toInt();
        },
        true);
    return minutos > 0 ? minutos : semaforonfe::MinutosPadrao;
}

bool TSemaforoNfe::Insere()
{
    try {
        m_conexao->RunInTransaction([&](TFbTransaction& t) {
            TFbStatement insere(m_conexao->Database(), t);
            insere.Prepare(QStringLiteral(
                "Insert Into SemaforoNFe (Unico, Liberado, Fk_Cooperador, Estacao, Processo, Inicio, Batimento) "
                "Values (1, '0', ?, ?, ?, Current_Timestamp, Current_Timestamp)"));
            insere.SetParam(0, m_dono.Cooperador);
            insere.SetParam(1, m_dono.Estacao);
            insere.SetParam(2, m_dono.Processo);
            insere.Execute();
        });
        return true;
    } catch (const EKxError&) {
        // The table holds one row: someone else has it (or had it, and the
        // row is read next).
        return false;
    }
}

TSemaforoNfe::TLinha TSemaforoNfe::Le()
{
    TLinha linha;
    const int minutos = MinutosAbandono();
    m_conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(m_conexao->Database(), t);
            consulta.Prepare(QStringLiteral(
                "Select Liberado, Fk_Cooperador, Estacao, Processo, Batimento, "
                "DateDiff(Second From Batimento To Current_Timestamp) From SemaforoNFe Where Unico = 1"));
            consulta.Execute();
            if (!consulta.Fetch())
                return;
            linha.Existe = true;
            linha.Liberado = consulta.Value(0).isNull();
            linha.Cooperador = consulta.Value(1).toLongLong();
            linha.Estacao = consulta.Value(2).toString();
            linha.Processo = consulta.Value(3).toLongLong();
            linha.Batimento = consulta.Value(4).toDateTime();
            linha.Velho = consulta.Value(5).isNull() || consulta.Value(5).toLongLong() >= qint64(minutos) * 60;
        },
        true);
    return linha;
}

bool TSemaforoNfe::Abandonado(const TLinha& linha) const
{
    if (linha.Velho)
        return true;
    return linha.Estacao == m_dono.Estacao && linha.Processo != m_dono.Processo
           && !semaforonfe::ProcessoVivo(linha.Processo);
}

// Takes over the row only while it is still the one that was read: of two
// workstations taking over at once, the second finds the row changed (or
// meets the first's update) and is refused.
bool TSemaforoNfe::Substitui(const TLinha& antiga)
{
    qint64 alteradas = 0;
    try {
        m_conexao->RunInTransaction([&](TFbTransaction& t) {
            TFbStatement troca(m_conexao->Database(), t);
            troca.Prepare(QString::fromLatin1(
                "Update SemaforoNFe Set Liberado = '0', Fk_Cooperador = ?, Estacao = ?, Processo = ?, "
                "Inicio = Current_Timestamp, Batimento = Current_Timestamp "
                "Where Unico = 1 And Coalesce(Fk_Cooperador, 0) = ? And Coalesce(Estacao, '') = ? "
                "And Coalesce(Processo, 0) = ? And ") +
                QString::fromLatin1(antiga.Liberado ? "Liberado Is Null" : "Liberado Is Not Null") +
                " And Coalesce(DateDiff(Second From Batimento To Current_Timestamp), -1) >= ?");
            troca.SetParam(0, m_dono.Cooperador);
            troca.SetParam(1, m_dono.Estacao);
            troca.SetParam(2, m_dono.Processo);
            troca.SetParam(3, antiga.Cooperador);
            troca.SetParam(4, antiga.Estacao);
            troca.SetParam(5, antiga.Processo);
            // A heartbeat renewed since the row was read makes the age drop
            // below what was seen, and the row is no longer taken.
            troca.SetParam(6, antiga.Liberado || !antiga.Velho ? qint64(-1) : qint64(MinutosAbandono()) * 60);
            troca.Execute();
            alteradas = troca.RowsAffected();
        });
    } catch (const EKxError&) {
        return false;
    }
    return alteradas == 1;
}

QString TSemaforoNfe::NomeCooperador(qint64 cooperador)
{
    QString nome;
    m_conexao->RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement consulta(m_conexao->Database(), t);
            consulta.Prepare(QStringLiteral("Select Nome From WfCooperador Where Pk_Cooperador = ?"));
            consulta.SetParam(0, cooperador);
            consulta.Execute();
            if (consulta.Fetch())
                nome = consulta.Value(0).toString().trimmed();
        },
        true);
    return nome.isEmpty() ? QString::number(cooperador) : nome;
}

TSemaforoNfe::TResultado TSemaforoNfe::Toma(const TPergunta& pergunta)
{
    m_mensagem.clear();
    if (m_detido)
        return Tomado;
    if (Insere()) {
        m_detido = true;
        return Tomado;
    }
    const TLinha linha = Le();
    if (!linha.Existe) {
        // Released between our insert and the read: one more try.
        if (Insere()) {
            m_detido = true;
            return Tomado;
        }
    } else if (linha.Liberado) {
        if (Substitui(linha)) {
            m_detido = true;
            return Tomado;
        }
    } else if (Abandonado(linha)) {
        const bool proprio = linha.Cooperador == m_dono.Cooperador;
        if ((proprio || (pergunta && pergunta(NomeCooperador(linha.Cooperador), linha.Batimento))) && Substitui(linha)) {
            m_detido = true;
            return Tomado;
        }
    }
    const TLinha atual = linha.Existe ? linha : Le();
    m_mensagem = QStringLiteral("ATENÇÃO, O envio de NF-e já está em uso pelo usuario ") +
                 NomeCooperador(atual.Cooperador) + QStringLiteral("\r\n") +
                 QStringLiteral("Aguarde alguns instantes ou peça que ele feche a tela, e tente novamente. ");
    return Recusado;
}

bool TSemaforoNfe::Batimento()
{
    if (!m_detido)
        return false;
    qint64 alteradas = 0;
    m_conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement atualiza(m_conexao->Database(), t);
        atualiza.Prepare(QStringLiteral("Update SemaforoNFe Set Batimento = Current_Timestamp Where Unico = 1 "
                                        "And Fk_Cooperador = ? And Estacao = ? And Processo = ?"));
        atualiza.SetParam(0, m_dono.Cooperador);
        atualiza.SetParam(1, m_dono.Estacao);
        atualiza.SetParam(2, m_dono.Processo);
        atualiza.Execute();
        alteradas = atualiza.RowsAffected();
    });
    if (alteradas != 1)
        m_detido = false;
    return m_detido;
}

void TSemaforoNfe::Libera()
{
    if (!m_detido)
        return;
    m_detido = false;
    m_conexao->RunInTransaction([&](TFbTransaction& t) {
        TFbStatement apaga(m_conexao->Database(), t);
        apaga.Prepare(QStringLiteral("Delete From SemaforoNFe Where Unico = 1 And Fk_Cooperador = ? "
                                     "And Estacao = ? And Processo = ?"));
        apaga.SetParam(0, m_dono.Cooperador);
        apaga.SetParam(1, m_dono.Estacao);
        apaga.SetParam(2, m_dono.Processo);
        apaga.Execute();
    });
}
