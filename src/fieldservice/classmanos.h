#pragma once

#include "classmanosatend.h"
#include "classmanositem.h"
#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

class TKxDataSet;
class TKxPrinterText;

// What a process gives GeraOS for a new order, in the order's own words.
struct TNovaOS {
    QString Tipo;            // TIPOOS: "P", "C" or "A"
    qint64 Empresa = 0;
    qint64 Cliente = 0;
    qint64 Contrato = 0;
    qint64 Tecnico = 0;
    QString Equipamento;
    QString LocalServico;
    QDate DataAbertura;
    QString HoraAbertura;    // "hh:mm"
    TKxDecimal QtdeControle;
    QString Grupo;           // OSINTERNAEXTERNA: "I" or "E"
    QString Contato;
    QString FoneContato;
    QString RamalContato;
    QString Defeito;
    QString Observacao;
    qint64 Questionario = 0;
};

// A service order (MANOS) on one machine: its checks, the refusal to change
// or delete a closed order, its creation by other processes, its staged
// deletion, and its print on the pre-printed form of 71 lines.
class TClassManOS : public TEntidadeCustom {
public:
    TClassManOS() = default;

    // The group as the screen shows it; "INTERNA" is an internal order.
    QString GrupoOS;
    // The order is being entered as a technical call.
    bool OrigemChamado = false;
    // The order comes from an equipment return.
    bool GeradaPelaEntrada = false;

    TClassManOSItem* Item();
    TClassManOSAtend* Atend();

    // Writes a new order at once (inside the caller's transaction, when there
    // is one) and answers its key.
    qint64 GeraOS(const TNovaOS& dados);
    // True; refuses an order of the validation data set that is closed.
    bool ValidaAlteracao();
    bool ValidaExclusao(qint64 os);
    // Stages the deletion of the order; AplicaAlteracoes writes it.
    bool ExcluiOS(qint64 os);
    // Writes the staged changes of every pending data set; failures raise together.
    void AplicaAlteracoes();
    // The open technical-call order of the machine, 0 when none.
    qint64 OSChamadoAberta(const QString& equipamento);
    // Creates the questionnaire when it is missing (written at once).
    void CadastraQuestionario(qint64 questionario, qint64 regra, const QString& descricao);

    // Fills the page of the pre-printed form and prints it on the printer
    // (or into its FileName).
    void ImprimeOS(TKxPrinterText& impressora, const QString& numeroOS, const QString& codigoCliente,
                   const QString& nomeCliente, const QString& defeito, const QString& nomeTecnico,
                   const QString& codigoEquipamento, const QString& descricaoEquipamento, qint64 contrato,
                   const QDate& dataAbertura);
    // The contract number as the form prints it: "CTS" + the number from its
    // fourth character on, trimmed, without leading zeros.
    static QString NumeroContratoImpresso(const QString& numero);

    const QVector<TKxDataSet*>& Pendentes() const { return m_pendentes; }
    TKxDataSet* Atual() const { return m_atual; }

protected:
    void DefineEntity() override;
    void Cleanup() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    TEntidadeCustom::Ptr<TClassManOSItem> m_item;
    TEntidadeCustom::Ptr<TClassManOSAtend> m_atend;
    QVector<TKxDataSet*> m_pendentes;
    TKxDataSet* m_atual = nullptr;
};
