#include "notasaidafacade.h"

#include "notasaidahandle.h"

#include "dmimpressaofiscalprint.h"
#include "impressaonotafiscalhandle.h"
#include "selecionaimpressaonota.h"

#include "empresa.h"
#include "gravadocumento.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "notasaida.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsql.h"

TSqlComando TNotaSaidaFacade::SqlPesquisa(const QVector<TNotaSaidaDAO::TFiltroNotaSaida>& filtro)
{
    return TNotaSaidaDAO::SqlNotasSaida(filtro);
}

TSqlComando TNotaSaidaFacade::SqlPedidosDaNota(int pkNota)
{
    return TNotaSaidaDAO::SqlPedidosDaNota(pkNota);
}

QString TNotaSaidaFacade::ListaStatus()
{
    return TNotaSaidaHandle::ListaStatus();
}

QString TNotaSaidaFacade::GetProximoNumeroNota(int empresa, const QString& serie)
{
    return TNotaSaidaDAO::GetProximoNumeroNota(empresa, serie);
}

TSqlComando TNotaSaidaFacade::SqlNotasEmitir(int empresa, const QString& serie, int clienteIni, int clienteFim,
                                             const QDate& dataIni, const QDate& dataFim)
{
    return TNotaSaidaDAO::SqlNotasParaImpressao(empresa, serie, clienteIni, clienteFim, dataIni, dataFim);
}

TSqlComando TNotaSaidaFacade::SqlTitulosDaNota(int pkNota)
{
    return TNotaSaidaDAO::SqlTitulosDaNota(pkNota);
}

TSqlComando TNotaSaidaFacade::SqlItensDevolvidos(int pkItem)
{
    return TNotaSaidaDAO::SqlDevolucoesDoItem(pkItem);
}

