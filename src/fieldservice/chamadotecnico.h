#pragma once

#include "classequipamento.h"
#include "classmanos.h"

#include <QObject>
#include <QString>

#include <functional>

class TKxDataSet;

// The client's first contact as the call screens show it.
struct TContatoChamado {
    QString Telefone;   // "(11)12345678"
    QString Ramal;
    QString Fax;
    QString Nome;
};

// A technical call of the help desk on a rented machine: a service order
// (MANOS) marked as a call. Saving the call creates the order and puts the
// machine under maintenance ("M") in the same transaction; the maintenance
// screen then attends it. A closed call can be neither changed nor deleted.
// Refusals raise with their message ("-" first).
class TManChamadoTecnico : public QObject {
public:
    explicit TManChamadoTecnico(QObject* owner = nullptr);
    ~TManChamadoTecnico() override;

    TKxDataSet* OS() const { return m_os; }
    TClassManOS* ClasseOS() const { return m_classe.get(); }
    qint64 Chave() const;
    bool EmEdicao() const;
    bool Fechada() const;
    QString CampoRecusa() const { return m_campoRecusa; }

    // Makes sure questionnaire 1 exists.
    void PreparaQuestionario();
    void Abre(qint64 os);
    // A new call: external corrective order marked as a call, questionnaire 1.
    void Novo();
    void Edita();
    void Cancela();
    // Checks and stores the call. For a new call of a machine that already
    // has an open call, `continuar` is asked the question; false stops the
    // save and nothing is stored (then Grava answers false).
    bool Grava(const std::function<bool(const QString&)>& continuar = {});
    // Refuses to delete a closed call.
    void ValidaExclusao();
    void Exclui();

    // The machine chosen: while editing, the contract where it is out and
    // that exit's delivery place.
    void ContratoDoEquipamento();
    // The contract chosen: its client and, when it has one, its delivery
    // place (then true: the place is fixed by the contract).
    bool ContratoAlterado();
    // The client left: default address (or the address given), contact and
    // latest contract.
    void ClienteAlterado();
    void PreencheLocalServico(qint64 endereco = 0);
    // The client's first contact; while editing also the order's CONTATO.
    TContatoChamado MostraContato();
    void UltimoContrato();
    // The open call of the machine other than this one; 0 when none.
    qint64 VerificaChamadoAberto() const;

    // The search of the screen: calls of the session company.
    static QString SqlPesquisa();

private:
    [[noreturn]] void Recusa(const QString& mensagem, const QString& campo);
    QString Texto(const char* campo) const;

    TKxDataSet* m_os;
    TEntidadeCustom::Ptr<TClassManOS> m_classe;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    QString m_campoRecusa;
};
