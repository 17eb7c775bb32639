/*
 * Drives a contract index-adjustment run over one connection: it lists the contracts that can be
 * adjusted, keeps the user's choice, adjusts each contract under its own savepoint inside one
 * transaction, and lists or cancels a month's adjustments. The date, Empresa, the e-mail
 * parameters and the billing period must be set before SelecionaClientes or ProcessaReajuste,
 * because both build their queries from them. Query rows become TContratoReajusteLinha through
 * Linhas. The run's outcome lands in m_resultado, which PreencheContratosReajustados turns into a
 * sorted grid dataset and GravaConferencia into an HTML check list.
 */
#include "contratomanutencaoreajustehandle.h"

#include "cliforgeneric.h"
#include "contrato.h"
#include "contratoitem.h"
#include "contratomanutencaodao.h"
#include "contratomanutencaofacade.h"
#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QDir>

#include <algorithm>

namespace {

// Maps each row by position: column 0 is the client key, 1 the name, 2 the contract key and 3 the
// contract number, with both texts trimmed. An empty result gives an empty vector.
QVector<TContratoReajusteLinha> Linhas(const TSqlComando& comando, TKxConnection* conexao)
{
    QVector<TContratoReajusteLinha> linhas;
    for (const kxsql::TRow& l : kxsql::Select(conexao, comando.Sql, comando.Params)) {
        TContratoReajusteLinha linha;
        linha.pk_clifor = kxsql::Key(l[0]);
        linha.nome = kxsql::Text(l[1]).trimmed();
        linha.pk_contrato = kxsql::Key(l[2]);
        linha.numeroContrato = kxsql::Text(l[3]).trimmed();
        linhas << linha;
    }
    return linhas;
}

// Turns "MM/yyyy" into the first day of that month by putting "01/" in front, so " 03/2024 " gives
// 1 March 2024. Text that does not parse, such as "13/2024" or "", raises EKxError instead of
// returning an invalid date.
QDate PrimeiroDia(const QString& mesAno)
{
    const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!primeiro.isValid())
        throw EKxError(QStringLiteral("-Mês e ano inválidos: %1").arg(mesAno));
    return primeiro;
}

} // namespace

