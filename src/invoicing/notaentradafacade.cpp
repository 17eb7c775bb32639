/*
 * Runs the incoming-note work through TNotaEntradaHandle and keeps the database consistent when it
 * fails. EmTransacao is the shared path: it opens a transaction on the default connection, runs
 * the work, and commits. On any failure it reads the note again from its key and passes the error
 * on. An update conflict is retried up to TentativasConflito times, but only if the attempt asked
 * no question and opened no handle dialog. Imprimir gets the print choices before any transaction,
 * numbers and stores the note inside one, and prints after the commit. Reimprimir and the getters
 * run outside any transaction.
 */
#include "notaentradafacade.h"

#include "impressaonotafiscalhandle.h"
#include "notaentradahandle.h"
#include "parcelafinanceira.h"

#include "gravadocumento.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "pedidonotacondpagto.h"
#include "selecionaimpressaonota.h"

#include <functional>

namespace notaentradafacade {

// The note as stored, after a rollback left its edits in memory.
void Rele(TNotaEntrada* nota, const QVariant& chave)
{
    // Errors from this reread are swallowed, so the caller sees the error that caused the rollback
    // and not one raised while recovering.
    try {
        // Edits the failed work left open are dropped before the stored row is loaded over them.
        if (nota->IsEditing())
            nota->Cancel();
        nota->LoadByPk(chave);
    } catch (...) {
    }
}

// Runs the work in one transaction of the default connection and commits;
// any failure rolls it back whole and reads the note again.
void EmTransacao(TNotaEntrada* nota, const std::function<void()>& trabalho)
{
    // The key is read once, before any attempt, so every reread and every retry uses the key the
    // note had on entry.
    const QVariant chave = nota->PKValue();
    // Ends only by commit or by an exception. With TentativasConflito at 3, conflicts on attempts
    // 1 and 2 run the work again, and a conflict on attempt 3 raises the "-" message.
    for (int tentativa = 1;; ++tentativa) {
        // A fresh question counter and the dialog count are taken for each attempt. After a
        // conflict they tell whether this attempt involved the user.
        TContaPerguntas perguntas;
        const int dialogos = TNotaEntradaHandle::DialogosAbertos();
        try {
            // An exception before Commit leaves this scope with the transaction uncommitted.
            TKxTransacao transacao;
            trabalho();
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& erro) {
            Rele(nota, chave);
            // Only an update conflict may be retried. Any other database error is rethrown after
            // the reread.
            if (!erro.IsUpdateConflict())
                throw;
            // Running again would repeat the question or dialog the user already answered. An
            // attempt that showed either is reported and not repeated.
            const bool perguntou = perguntas.Perguntas() > 0 || TNotaEntradaHandle::DialogosAbertos() != dialogos;
            if (perguntou || tentativa >= TNotaEntradaFacade::TentativasConflito)
                throw EKxError(QStringLiteral("-") + QString::fromUtf8(MsgDocumentoAlteradoOutraEstacao));
        } catch (...) {
            Rele(nota, chave);
            throw;
        }
    }
}

// True only when the trimmed number parses as an integer above zero. For example, "000123" gives
// 123 and true, while an empty or non-numeric text gives false.
bool Numerada(TNotaEntrada* nota)
{
    bool ok = false;
    return nota->GetFieldAsString(TPedidoNota::numero).trimmed().toLongLong(&ok) > 0 && ok;
}

} // namespace notaentradafacade

// Each receipt and cancel wrapper returns 0 on success. A failure arrives as an exception, after
// the rollback and the reread.
int TNotaEntradaFacade::ProcessaRecebimentoFisico(TNotaEntrada* nota)
{
    notaentradafacade::EmTransacao(nota, [nota] { TNotaEntradaHandle::ProcessaRecebimentoFisico(nota); });
    return 0;
}

int TNotaEntradaFacade::ProcessaRecebimentoFiscal(TNotaEntrada* nota)
{
    notaentradafacade::EmTransacao(nota, [nota] { TNotaEntradaHandle::ProcessaRecebimentoFiscal(nota); });
    return 0;
}

int TNotaEntradaFacade::CancelaRecebimentoFisico(TNotaEntrada* nota)
{
    notaentradafacade::EmTransacao(nota, [nota] { TNotaEntradaHandle::CancelaRecebimentoFisico(nota); });
    return 0;
}

int TNotaEntradaFacade::CancelaRecebimentoFiscal(TNotaEntrada* nota)
{
    notaentradafacade::EmTransacao(nota, [nota] { TNotaEntradaHandle::CancelaRecebimentoFiscal(nota); });
    return 0;
}

