/*
 * Carries out the invoicing steps the NF-e sending run calls through TFaturamentoNfe, on notes
 * read by key. FaturaNota bills a note in status 1 or 9 after the finance preference, commission,
 * stock and address checks, and reloads it. It then uses TotalTitulos to decide whether a note in
 * status 2 or 3 needs its receivable titles made again. ValidaNotaEntrada only reads and reports,
 * while CancelaNotaDenegada and GeraComissoesNota write inside their own transactions. The helpers
 * in the inner namespace read one value from a query or a note, or raise the refusals that stop
 * billing.
 */
#include "faturamentonfeimpl.h"

#include "notaentradahandle.h"
#include "notasaidafacade.h"
#include "notasaidahandle.h"

#include "notaentrada.h"
#include "notasaida.h"

#include "comissoeshandle.h"
#include "config.h"
#include "empresa.h"
#include "empresahandle.h"
#include "fincrec.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

namespace faturamentonfeimpl {

// Reads the query's first value as text and parses it. A missing or null value leaves the
// default-constructed decimal.
TKxDecimal Decimal(const TSqlComando& comando)
{
    TKxDecimal valor;
    const QVariant lido = comando.PrimeiroValor();
    if (lido.isValid() && !lido.isNull())
        TKxDecimal::TryParse(lido.toString(), &valor);
    return valor;
}

int Status(TNotaSaida& nota)
{
    return nota.GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
}

// The company's finance preference must name the current account its titles
// go to; without it nothing is billed.
void ExigePreferenciaFinanceira(TNotaSaida& nota)
{
    TEmpresa* empresa = nota.GetEmpresa();
    // With no company loaded, the preference is looked up under company key 0.
    const int chaveEmpresa = empresa && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
    TEntidadeCustom::Ptr<TfinPreferencia> preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    // A result of 0 from CarregaPreferencia counts as no "CP" preference for the company, and
    // billing stops here.
    if (preferencia->CarregaPreferencia(QStringLiteral("CP"), chaveEmpresa) == 0)
        throw EKxError(QStringLiteral("-Não há preferência financeira informada no cadastro de empresa"));
    // One account is enough. The note is refused only when both accounts are zero or negative.
    if (preferencia->ContaCorrenteCPag() <= 0 && preferencia->ContaCorrenteCRec() <= 0)
        throw EKxError(QStringLiteral("-Obrigatório informar conta corrente na preferência financeira"));
}

} // namespace faturamentonfeimpl

TFaturamentoNfeImpl& TFaturamentoNfeImpl::Instancia()
{
    // A function-local static, built on first use and the same object on every later call.
    static TFaturamentoNfeImpl instancia;
    return instancia;
}

TKxDecimal TFaturamentoNfeImpl::TotalTitulos(qint64 pkNota)
{
    using namespace faturamentonfeimpl;
    // Both sums bind this one note key and filter on origin 215.
    const QVariantMap parametros{{QStringLiteral("NOTA"), pkNota}};
    // Each sum comes back as text and goes through Decimal's parse. COALESCE makes a note with no
    // titles sum to 0. The second sum adds the taxes of those same titles, so the result is
    // installments plus their taxes.
    return Decimal({QStringLiteral("SELECT CAST(COALESCE(SUM(VALORPARCELA), 0) AS VARCHAR(40)) FROM FINCREC "
                                   "WHERE FK_ORIGEMDOCID = :NOTA AND FK_ORIGEMDOC = 215"),
                    parametros})
           + Decimal({QStringLiteral("SELECT CAST(COALESCE(SUM(I.VALOR), 0) AS VARCHAR(40)) FROM FINCRECIMPOSTO I "
                                     "JOIN FINCREC C ON C.PK_CREC = I.FK_CREC "
                                     "WHERE C.FK_ORIGEMDOCID = :NOTA AND C.FK_ORIGEMDOC = 215"),
                      parametros});
}

