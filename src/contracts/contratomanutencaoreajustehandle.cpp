#include "contratomanutencaoreajustehandle.h"

#include "cliforgeneric.h"
#include "contrato.h"
#include "contratoitem.h"
#include "contratomanutencaodao.h"
#include "contratomanutencaofacade.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"

namespace {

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

QDate PrimeiroDia(const QString& mesAno)
{
    const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!primeiro.isValid())
        throw EKxError(QStringLiteral("-Mês e ano inválidos: %1").arg(mesAno));
    return primeiro;
}

} // namespace

TContratoManutencaoReajusteHandle::TContratoManutencaoReajusteHandle(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

void TContratoManutencaoReajusteHandle::SetDetalhesEmail(const TParametrosReajuste& parametros, int periodoCobranca)
{
    m_parametros = parametros;
    m_periodoCobranca = periodoCobranca;
}

void TContratoManutencaoReajusteHandle::SelecionaClientes()
{
    m_selecionados.clear();
    m_clientes = Linhas(TContratoManutencaoDAO::GetSQLContratosReajuste(Empresa, m_dataReajuste, m_periodoCobranca),
                        m_connection);
}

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
    m_resultado.clear();
    const QVector<TContratoReajusteLinha> contratos =
        Linhas(TContratoManutencaoDAO::GetSQLContratosProcessar(Empresa, m_dataReajuste, m_periodoCobranca,
                                                               todosContratos, m_selecionados),
               m_connection);

    TKxWaitGuard espera(m_parametros.enviaemail
                            ? QStringLiteral("Aguarde envio de e-mail referente reajustes dos contratos...")
                            : QStringLiteral("Aguarde processando reajuste dos contratos"),
                        contratos.size());
    TKxTransacao transacao(m_connection);
    for (const TContratoReajusteLinha& linha : contratos) {
        // Each contract stands alone: what a failing one wrote goes back to
        // its savepoint, its result row stays, and the run goes on.
        kxsql::Exec(m_connection, QStringLiteral("SAVEPOINT REAJUSTE_CONTRATO"));
        int indice = -1;
        try {
            TContrato contrato;
            if (!contrato.LoadByPk(linha.pk_contrato))
                throw EKxError(QStringLiteral("-Contrato %1 não encontrado.").arg(linha.numeroContrato));
            contrato.GetItems()->First();
            if (TContratoManutencaoHandle::ReajusteDevido(&contrato, m_dataReajuste)) {
                TContratoReajustado resultado;
                TCliForGeneric* cliente = contrato.GetCliFor();
                resultado.Nome = cliente && !cliente->IsEmpty()
                                     ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                     : linha.nome;
                resultado.pk_contrato = linha.pk_contrato;
                resultado.NumeroContrato = contrato.GetFieldAsString(TContrato::numeroContrato).trimmed();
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
            kxsql::Exec(m_connection, QStringLiteral("RELEASE SAVEPOINT REAJUSTE_CONTRATO ONLY"));
        } catch (const std::exception& falha) {
            kxsql::Exec(m_connection, QStringLiteral("ROLLBACK TO SAVEPOINT REAJUSTE_CONTRATO"));
            kxsql::Exec(m_connection, QStringLiteral("RELEASE SAVEPOINT REAJUSTE_CONTRATO ONLY"));
            if (indice >= 0) {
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
    const QDate primeiro = PrimeiroDia(mesAno);
    m_reajustesMes = Linhas(
        TContratoManutencaoDAO::GetSQLContratosReajustados(empresa, primeiro, primeiro.addMonths(1).addDays(-1)),
        m_connection);
}

int TContratoManutencaoReajusteHandle::CancelaReajusteMes(int empresa, const QString& mesAno)
{
    TKxTransacao transacao(m_connection);
    const int cancelados = TContratoManutencaoHandle::CancelaReajustesMes(empresa, mesAno);
    transacao.Commit();
    return cancelados;
}