TSqlComando TNotaSaidaFacade::SqlMaiorCompra(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlMaiorCompra(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlUltimaCompra(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlUltimaCompra(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlTotalEmCarteira(int empresa, int cliente)
{
    return TNotaSaidaDAO::SqlTotalEmCarteira(empresa, cliente);
}

TSqlComando TNotaSaidaFacade::SqlNotasCanceladas(int empresa, const QDate& dataIni, const QDate& dataFim)
{
    return TNotaSaidaDAO::SqlNotasCanceladasPeriodo(empresa, dataIni, dataFim);
}

// ---------------------------------------------------------------------------
// Issue and cancelling

TNotaSaidaFacade::THooks TNotaSaidaFacade::Hooks;

namespace notasaidafacade {

const char* const GrupoLayout = "NF SAIDA (COMPLETO)";
constexpr int kTentativasConflito = 3;

int Status(TNotaSaida* nota)
{
    return nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
}

void ExigeNota(TNotaSaida* nota)
{
    if (!nota || !nota->Active() || nota->IsEmpty())
        throw EKxError(QString::fromUtf8("-Nenhuma nota informada."));
}

// Printing (1, 2, 9) is wider than billing (1, 9): a note already issued is
// only printed again, never billed a second time.
void ExigeStatusFaturamento(TNotaSaida* nota)
{
    const int status = Status(nota);
    if (status != 1 && status != 9)
        throw EKxError(QString::fromUtf8("-Status da nota não permite faturamento!"));
}

class TSemValidacao final {
public:
    explicit TSemValidacao(TNotaSaida* nota) : m_nota(nota) { m_nota->DisableValidation(); }
    ~TSemValidacao() { m_nota->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TNotaSaida* m_nota;
};

// After a rollback the object still holds what the failed attempt wrote into
// it (status, number, stamps): it goes back to the stored note, so that a
// retry or the user's next action starts from what the database holds.
void Recarrega(TNotaSaida* nota)
{
    const QVariant chave = nota->PKValue().isValid() ? nota->PKValue()
                                                     : QVariant(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    if (chave.isNull() || !chave.isValid())
        return;
    try {
        if (!kxsql::Select(GetDefaultConnection(),
                           QStringLiteral("SELECT 1 FROM NOTASAIDA WHERE PK_PEDIDONOTA = :NOTA"),
                           {{QStringLiteral("NOTA"), chave}})
                 .isEmpty())
            nota->LoadByPk(chave);
    } catch (const EKxError&) {
        // The failure being reported matters more than the reload.
    }
}

// One transaction around `passo`; every failure rolls it back whole. Another
// workstation's change met on the way is retried while `repete` (nothing was
// shown or printed inside), else reported plainly.
template <class F>
void EmTransacao(TNotaSaida* nota, bool repete, F passo)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            TKxTransacao transacao;
            passo();
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& erro) {
            Recarrega(nota);
            if (!erro.IsUpdateConflict())
                throw;
            if (!repete || tentativa >= kTentativasConflito)
                throw EKxError(QLatin1Char('-') + QString::fromUtf8(MsgDocumentoAlteradoOutraEstacao));
        } catch (...) {
            Recarrega(nota);
            throw;
        }
    }
}

// The next free number of the note's series, under the counter's row lock,
// which is the first thing the issue's transaction writes.
QString NumeroComLock(TNotaSaida* nota)
{
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
    const QString numero = TNotaSaidaDAO::ProximoNumeroLivreComLock(empresa, serie);
    if (numero.isEmpty())
        throw EKxError(QString::fromUtf8("-A série %1 não tem numeração na empresa %2.").arg(serie).arg(empresa));
    return numero;
}

// The occurrences come after the commit: their failure must not read as a
// failed issue, since the note stays issued.
void Ocorrencias(TNotaSaida* nota)
{
    try {
        TNotaSaidaHandle::GeraOcorrenciasEmissao(nota);
    } catch (const EKxAbort&) {
    } catch (const EKxError& erro) {
        Mensagem(QString::fromUtf8("A nota %1 foi emitida, mas as ocorrências da emissão não foram geradas:\r\n%2")
                     .arg(nota->GetFieldAsString(TPedidoNota::numero).trimmed(), erro.Message()));
    }
}

// The print reads the note as the database holds it, in a transaction of
// its own: it runs after the issue's commit, so that the page shows the
// number, dates and titles the issue gave. A print that fails leaves the
// note issued, and says so; the note can be printed again.
void ImprimeEmitida(TNotaSaida* nota, const QString& layout, const QString& impressora, const QString& tipoImpressora,
                    int indiceImpressora)
{
    ImprimeAposEmissao(nota->GetFieldAsString(TPedidoNota::numero), QString::fromUtf8("não foi impressa"), [&] {
        TNotaSaidaHandle::ImprimeNota(nota, layout, impressora, tipoImpressora, indiceImpressora, false, false,
                                      nullptr);
    });
}

// The RPS of a note just issued, after the issue's commit for the same
// reason: the layout's data sets, read as stored, feed the RPS report. A
// print that fails leaves the note issued, and says so.
void ImprimeRPSEmitida(TNotaSaida* nota, const QString& layout, const QString& impressora,
                       const QString& tipoImpressora, int indiceImpressora)
{
    ImprimeAposEmissao(nota->GetFieldAsString(TPedidoNota::numero), QString::fromUtf8("o RPS não foi impresso"), [&] {
        TDMImpressaoFiscalPrint modulo;
        TNotaSaidaHandle::ImprimeNota(nota, layout, impressora, tipoImpressora, indiceImpressora, true, true,
                                      &modulo);
        modulo.Imprime();
    });
}

QString Preferencia(const char* coluna)
{
    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    if (!preferencias || !preferencias->Active())
        return QString();
    const int indice = preferencias->IndexOfColumn(QString::fromLatin1(coluna));
    return indice > 0 ? preferencias->GetFieldAsString(indice).trimmed() : QString();
}

bool OperacaoServico(TNotaSaida* nota)
{
    TOperNota* operacao = nota->GetOperNota();
    return operacao && operacao->Active() && !operacao->IsEmpty()
           && operacao->GetFieldAsString(TOperNota::servico).trimmed() == QLatin1String("1");
}

} // namespace notasaidafacade

void TNotaSaidaFacade::ValidaStatusImpressao(TNotaSaida* nota)
{
    notasaidafacade::ExigeNota(nota);
    const int status = notasaidafacade::Status(nota);
    if (status != 1 && status != 2 && status != 9)
        throw EKxError(QString::fromUtf8("-Status da Nota não permite impressão!"));
}

bool TNotaSaidaFacade::Imprimir(TNotaSaida* nota)
{
    using namespace notasaidafacade;
    ValidaStatusImpressao(nota);
    ExigeStatusFaturamento(nota);
    TNotaSaidaHandle::ValidaEnderecosCliente(nota);

    // Everything the user is asked comes before the transaction: a dialog
    // left open must not hold the series counter locked.
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
    QDate dataEmissao = GetDefaultConnection()->DATE();
    TSelecaoImpressaoNota selecao;
    selecao.PrinterIndex = -2;
    const bool imprime = Pergunta(QStringLiteral("Deseja enviar a Nota para impressora ?")) == IDYES;
    if (imprime) {
        // Shown only: the number is taken under the lock when the issue runs.
        selecao.NextNumber = TNotaSaidaDAO::GetProximoNumeroNota(empresa, serie);
        selecao.GroupName = QString::fromLatin1(GrupoLayout);
        selecao.LastIssueDate = TNotaSaidaDAO::GetDataLimiteSerie(empresa, serie);
        selecao.IssueDate = dataEmissao;
        selecao.CheckDate = true;
        selecao.Nota = nota;
        if (!SelecionaImpressaoNota(selecao)) {
            KxShowMessage(QString::fromUtf8("-Impressão cancelada!"));
            return false;
        }
        if (selecao.IssueDate.isValid())
            dataEmissao = selecao.IssueDate;
    }

    TSemValidacao semValidacao(nota);
    EmTransacao(nota, true, [&] {
        const QString numero = NumeroComLock(nota);
        TNotaSaidaHandle::Faturar(nota, numero, dataEmissao);
        TNotaSaidaHandle::ConcluiImpressao(nota, selecao.LayoutKey, selecao.PrinterName, selecao.PrinterKind, -2);
        nota->Post();
        nota->ApplyUpdates(0);
    });
    if (imprime && selecao.PrinterIndex != -2)
        ImprimeEmitida(nota, selecao.LayoutKey, selecao.PrinterName, selecao.PrinterKind, selecao.PrinterIndex);
    Ocorrencias(nota);
    if (!imprime && Hooks.EnviaNFSe && OperacaoServico(nota) && Preferencia("AUTOMATIZAENVIONFSE") == QLatin1String("1"))
        Hooks.EnviaNFSe(nota);
    return true;
}

void TNotaSaidaFacade::ImprimirComData(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                       const QString& tipoImpressora, int indiceImpressora, const QDate& dataEmissao)
{
    using namespace notasaidafacade;
    ValidaStatusImpressao(nota);
    ExigeStatusFaturamento(nota);
    TNotaSaidaHandle::ValidaEnderecosCliente(nota);
    TSemValidacao semValidacao(nota);
    // The batch takes its numbers under the same lock as every other issue,
    // so two workstations printing one series never share a number.
    EmTransacao(nota, true, [&] {
        const QString numero = NumeroComLock(nota);
        TNotaSaidaHandle::Faturar(nota, numero, dataEmissao);
        nota->SetFieldAsDateTime(TNotaSaida::dataSaida, GetDefaultConnection()->DATETIME());
        nota->Post();
        nota->ApplyUpdates(0);
        TNotaSaidaHandle::ConcluiImpressao(nota, layout, impressora, tipoImpressora, -2);
        nota->Post();
        nota->ApplyUpdates(0);
    });
    if (indiceImpressora != -2)
        ImprimeEmitida(nota, layout, impressora, tipoImpressora, indiceImpressora);
    Ocorrencias(nota);
}

void TNotaSaidaFacade::FaturarComNumero(TNotaSaida* nota, const QString& layout, const QString& impressora,
                                        const QString& tipoImpressora, int indiceImpressora,
                                        const QDate& dataEmissao, bool imprime)
{
    using namespace notasaidafacade;
    ExigeNota(nota);
    TNotaSaidaHandle::ValidaEnderecosCliente(nota);
    TSemValidacao semValidacao(nota);
    try {
        EmTransacao(nota, true, [&] {
            const QString numero = NumeroComLock(nota);
            TNotaSaidaHandle::Faturar(nota, numero, dataEmissao);
            TNotaSaidaHandle::MarcaEmitida(nota);
            TNotaSaidaDAO::AvancaNumeroSerieDireto(numero.toInt(), nota->GetFieldAsString(TNota::fk_serieNota),
                                                   nota->GetFieldAsInteger(TPedidoNota::fk_empresa),
                                                   nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            nota->Post();
            nota->ApplyUpdates(0);
        });
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& erro) {
        throw EKxError(QStringLiteral("Erro no faturamento da NF. ") + erro.Message());
    } catch (const std::exception& erro) {
        throw EKxError(QStringLiteral("Erro no faturamento da NF. ") + QString::fromUtf8(erro.what()));
    }
    if (imprime)
        ImprimeRPSEmitida(nota, layout, impressora, tipoImpressora, indiceImpressora);
    Ocorrencias(nota);
}

void TNotaSaidaFacade::Reimprimir(TNotaSaida* nota, bool imprime1, bool imprime2,
                                  TDMImpressaoFiscalPrint* moduloFiscal, bool dialogo)
{
    notasaidafacade::ExigeNota(nota);
    const QDate emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    TSelecaoImpressaoNota selecao;
    selecao.NextNumber = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    selecao.GroupName = QString::fromLatin1(notasaidafacade::GrupoLayout);
    selecao.LastIssueDate = emissao;
    selecao.IssueDate = emissao;
    selecao.Nota = nota;
    selecao.EnablePrinter = dialogo;
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(QString::fromUtf8("-Impressão cancelada!"));
    TNotaSaidaHandle::ImprimeNota(nota, selecao.LayoutKey, selecao.PrinterName, selecao.PrinterKind,
                                  selecao.PrinterIndex, imprime1, imprime2, moduloFiscal);
}

void TNotaSaidaFacade::CancelaNota(TNotaSaida* nota)
{
    using namespace notasaidafacade;
    ExigeNota(nota);
    QString motivo;
    if (!Hooks.ObterMotivo || !Hooks.ObterMotivo(motivo) || motivo.trimmed().isEmpty()) {
        Mensagem(QString::fromUtf8("Cancelamento não será processado!"), 0);
        return;
    }
    TSemValidacao semValidacao(nota);
    // The reason was asked before: a conflict with another workstation may be
    // retried without asking again.
    EmTransacao(nota, true, [&] {
        TNotaSaidaHandle::Cancelar(nota, motivo);
        TNotaSaidaHandle::EstornaImpostoRendaAcum(nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota));
    });
}

void TNotaSaidaFacade::VerificaSaldoEstoque(TNotaSaida* nota)
{
    notasaidafacade::ExigeNota(nota);
    TNotaSaidaHandle::VerificaSaldoEstoque(nota);
}

int TNotaSaidaFacade::CopiaNotaCancelada(TKxDataSet* origem)
{
    TKxTransacao transacao;
    const int nova = TNotaSaidaHandle::CopiaNotaCancelada(origem);
    transacao.Commit();
    return nova;
}

void TNotaSaidaFacade::RateiaDesconto(TNotaSaida* nota, const QString& modo, const TKxDecimal& valor)
{
    notasaidafacade::ExigeNota(nota);
    TNotaSaidaHandle::RateiaDesconto(nota, modo, valor);
}
