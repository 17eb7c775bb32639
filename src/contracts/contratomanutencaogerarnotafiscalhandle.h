#pragma once

#include "contratomanutencaodao.h"
#include "contratonotasgeradas.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <memory>

class TContrato;
class TKxDataSet;
class TNotaSaida;

// The periodic billing of the service contracts of one company: every active
// item due by the processing date goes onto an outgoing note of its billing
// client, grouped by due date and the contract's settings, with its charge
// row, note link and next billing date; the client's pending extra expenses
// and the sellers' shares ride along. GeraNotas runs in the caller's
// transaction; Executa owns one (rolled back in a simulation).
class TContratoManutencaoGerarNotaFiscalHandle final {
public:
    TContratoManutencaoGerarNotaFiscalHandle();
    ~TContratoManutencaoGerarNotaFiscalHandle();

    int Empresa = 0;
    bool Simulacao = false;

    void SetDataProcessamento(const QDate& data) { m_dataProcessamento = data; }
    QDate DataProcessamento() const { return m_dataProcessamento; }

    // The billable clients and contracts for the filter, opened.
    TKxDataSet* SelecionaClientes(const TFiltroFaturamento& filtro);
    TKxDataSet* Clientes() const { return m_clientes.get(); }
    QVariant CampoCliente(const QString& nome) const;

    // Contracts chosen one by one; none chosen bills every contract met.
    void MarcaContrato(qint64 chave, bool selecionado);
    int Selecionados() const { return int(m_selecionados.size()); }

    // The billing run in the caller's transaction.
    void GeraNotas(const TFiltroFaturamento& filtro, bool todosClientes, const QString& letraInicial = {},
                   const QString& letraFinal = {});
    // The run in a transaction of its own, committed, or rolled back in a
    // simulation; a lost race with another workstation is run again whole.
    void Executa(const TFiltroFaturamento& filtro, bool todosClientes, const QString& letraInicial = {},
                 const QString& letraFinal = {});

    const TNotasGeradas& NotasGeradas() const { return m_notas; }

    // --- cash-flow forecast of a simulation
    // One receivable forecast title (kind and origin 200) per note of the
    // last run, due in the month of `mes` on the note's day (from the 29th on,
    // the month's last day), each with its apportionment and in a
    // transaction of its own, after the month's earlier forecasts of the
    // company were deleted. Answers how many were written.
    int GeraTitulosPrevisao(const QDate& mes);
    // Deletes the company's forecast titles (any client) due in the month.
    static void ExcluiPrevisoesMes(int empresa, const QDate& mes);
    // The forecast due date of a note due on `vencimento`, in the month of `mes`.
    static QDate VencimentoPrevisao(const QDate& vencimento, const QDate& mes);

    static constexpr int TipoDocPrevisao = 200;
    static constexpr int OrigemPrevisao = 200;
    static const QString DescricaoPrevisao;
    static const QString MsgAguardePrevisao;
    static const QString MsgTitulosGerados;

    // The charge row of the contract's current item: a new one (Append) with
    // the value and the next instalment, or the last one moved to the date.
    static void RegistraCobranca(TContrato* contrato, qint64 nota, const QDate& data, const TKxDecimal& valor,
                                 bool append);

    static const QString MsgAguarde;

private:
    void CondicaoPagamento(TNotaSaida* nota, TContrato* contrato, const QDate& data);
    void PreparaSelecao();

    QDate m_dataProcessamento;
    QSet<qint64> m_selecionados;
    std::unique_ptr<TKxDataSet> m_clientes;
    TNotasGeradas m_notas;
};