// A null connection falls back to the default one, and every query and transaction here then uses
// m_connection.
TContratoManutencaoReajusteHandle::TContratoManutencaoReajusteHandle(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

// Both values feed the queries of SelecionaClientes and ProcessaReajuste, so they must be set
// before those calls.
void TContratoManutencaoReajusteHandle::SetDetalhesEmail(const TParametrosReajuste& parametros, int periodoCobranca)
{
    m_parametros = parametros;
    m_periodoCobranca = periodoCobranca;
}

void TContratoManutencaoReajusteHandle::SelecionaClientes()
{
    // The previous choice is dropped because it referred to the old list of contracts.
    m_selecionados.clear();
    m_clientes = Linhas(TContratoManutencaoDAO::GetSQLContratosReajuste(Empresa, m_dataReajuste, m_periodoCobranca),
                        m_connection);
}

// Keys are kept as decimal text for the processing query, so 42 becomes "42". Marking a key twice
// stores it once, and unmarking removes every copy.
void TContratoManutencaoReajusteHandle::MarcaContrato(qint64 chave, bool selecionado)
{
    const QString texto = QString::number(chave);
    if (selecionado) {
        if (!m_selecionados.contains(texto))
            m_selecionados << texto;
    } else {
        m_selecionados.removeAll(texto);
    }
}

void TContratoManutencaoReajusteHandle::ProcessaReajuste(bool todosContratos)
{
    // Results of an earlier run are discarded. The rows come from the processing query, which
    // takes either all contracts or only the marked keys.
    m_resultado.clear();
    const QVector<TContratoReajusteLinha> contratos =
        Linhas(TContratoManutencaoDAO::GetSQLContratosProcessar(Empresa, m_dataReajuste, m_periodoCobranca,
                                                               todosContratos, m_selecionados),
               m_connection);

    // The wait sink counts one step per contract. KxWaitStep advances it at the end of each
    // iteration, also after a failure.
    TKxWaitGuard espera(m_parametros.enviaemail
                            ? QStringLiteral("Aguarde envio de e-mail referente reajustes dos contratos...")
                            : QStringLiteral("Aguarde processando reajuste dos contratos"),
                        contratos.size());
    // One transaction covers the whole run and is committed only after the loop ends.
    TKxTransacao transacao(m_connection);
    for (const TContratoReajusteLinha& linha : contratos) {
        // Each contract stands alone: what a failing one wrote goes back to
        // its savepoint, its result row stays, and the run goes on.
        kxsql::Exec(m_connection, QStringLiteral("SAVEPOINT REAJUSTE_CONTRATO"));
        // Stays -1 until the contract has a result row. A failure before that point, such as a
        // contract that is not found, records no error text.
        int indice = -1;
        try {
            TContrato contrato;
            if (!contrato.LoadByPk(linha.pk_contrato))
                throw EKxError(QStringLiteral("-Contrato %1 não encontrado.").arg(linha.numeroContrato));
            // Puts the item dataset on its first row before ReajusteDevido and AplicaReajuste read
            // it.
            contrato.GetItems()->First();
            // A contract whose adjustment is not due gets no result row and only has its savepoint
            // released.
            if (TContratoManutencaoHandle::ReajusteDevido(&contrato, m_dataReajuste)) {
                TContratoReajustado resultado;
                TCliForGeneric* cliente = contrato.GetCliFor();
                resultado.Nome = cliente && !cliente->IsEmpty()
                                     ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                     : linha.nome;
                resultado.pk_contrato = linha.pk_contrato;
                resultado.NumeroContrato = contrato.GetFieldAsString(TContrato::numeroContrato).trimmed();
                // The row is added with zero values at scale 4 before the adjustment, so a failing
                // contract still appears in the result.
                resultado.valorAnterior = resultado.valorAtual = TKxDecimal(0, 4);
                m_resultado << resultado;
                indice = m_resultado.size() - 1;

                TResultadoReajuste valores;
                try {
                    TContratoManutencaoFacade::AplicaReajuste(&contrato, m_parametros, valores, m_dataReajuste);
                } catch (...) {
                    m_resultado[indice].valorAnterior = valores.valorAnterior;
                    m_resultado[indice].valorAtual = valores.valorAtual;
                    m_resultado[indice].percentualAplicado = valores.percentualAplicado;
                    m_resultado[indice].indice = valores.indice;
                    throw;
                }
                m_resultado[indice].valorAnterior = valores.valorAnterior;
                m_resultado[indice].valorAtual = valores.valorAtual;
                m_resultado[indice].percentualAplicado = valores.percentualAplicado;
                m_resultado[indice].indice = valores.indice;
                // An e-mail run only tells the clients: it never saves.
                if (!Simulacao && !m_parametros.enviaemail)
                    contrato.ApplyUpdates(0);
            }
            // On success the savepoint is released, so the next contract can set it again under
            // the same name.
            kxsql::Exec(m_connection, QStringLiteral("RELEASE SAVEPOINT REAJUSTE_CONTRATO ONLY"));
        } catch (const std::exception& falha) {
            // Undoes only this contract's writes, then releases the savepoint so the loop can
            // create it again. The other contracts' work stays in the transaction.
            kxsql::Exec(m_connection, QStringLiteral("ROLLBACK TO SAVEPOINT REAJUSTE_CONTRATO"));
            kxsql::Exec(m_connection, QStringLiteral("RELEASE SAVEPOINT REAJUSTE_CONTRATO ONLY"));
            if (indice >= 0) {
                // An EKxError gives its Message(). Any other std::exception gives what(), decoded
                // from the local 8-bit encoding.
                const auto* erro = dynamic_cast<const EKxError*>(&falha);
                m_resultado[indice].erro =
                    erro ? erro->Message().trimmed() : QString::fromLocal8Bit(falha.what()).trimmed();
            }
        }
        KxWaitStep();
    }
    transacao.Commit();
}

void TContratoManutencaoReajusteHandle::SelecionaReajustesMes(int empresa, const QString& mesAno)
{
    // The range is one month on minus one day, so "02/2024" spans 1 to 29 February 2024.
    const QDate primeiro = PrimeiroDia(mesAno);
    m_reajustesMes = Linhas(
        TContratoManutencaoDAO::GetSQLContratosReajustados(empresa, primeiro, primeiro.addMonths(1).addDays(-1)),
        m_connection);
}

int TContratoManutencaoReajusteHandle::CancelaReajusteMes(int empresa, const QString& mesAno)
{
    // The commit is reached only when CancelaReajustesMes returns, so the count returned is for
    // changes that were committed.
    TKxTransacao transacao(m_connection);
    const int cancelados = TContratoManutencaoHandle::CancelaReajustesMes(empresa, mesAno);
    transacao.Commit();
    return cancelados;
}

void TContratoManutencaoReajusteHandle::PreencheContratosReajustados(TKxClientDataSet* destino) const
{
    // The dataset is closed and its field definitions are replaced, so a dataset filled earlier
    // can be filled again.
    destino->Close();
    destino->FieldDefs() = {
        {QStringLiteral("Nome"), ftString, 60},
        {QStringLiteral("pk_contrato"), ftInteger},
        {QStringLiteral("NumeroContrato"), ftString, 10},
        {QStringLiteral("valorAnterior"), ftCurrency, 4},
        {QStringLiteral("percentualAplicado"), ftFloat},
        {QStringLiteral("valorAtual"), ftCurrency, 4},
        {QStringLiteral("indice"), ftString, 10},
    };
    destino->CreateDataSet();
    // The key stays available to the caller but is hidden in the grid. The labels and money
    // formats are what the grid displays.
    destino->FieldByName(QStringLiteral("pk_contrato"))->Visible = false;
    destino->FieldByName(QStringLiteral("NumeroContrato"))->DisplayLabel = QStringLiteral("Numero Contrato");
    destino->FieldByName(QStringLiteral("valorAnterior"))->DisplayLabel = QStringLiteral("Valor Anterior");
    destino->FieldByName(QStringLiteral("valorAnterior"))->DisplayFormat = QStringLiteral("#,##0.00");
    destino->FieldByName(QStringLiteral("percentualAplicado"))->DisplayLabel =
        QStringLiteral("Percentual/Cotação Aplicada");
    destino->FieldByName(QStringLiteral("valorAtual"))->DisplayLabel = QStringLiteral("Valor Atual");
    destino->FieldByName(QStringLiteral("valorAtual"))->DisplayFormat = QStringLiteral("#,##0.00");
    destino->FieldByName(QStringLiteral("indice"))->DisplayLabel = QStringLiteral("Indice");

    // Sorting a copy leaves m_resultado in processing order. Contracts with the same name are
    // ordered by key, so two rows named "ANA" with keys 9 and 4 appear as 4, then 9.
    QVector<TContratoReajustado> linhas = m_resultado;
    std::stable_sort(linhas.begin(), linhas.end(), [](const TContratoReajustado& a, const TContratoReajustado& b) {
        return a.Nome != b.Nome ? a.Nome < b.Nome : a.pk_contrato < b.pk_contrato;
    });
    for (const TContratoReajustado& l : linhas) {
        destino->Append();
        // Texts are cut to the field sizes defined above, 60 and 10 characters. The erro text is
        // not among the fields.
        destino->FieldByName(QStringLiteral("Nome"))->SetValue(l.Nome.left(60));
        destino->FieldByName(QStringLiteral("pk_contrato"))->SetValue(l.pk_contrato);
        destino->FieldByName(QStringLiteral("NumeroContrato"))->SetValue(l.NumeroContrato.left(10));
        destino->FieldByName(QStringLiteral("valorAnterior"))->SetValue(QVariant::fromValue(l.valorAnterior));
        destino->FieldByName(QStringLiteral("percentualAplicado"))->SetValue(l.percentualAplicado);
        destino->FieldByName(QStringLiteral("valorAtual"))->SetValue(QVariant::fromValue(l.valorAtual));
        destino->FieldByName(QStringLiteral("indice"))->SetValue(l.indice.left(10));
        destino->Post();
    }
    // Leaves the cursor on the first row for the grid.
    destino->First();
}

QString TContratoManutencaoReajusteHandle::GravaConferencia(const QString& pasta) const
{
    // A local dataset serves only to feed the HTML builder.
    TKxClientDataSet dados;
    PreencheContratosReajustados(&dados);
    THtmlHandle html;
    html.BuildReport(&dados, QStringLiteral("Conferência de reajuste dos contratos"));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("Reajuste.html"));
    html.SaveToFile(arquivo);
    return arquivo;
}
