#pragma once

#include "classequipamento.h"
#include "classmanos.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TKxDataSet;

// A refusal of the attendance checks: the message, the page that holds the
// field ("Notificação ao Técnico", "Dados", "Interrupção" or "&Chamado") and
// the field.
struct TRecusaAtendimento {
    QString Mensagem;
    QString Pagina;
    QString Campo;
};

// What the attendance of a situation lets the user do: the text of
// "Situação O.S.", the five toolbar buttons, the page "Interrupção" and the
// groups of fields.
struct TEstadoAtendimento {
    QString Texto;
    bool Atender = false;
    bool Interromper = false;
    bool Continuar = false;
    bool Finalizar = false;
    bool Cancelar = false;
    bool PaginaInterrupcao = false;
    bool CamposInicio = false;        // start date, picker, hour, initial reading
    bool CamposNotificacao = false;   // technician, notification date and hour
    bool CamposInterrupcao = false;   // interruption date, hour and reason
    bool CamposFim = false;           // end date, picker, hour, final reading, report
};

// A maintenance service order as its screen keeps it: the order (MANOS) and
// its one attendance row (MANOSATEND), attended, interrupted, continued and
// finished, every event logged at once in MANOSATENDOCORRENCIA.
//
// Grava stores the order and its attendance in one transaction; a finished
// attendance closes the order with the end date and hour its row holds and
// makes the machine available ("D"). A failure rolls all of it back.
// Refusals raise with their message ("-" first); CampoRecusa and
// PaginaRecusa name where the refusal is.
class TManOSManutencao : public QObject {
public:
    static constexpr int SemAtendimento = 0;
    static constexpr int Pendente = 1;
    static constexpr int EmManutencao = 2;
    static constexpr int Interrompido = 3;
    static constexpr int Finalizado = 4;

    explicit TManOSManutencao(QObject* owner = nullptr);
    ~TManOSManutencao() override;

    TKxDataSet* OS() const { return m_os; }
    TKxDataSet* Atend() const { return m_atend; }
    TClassManOS* ClasseOS() const { return m_classe.get(); }
    qint64 Chave() const;
    bool EmEdicao() const;
    // The order holds a closing date.
    bool Fechada() const;
    // The attendance situation; 0 when the order has no attendance row.
    int Situacao() const;
    QString CampoRecusa() const { return m_campoRecusa; }
    QString PaginaRecusa() const { return m_paginaRecusa; }
    void LimpaRecusa()
    {
        m_campoRecusa.clear();
        m_paginaRecusa.clear();
    }

    // The interruption date ("dd/MM/yyyy") and hour ("hh:mm") of the page
    // "Interrupção": kept only in the occurrence log.
    QString InterrupcaoData;
    QString InterrupcaoHora;

    void Abre(qint64 os);
    // A new corrective external order with a pending attendance.
    void Novo();
    // Refuses a finished attendance or a closed order; prepares the
    // attendance row (created pending when the order has none).
    void Edita();
    void Cancela();
    // Checks and stores the order with its attendance. `antesConfirmar` runs
    // inside the transaction after everything is written.
    void Grava(const std::function<void()>& antesConfirmar = {});
    // Refuses to delete a closed order.
    void ValidaExclusao();
    // Deletes the open order with its attendance and its log; refuses a
    // closed order.
    void Exclui();

    // The machine chosen while editing: client and contract of the exit
    // where it is out.
    void BuscaContratoSaida();
    // The client chosen while editing: its default address (only on a new
    // order), its first contact and its latest contract.
    void ClienteAlterado();

    // The buttons of the attendance toolbar, each allowed only while the
    // order is edited and the situation enables it.
    void Atender();
    void Interromper();
    void Continuar();
    void Finalizar();
    void CancelaFechamento();

    // The attendance checks before a save (none in situation 1).
    std::optional<TRecusaAtendimento> ValidaAtendimento() const;
    std::optional<TRecusaAtendimento> ValidaInterrupcao() const;

    static TEstadoAtendimento AplicaSituacao(int codigo, bool fechada);
    TEstadoAtendimento Estado() const { return AplicaSituacao(Situacao(), Fechada()); }

    // Writes one occurrence of the attendance at once.
    static void GravaOcorrencia(qint64 os, int situacao, const QString& texto, const QString& hora,
                                const QDate& data);
    // The log of an order, newest first.
    static QString SqlOcorrencias(qint64 os);
    // The search of the screen: orders with a client, of the session company.
    static QString SqlPesquisa();

private:
    [[noreturn]] void Recusa(const QString& mensagem, const QString& pagina, const QString& campo);
    void CriaAtendimento();
    void PreparaInicio();
    void EditaAtend();
    void PostaAtend(const QString& erro);
    void ExigeBotao(bool habilitado) const;
    QString Texto(TKxDataSet* q, const char* campo) const;

    TKxDataSet* m_os;
    TKxDataSet* m_atend;
    TEntidadeCustom::Ptr<TClassManOS> m_classe;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    QString m_campoRecusa;
    QString m_paginaRecusa;
};

// Shared by the call and the maintenance screens.
namespace manutencao {
// A phone as the screens show it: "(" + the first two characters + ")" + the rest.
QString FormataFone(const QString& fone);
// The server's date and the local time "hh:mm".
QDate DataServidor();
QString HoraLocal();
} // namespace manutencao
