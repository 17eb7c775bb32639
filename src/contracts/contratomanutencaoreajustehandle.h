#pragma once

#include "contratomanutencaohandle.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class TKxClientDataSet;
class TKxConnection;

// A contract the adjustment wizards list.
struct TContratoReajusteLinha {
    qint64 pk_clifor = 0;
    QString nome;
    qint64 pk_contrato = 0;
    QString numeroContrato;
};

// A row of the run's result: the sums of the old and new prices of the
// contract's adjusted items and the rate of the last one.
struct TContratoReajustado {
    QString Nome;
    qint64 pk_contrato = 0;
    QString NumeroContrato;
    TKxDecimal valorAnterior;
    TKxDecimal valorAtual;
    double percentualAplicado = 0;
    QString indice;
    // Why the contract was left as it was; empty when it went through.
    QString erro;
};

// The index adjustment run of the wizards: the contracts that can be
// adjusted, the user's choice of them, the run itself (each contract under
// a savepoint, so a failing one leaves nothing half written while the others
// are saved), and the cancelling of a month's adjustments.
class TContratoManutencaoReajusteHandle final {
public:
    explicit TContratoManutencaoReajusteHandle(TKxConnection* connection = nullptr);

    int Empresa = 0;
    // The contracts are computed (and the notices sent) but not saved.
    bool Simulacao = false;

    void SetDataProcessamento(const QDate& data) { m_dataReajuste = data; }
    QDate DataReajuste() const { return m_dataReajuste; }
    // The e-mail details and the billing-period filter (0: none).
    void SetDetalhesEmail(const TParametrosReajuste& parametros, int periodoCobranca);
    const TParametrosReajuste& Parametros() const { return m_parametros; }

    // Clears the choice and lists the contracts that can be adjusted.
    void SelecionaClientes();
    const QVector<TContratoReajusteLinha>& Clientes() const { return m_clientes; }
    void MarcaContrato(qint64 chave, bool selecionado);
    const QStringList& Selecionados() const { return m_selecionados; }

    void ProcessaReajuste(bool todosContratos);
    const QVector<TContratoReajustado>& ContratosReajustados() const { return m_resultado; }
    // The result as the wizard's grid shows it: Nome, pk_contrato (hidden),
    // NumeroContrato, valorAnterior, percentualAplicado, valorAtual, indice;
    // in order of name and contract.
    void PreencheContratosReajustados(TKxClientDataSet* destino) const;
    // The check list "Conferência de reajuste dos contratos" written as
    // "Reajuste.html" in the folder (complete or not at all); answers its path.
    QString GravaConferencia(const QString& pasta) const;

    // The contracts with an active adjustment in the month ("MM/YYYY").
    void SelecionaReajustesMes(int empresa, const QString& mesAno);
    const QVector<TContratoReajusteLinha>& ReajustesMes() const { return m_reajustesMes; }
    // Cancels the month's adjustments in one transaction; raises on failure
    // with nothing changed. Answers how many were cancelled.
    int CancelaReajusteMes(int empresa, const QString& mesAno);

private:
    TKxConnection* m_connection;
    QDate m_dataReajuste;
    TParametrosReajuste m_parametros;
    int m_periodoCobranca = 0;
    QVector<TContratoReajusteLinha> m_clientes;
    QStringList m_selecionados;
    QVector<TContratoReajustado> m_resultado;
    QVector<TContratoReajusteLinha> m_reajustesMes;
};