int TNotaEntradaFacade::Imprimir(TNotaEntrada* nota)
{
    // The company and series decide both the number the dialog proposes and the latest issue date
    // it allows.
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
    const bool numerada = notaentradafacade::Numerada(nota);
    // The dialog comes before the transaction: a dialog left open must not
    // hold the series counter locked.
    TSelecaoImpressaoNota selecao;
    // A numbered note shows its own number. Otherwise the dialog shows the DAO's next number as a
    // proposal only; the number stored is the one NumeraEmissaoPropria takes under lock below.
    selecao.NextNumber = numerada ? nota->GetFieldAsString(TPedidoNota::numero).trimmed()
                                  : TNotaEntradaDAO::ProximaNota(empresa, serie);
    selecao.GroupName = QStringLiteral("NF ENTRADA");
    selecao.IssueDate = GetDefaultConnection()->DATE();
    selecao.LastIssueDate = TNotaEntradaDAO::DataLimite(
        empresa, serie, {TNotaEntradaHandle::StDigitada, TNotaEntradaHandle::StCanceladaSemNumero});
    selecao.Nota = nota;
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(QString::fromUtf8("-Impressão cancelada!"));

    // On a conflict retry the lambda runs again against the reread note. numerada keeps the value
    // computed before the dialog.
    notaentradafacade::EmTransacao(nota, [&] {
        // A note numbered by its fiscal receipt keeps its number.
        const QString numero = numerada ? nota->GetFieldAsString(TPedidoNota::numero).trimmed()
                                        : TNotaEntradaHandle::NumeraEmissaoPropria(nota);
        // Validation is restored on both the throwing and the normal path, so a failed write does
        // not leave it off.
        nota->DisableValidation();
        try {
            if (nota->IsEditing())
                nota->Post();
            nota->ApplyUpdates(0);
            // The payable titles get the note's number in the same transaction that assigns it.
            TNotaEntradaDAO::AtualizaNumeroTitulos(nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota), numero);
        } catch (...) {
            nota->EnableValidation();
            throw;
        }
        nota->EnableValidation();
    });
    // The print reads the note as stored, in a transaction of its own: it
    // runs after the commit, so that the page shows the number just taken.
    // A print that fails leaves the note numbered, and says so; the note
    // can be printed again.
    ImprimeAposEmissao(nota->GetFieldAsString(TPedidoNota::numero), QString::fromUtf8("não foi impressa"), [&] {
        TImpressaoNotaFiscalHandle::Imprime(nota, selecao.LayoutKey, selecao.PrinterName, selecao.PrinterKind,
                                            selecao.PrinterIndex, false);
    });
    return 0;
}

int TNotaEntradaFacade::Reimprimir(TNotaEntrada* nota, bool preview)
{
    // Prints the note's stored number and issue date without a transaction and without changing
    // the note. preview is passed straight to the print.
    TSelecaoImpressaoNota selecao;
    selecao.NextNumber = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    selecao.GroupName = QStringLiteral("NF ENTRADA");
    selecao.IssueDate = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    selecao.Nota = nota;
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(QString::fromUtf8("-Impressão cancelada!"));
    TImpressaoNotaFiscalHandle::Imprime(nota, selecao.LayoutKey, selecao.PrinterName, selecao.PrinterKind,
                                        selecao.PrinterIndex, preview);
    return 0;
}

int TNotaEntradaFacade::GeraPagamentoCustomizado(TNotaEntrada* nota)
{
    // Instalments are generated before anything is deleted, so a failure here leaves the custom
    // rows untouched.
    std::unique_ptr<TParcelaFinanceiraList> parcelas = TNotaEntradaHandle::GeraParcelas(nota);
    TPedidoNotaCondPagto* custom = nota->GetCondPagtoCustom();
    // Deletes from the first row until none remain. An inactive dataset skips the loop.
    while (custom->Active() && !custom->IsEmpty()) {
        custom->First();
        custom->Delete();
    }
    // Appends one custom row per instalment, in list order, with the due date at midnight as
    // datapagto.
    for (int k = 0; k < parcelas->Count(); ++k) {
        const TParcelaFinanceira* parcela = parcelas->GetItem(k);
        custom->Append();
        custom->SetFieldDecimal(TPedidoNotaCondPagto::percentual, parcela->Percentual);
        custom->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(parcela->Vencimento, QTime(0, 0)));
        custom->SetFieldDecimal(TPedidoNotaCondPagto::valor, parcela->Valor);
        custom->Post();
    }
    return 0;
}

// The remaining members forward to the handle or the DAO unchanged.
QString TNotaEntradaFacade::GetStatusList()
{
    return TNotaEntradaHandle::ListaStatus();
}

TSqlComando TNotaEntradaFacade::SQLPedidosDaNota(int pkNota)
{
    return TNotaEntradaDAO::SQLPedidosDaNota(pkNota);
}

TSqlComando TNotaEntradaFacade::SQLNotas()
{
    return TNotaEntradaDAO::SqlPesquisa();
}

TSqlComando TNotaEntradaFacade::SQLTitulosNota(int pkNota)
{
    return TNotaEntradaDAO::SqlTitulos(pkNota);
}

QString TNotaEntradaFacade::GetProximoNumero(int empresa, const QString& serie)
{
    return TNotaEntradaDAO::ProximaNota(empresa, serie);
}