QString TFaturamentoNfeImpl::FaturaNota(qint64 pkNota)
{
    using namespace faturamentonfeimpl;
    TNotaSaida nota;
    // A failed load and a load that finds no row both refuse, with the note's key in the message.
    if (!nota.LoadByPk(pkNota) || nota.IsEmpty())
        throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(pkNota));
    // Only notes in status 1 or 9 are billed here. Any other status goes straight to the title
    // check below.
    if (Status(nota) == 1 || Status(nota) == 9) {
        ExigePreferenciaFinanceira(nota);
        const bool porNota = GetConfigGeral()->IsSet(QStringLiteral("ComissaoPorNotaFiscal"));
        // When the commission alert is raised and the user answers anything but yes, nothing is
        // billed and an empty string is returned.
        if (TNotaSaidaHandle::AlertaComissao(&nota, porNota)
            && Pergunta(QStringLiteral("Comissão não foi lançada, confirma a liberação sem comissão ?")) != IDYES)
            return {};
        TNotaSaidaHandle::VerificaSaldoEstoque(&nota);
        TNotaSaidaHandle::ValidaEnderecosCliente(&nota);
        // Billing runs only after every check above, so a refusal from the stock or address check
        // leaves the note unbilled.
        TNotaSaidaFacade::FaturarComNumero(&nota, QString(), QString(), QString(), -2,
                                           GetDefaultConnection()->DATE(), false);
        // Reloads the note so the status and number read below are the ones billing wrote, not the
        // copy loaded before it.
        nota.LoadByPk(pkNota);
    }

    // Titles that no longer add up to the note (edited after billing) are
    // made again from the note, all or nothing. Only an issued or billed
    // note: a returned one had its titles written off on purpose.
    const int status = Status(nota);
    // Both sides are rounded to 2 places before comparing. Titles of 100.004 against a total of
    // 100.00 count as equal, and nothing is redone.
    if ((status == 2 || status == 3)
        && RoundDecimals(TotalTitulos(pkNota), 2)
               != RoundDecimals(nota.GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro), 2)) {
        TKxTransacao transacao;
        TEntidadeCustom::Ptr<TfinCRec> titulos = TEntidadeCustom::Create<TfinCRec>();
        // The old titles of this note are removed before GeraTitulos makes new ones, so the note
        // never ends with both sets.
        titulos->ExcluiTitulosOrigem(pkNota, 215);
        TNotaSaidaHandle::GeraTitulos(&nota, true);
        transacao.Commit();
    }
    // The trimmed note number is returned even when the status needed no billing and no titles
    // were redone.
    return nota.GetFieldAsString(TPedidoNota::numero).trimmed();
}

QString TFaturamentoNfeImpl::ValidaNotaEntrada(qint64 pkNota, const std::function<void(const QString&)>& log)
{
    TNotaEntrada nota;
    if (!nota.LoadByPk(pkNota) || nota.IsEmpty())
        throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(pkNota));
    // The number is read first so that each refusal message can name it.
    const QString numero = nota.GetFieldAsString(TPedidoNota::numero).trimmed();
    const int status = nota.GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
    TOperNota* operacao = nota.GetOperNota();
    // A note with no operation, or with an empty one, counts as not an import.
    const bool importacao =
        operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
    // Import notes need the fiscal receipt status, and all other notes need the plain received
    // status.
    if (importacao && status != TNotaEntradaHandle::StRecebidaFiscal) {
        if (log)
            log(QStringLiteral("Nota de entrada numero:") + numero
                + QStringLiteral(" não pode ser enviada, pois não foi efetuado o Recebimento Fiscal."));
        // On refusal the text "false" is returned in place of a number. An empty log function is
        // simply skipped.
        return QStringLiteral("false");
    }
    if (!importacao && status != TNotaEntradaHandle::StRecebida) {
        if (log)
            log(QStringLiteral("Nota de entrada numero:") + numero
                + QStringLiteral(" não pode ser enviada, pois não foi efetuado o Recebimento ."));
        return QStringLiteral("false");
    }
    return numero;
}

void TFaturamentoNfeImpl::CancelaNotaDenegada(qint64 pkNota, const QString& motivo)
{
    TNotaSaida nota;
    // Only outgoing notes are billed here; a denied incoming note keeps its receipt for the clerk.
    if (!nota.LoadByPk(pkNota) || nota.IsEmpty())
        return;
    const int status = nota.GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
    // Notes already in status 4 or 10 are left untouched, so a repeated call does nothing.
    if (status == 4 || status == 10)
        return;
    TKxTransacao transacao;
    // A blank reason becomes "USO DENEGADO". A reason that is not blank is passed on untrimmed.
    TNotaSaidaHandle::Cancelar(&nota, motivo.trimmed().isEmpty() ? QStringLiteral("USO DENEGADO") : motivo);
    // The accumulated income tax is reversed in the same transaction as the cancel.
    TNotaSaidaHandle::EstornaImpostoRendaAcum(int(pkNota));
    transacao.Commit();
}

void TFaturamentoNfeImpl::GeraComissoesNota(qint64 pkNota)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // With no active, loaded session company, nothing is generated and no error is raised.
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return;
    const int pkEmpresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
    // Read afresh: another workstation may have changed the preference.
    TPrefComercial preferencias;
    // Generation is on only for an exact "1" after trimming. A missing preference row also returns
    // here.
    if (!preferencias.LoadByPk(TEmpresaHandle::GetPreferencia(pkEmpresa)) || preferencias.IsEmpty()
        || preferencias.GetFieldAsString(TPrefComercial::GeraComissaoAuto).trimmed() != QLatin1String("1"))
        return;
    const QVariant emissao =
        TSqlComando{QStringLiteral("SELECT DATAEMISSAO FROM NOTA WHERE PK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NOTA"), pkNota}}}
            .PrimeiroValor();
    // A note without an emission date gets no commissions.
    if (!emissao.isValid() || emissao.isNull())
        return;
    const QDate data = emissao.toDate();
    TComissoesHandle comissoes;
    comissoes.SetEmpresa(pkEmpresa);
    comissoes.SetPedidoNota(pkNota);
    // The period is the single emission day, used for both ends.
    comissoes.GeraComissoes(0, 0, data, data);
    // Commissions are built in memory first. Only the save runs inside the transaction on the
    // default connection.
    TKxTransacao transacao(GetDefaultConnection());
    comissoes.Grava();
    transacao.Commit();
}
