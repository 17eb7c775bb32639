// Receipt and cancelling of incoming notes: the physical half (stock and
// purchase orders), the fiscal half (own-issue number, withheld taxes,
// payable titles) and what returned outgoing notes follow.
#include "notaentradahandle.h"

#include "calcimpostosretservicoshandle.h"
#include "notasaidahandle.h"
#include "parcelafinanceira.h"
#include "prodcontrolelotehandle.h"

#include "conhecimentotransportenotalink.h"
#include "empresa.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "config.h"
#include "ocorrenciamanager.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QDateTime>
#include <QStringList>

namespace notaentradahandle {

// Origin code of the payable titles an incoming note raises. Cancelling, reversing and writing off
// by return all look titles up by it together with the note's key.
constexpr int kOrigemNotaEntrada = 220;
// Occurrence map used when a write-off by return leaves a warning.
constexpr int kOcorrenciaDevolucao = 20;
// Number text that StatusCancelada compares against, to tell a note never numbered from one that
// was.
const QString kNumeroNovo = QStringLiteral("######");

// Incremented before each hook call and never reset. EmTransacao compares its value before and
// after an attempt to learn whether a dialog ran.
int g_dialogos = 0;

// Validation off on an object for the guard's life, back on however it ends.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->DisableValidation(); }
    ~TSemValidacao() { m_objeto->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness* m_objeto;
};

// Saves the dataset's position on construction and restores it on destruction, so loops over items
// or links leave the caller's cursor where it was. An inactive or empty dataset saves nothing, and
// a failed restore is ignored so the destructor never throws.
class TGuardaPosicao final {
public:
    explicit TGuardaPosicao(TBusiness* objeto) : m_objeto(objeto)
    {
        if (m_objeto->Active() && !m_objeto->IsEmpty()) {
            m_objeto->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaPosicao()
    {
        if (m_guardou) {
            try {
                m_objeto->PopBookmark();
            } catch (...) {
            }
        }
    }
    TGuardaPosicao(const TGuardaPosicao&) = delete;
    TGuardaPosicao& operator=(const TGuardaPosicao&) = delete;

private:
    TBusiness* m_objeto;
    bool m_guardou = false;
};

// Reads a boolean column of the note's operation. A missing or empty operation counts as false for
// every flag.
bool Flag(TNota* nota, int coluna)
{
    TOperNota* operacao = nota->GetOperNota();
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

int Status(TNotaEntrada* nota)
{
    return nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
}

int Chave(TNota* nota)
{
    return nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
}

// The goods of the note are in stock: the physical receipt was made and not
// undone (the returned statuses come only after it).
bool FisicoRecebido(int status)
{
    // The range test accepts every status whose value lies from StDevolvidaTotal to
    // StTransferidaTotal inclusive.
    return status == TNotaEntradaHandle::StRecebidaFisico || status == TNotaEntradaHandle::StRecebida ||
           (status >= TNotaEntradaHandle::StDevolvidaTotal && status <= TNotaEntradaHandle::StTransferidaTotal);
}

// The fiscal half is done when it was received fiscally alone or together with the physical half.
bool FiscalRecebido(int status)
{
    return status == TNotaEntradaHandle::StRecebidaFiscal || status == TNotaEntradaHandle::StRecebida;
}

// Posts what is being edited and writes the note with validation off, in the
// caller's transaction.
void Salva(TNota* nota)
{
    // The guard turns validation back on even if Post or ApplyUpdates throws.
    TSemValidacao semValidacao(nota);
    if (nota->IsEditing())
        nota->Post();
    nota->ApplyUpdates(0);
}

// A note still carrying kNumeroNovo is cancelled as StCanceladaSemNumero. Any other number,
// including an empty one, gives StCancelada.
int StatusCancelada(TNotaEntrada* nota)
{
    return nota->GetFieldAsString(TPedidoNota::numero).trimmed() == kNumeroNovo
        ? TNotaEntradaHandle::StCanceladaSemNumero
        : TNotaEntradaHandle::StCancelada;
}

bool TemNotasVinculadas(TNotaEntrada* conhecimento)
{
    // Stored links are checked first with a one-row query. The unsaved link rows are scanned only
    // when none is found.
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FIRST 1 1 FROM CONHECIMENTOTRANSPNOTALINK WHERE "
                                     "FK_PEDIDONOTACONHECIMENTO = :NOTA AND FK_PEDIDONOTAORIGEM IS NOT NULL"),
                      {{QStringLiteral("NOTA"), Chave(conhecimento)}});
    if (!linhas.isEmpty())
        return true;
    // Links typed in the dialog and not written yet count as well.
    TConhecimentoTransporteNotaLink* links = conhecimento->GetConhecimentoTransp();
    // No links dataset, or an inactive or empty one, means nothing is linked.
    if (!links || !links->Active() || links->IsEmpty())
        return false;
    TGuardaPosicao guarda(links);
    for (links->First(); !links->Eof(); links->Next())
        if (links->GetFieldAsInteger(TConhecimentoTransporteNotaLink::fk_PedidoNotaOrigem) > 0)
            return true;
    return false;
}

} // namespace notaentradahandle

// Static hooks shared by every note. A hook that is not set is skipped by its caller.
TNotaEntradaHandle::THooks TNotaEntradaHandle::Hooks;

int TNotaEntradaHandle::DialogosAbertos()
{
    return notaentradahandle::g_dialogos;
}

// Posts the status at once with validation off. The row reaches the database only when Salva
// applies the updates.
void TNotaEntradaHandle::AtribuiStatus(TNotaEntrada* nota, int status)
{
    notaentradahandle::TSemValidacao semValidacao(nota);
    nota->SetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus, status);
    nota->Post();
}

QString TNotaEntradaHandle::ListaStatus()
{
    const TSqlComando comando = TNotaEntradaDAO::SQLStatus();
    QStringList chaves, descricoes;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
        chaves << linha[0].toString().trimmed();
        descricoes << linha[1].toString().trimmed();
    }
    // The result is the keys and the descriptions as two comma lists joined by a semicolon,
    // matched by position. For example, rows (1,A) and (2,B) give "1,2;A,B", and no rows give ";".
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

QDate TNotaEntradaHandle::UltimoFechamento()
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT MAX(DATA) FROM ALLFECHAMENTO"));
    // No closing, or a null MAX, yields an invalid date, which EmPeriodoFechado treats as no
    // closed period.
    return linhas.isEmpty() || linhas[0][0].isNull() ? QDate() : linhas[0][0].toDate();
}

namespace notaentradahandle {

bool EmPeriodoFechado(TNotaEntrada* nota)
{
    const QDate fechamento = TNotaEntradaHandle::UltimoFechamento();
    const QDate emissao = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    // A note issued on the closing day itself counts as closed, since the test is <=. A note with
    // an invalid issue date never does.
    return fechamento.isValid() && emissao.isValid() && emissao <= fechamento;
}

} // namespace notaentradahandle

void TNotaEntradaHandle::CancelaRecebimentoFisico(TNotaEntrada* nota)
{
    // Inside a closed period the stock is reversed by new postings, leaving closed books as they
    // were. Outside it the movements are deleted.
    if (notaentradahandle::EmPeriodoFechado(nota))
        CancelaNotaEstorno(nota);
    else
        CancelaNotaExclusao(nota);
}

void TNotaEntradaHandle::CancelaRecebimentoFiscal(TNotaEntrada* nota)
{
    if (notaentradahandle::EmPeriodoFechado(nota))
        CancelaFiscalEstorno(nota);
    else
        CancelaFiscalExclusao(nota);
}

QString TNotaEntradaHandle::NumeraEmissaoPropria(TNotaEntrada* nota)
{
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
    // The lock on the series counter is the first write of the transaction:
    // a second workstation waits here until this one commits or rolls back.
    const QString texto = TNotaSaidaDAO::ProximoNumeroLivreComLock(empresa, serie);
    // An empty text means the series has no free number for the company. The error is raised
    // before the note or the series is written.
    if (texto.isEmpty())
        throw EKxError(QStringLiteral("-Série \"%1\" sem numeração para a empresa!").arg(serie));
    {
        notaentradahandle::TSemValidacao semValidacao(nota);
        nota->SetNumero(texto);
        nota->Post();
    }
    // The series counter is advanced with the number just stored and the note's key, inside the
    // caller's transaction.
    TNotaSaidaDAO::AvancaNumeroSerie(empresa, serie, texto, notaentradahandle::Chave(nota));
    return texto;
}

void TNotaEntradaHandle::ProcessaRecebimentoFisico(TNotaEntrada* nota)
{
    using namespace notaentradahandle;
    const int status = Status(nota);
    // Only a note whose goods are not in stock yet is received: a second
    // receipt would count the billed and returned quantities twice.
    if (status != StDigitada && status != StRecebidaFiscal)
        throw EKxError(QString::fromUtf8("-Status da Nota para recebimento Físico inválido!"));

    // Movements left by an earlier receipt go inside this transaction, so a
    // failure below leaves them as they were.
    ExcluiMovimentosEstoque(nota);

    // A transport-document note must be linked to the notes it carries. The hook lets the user
    // pick them, and the check then sees stored and unsaved links alike.
    if (Flag(nota, TOperNota::ConhecimentoTransporte)) {
        if (Hooks.VinculaConhecimento) {
            // The count rises before the call, so even a hook that throws counts as a dialog for
            // the retry rule.
            ++g_dialogos;
            Hooks.VinculaConhecimento(nota);
        }
        if (!TemNotasVinculadas(nota))
            throw EKxError(QString::fromUtf8("-Não é possivel continuar.\r\nNão foram informadas Notas referentes ao "
                                             "Conhecimento de Transporte."));
    }

    // The lots received (or returned) with the note's lot-controlled products.
    if (GetConfigGeral()->GetValue(QStringLiteral("RegistroPorLote")).toString().trimmed() == QLatin1String("1")) {
        // Lots of a return note are recorded under "DV" and all others under "NE". A positive
        // result from ControlaLotes stops the receipt.
        const QString documento = Flag(nota, TOperNota::devolucao) ? QStringLiteral("DV") : QStringLiteral("NE");
        if (TProdControleLoteHandle::ControlaLotes(QStringLiteral("E"), documento, documento, Chave(nota),
                                                   Flag(nota, TOperNota::beneficiamento)) > 0)
            throw EKxError(QString::fromUtf8("Houve uma falha na movimentação dos lotes,\r\nEsse processo será "
                                             "interrompido. Tente novamente."));
    }

    MovimentaEstoque(nota);
    AtualizaPedidos(nota);
    // A note already received fiscally becomes StRecebida; a typed one becomes StRecebidaFisico.
    AtribuiStatus(nota, status == StRecebidaFiscal ? StRecebida : StRecebidaFisico);
    AtualizaNotasDevolvidas(nota, false);
    {
        TSemValidacao semValidacao(nota);
        // The receipt time is stored as hh:mm, taken from the connection's clock.
        nota->SetFieldAsString(TNota::horaEmissao,
                               GetDefaultConnection()->DATETIME().time().toString(QStringLiteral("hh:mm")));
        nota->Post();
    }
    Salva(nota);
    // Written by SQL straight to the note's row, after the note itself has been saved.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE NOTAENTRADA SET NUMERODI = 'N' WHERE PK_PEDIDONOTA = :NOTA"),
                {{QStringLiteral("NOTA"), Chave(nota)}});
}

void TNotaEntradaHandle::ProcessaRecebimentoFiscal(TNotaEntrada* nota)
{
    using namespace notaentradahandle;
    const int status = Status(nota);
    // A second fiscal receipt would create the titles again.
    if (status != StDigitada && status != StRecebidaFisico)
        throw EKxError(QString::fromUtf8("-Status da Nota para recebimento Fiscal inválido !"));

    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // With this preference on, the first instalment must not be overdue. The due date is compared
    // as midnight, so a first due date of today already blocks once the day has begun.
    if (pref->GetFieldAsBoolean(TPrefComercial::BloqRecFiscalDataAtual)) {
        std::unique_ptr<TParcelaFinanceiraList> parcelas = GeraParcelas(nota);
        if (parcelas && parcelas->Count() > 0) {
            const QDate vencimento = parcelas->GetItem(0)->Vencimento;
            if (vencimento.isValid() && GetDefaultConnection()->DATETIME() > QDateTime(vencimento, QTime(0, 0)))
                throw EKxError(QString::fromUtf8("-Não é possível realizar o Processamento Fiscal\r\nData de "
                                                 "Vencimento do titulo inferior a data atual."));
        }
    }

    // An own-issue note is numbered here unless printing numbered it first.
    if (nota->GetFieldAsBoolean(TNotaEntrada::emissaoPropria)) {
        const QString numero = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
        bool ok = false;
        // A note already numbered (printed first) keeps its number.
        if (numero.toLongLong(&ok) <= 0 || !ok)
            NumeraEmissaoPropria(nota);
    }

    // Withheld service taxes are computed only for notes not imported from XML.
    if (!nota->GetFieldAsBoolean(TNotaEntrada::ImportXml)) {
        TValorImpostoRetidoServico retidos;
        TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(nota, retidos);
    }
    GeraTitulosContasPagar(nota);
    // A note already received physically becomes StRecebida; a typed one becomes StRecebidaFiscal.
    AtribuiStatus(nota, status == StRecebidaFisico ? StRecebida : StRecebidaFiscal);
    Salva(nota);
}

void TNotaEntradaHandle::CancelaNotaEstorno(TNotaEntrada* nota)
{
    using namespace notaentradahandle;
    const int status = Status(nota);
    if (status == StCancelada || status == StCanceladaSemNumero)
        throw EKxError(QString::fromUtf8("-Nota de entrada já está cancelada!"));
    // Only goods that were received go back out.
    const bool fisico = FisicoRecebido(status);
    // In a closed period received goods go out by reversal postings, and the orders are reversed
    // either way, told whether stock was involved.
    if (fisico)
        EstornaEstoque(nota);
    AtribuiStatus(nota, StatusCancelada(nota));
    EstornaPedidos(nota, fisico);
    Salva(nota);
}

void TNotaEntradaHandle::CancelaNotaExclusao(TNotaEntrada* nota)
{
    using namespace notaentradahandle;
    const int status = Status(nota);
    if (status == StCancelada || status == StCanceladaSemNumero)
        throw EKxError(QString::fromUtf8("-Nota de entrada já está cancelada!"));
    const bool fisico = FisicoRecebido(status);
    // Stock movements are deleted, the returned quantities of the referenced outgoing notes are
    // undone, and the third-party balance is reversed, but only when the goods were in stock.
    if (fisico) {
        ExcluiMovimentosEstoque(nota);
        AtualizaNotasDevolvidas(nota, true);
        EstornaSaldoTerceiros(nota);
    }
    AtribuiStatus(nota, StatusCancelada(nota));
    EstornaPedidos(nota, fisico);
    // Lot movements are deleted on every cancel by exclusion, whether or not the goods were
    // received.
    TNotaEntradaDAO::ExcluiMovimentosLote(Chave(nota));
    Salva(nota);
}

namespace notaentradahandle {

void DesfazFiscal(TNotaEntrada* nota)
{
    // Withheld taxes are deleted on both fiscal cancel paths, before the status is moved back.
    TNotaHandle::ExcluiImpostosRetidos(nota);
    const int status = Status(nota);
    // The physical half keeps its state: a note received only fiscally is
    // typed again, one received whole keeps its goods.
    int novo = status == TNotaEntradaHandle::StRecebida ? TNotaEntradaHandle::StRecebidaFisico
                                                         : TNotaEntradaHandle::StDigitada;
    // A transport-document note ends cancelled instead of returning to an earlier status.
    if (Flag(nota, TOperNota::ConhecimentoTransporte))
        novo = TNotaEntradaHandle::StCancelada;
    TNotaEntradaHandle::AtribuiStatus(nota, novo);
    Salva(nota);
}

void ExigeFiscalRecebido(TNotaEntrada* nota)
{
    if (!FiscalRecebido(Status(nota)))
        throw EKxError(QString::fromUtf8("-Recebimento Fiscal da Nota não foi realizado!"));
}

} // namespace notaentradahandle

void TNotaEntradaHandle::CancelaFiscalEstorno(TNotaEntrada* nota)
{
    notaentradahandle::ExigeFiscalRecebido(nota);
    // Reversal keeps the titles and posts their reversal; CancelaFiscalExclusao cancels them
    // instead.
    EstornaTitulos(nota);
    notaentradahandle::DesfazFiscal(nota);
}

void TNotaEntradaHandle::CancelaFiscalExclusao(TNotaEntrada* nota)
{
    notaentradahandle::ExigeFiscalRecebido(nota);
    CancelaTitulos(nota);
    notaentradahandle::DesfazFiscal(nota);
}

void TNotaEntradaHandle::CancelaTitulos(TNotaEntrada* nota)
{
    TEntidadeCustom::Ptr<TfinCPag> titulos = TEntidadeCustom::Create<TfinCPag>();
    titulos->CancelaTitulosOrigem(notaentradahandle::Chave(nota), notaentradahandle::kOrigemNotaEntrada, 0);
}

void TNotaEntradaHandle::EstornaTitulos(TNotaEntrada* nota)
{
    TEntidadeCustom::Ptr<TfinCPag> titulos = TEntidadeCustom::Create<TfinCPag>();
    titulos->EstornaTitulosOrigem(notaentradahandle::Chave(nota), notaentradahandle::kOrigemNotaEntrada);
}

void TNotaEntradaHandle::AtualizaNotasDevolvidas(TNotaEntrada* nota, bool estorno)
{
    using namespace notaentradahandle;
    // Only return, processing and transfer operations refer to outgoing notes. Any other operation
    // returns without loading them.
    const bool devolucao = Flag(nota, TOperNota::devolucao);
    const bool beneficiamento = Flag(nota, TOperNota::beneficiamento);
    const bool transferencia = Flag(nota, TOperNota::Transferencia);
    if (!devolucao && !beneficiamento && !transferencia)
        return;
    TNotasReferenciadas lista;
    // lista owns the loaded outgoing notes and is freed on both the throwing and the normal path.
    try {
        GetNotasReferenciadas(
            nota, [] { return std::make_unique<TNotaSaida>(); }, lista);
        // Returned quantities are updated from the referenced notes first; estorno tells whether
        // they are being applied or undone.
        AtualizaQtdDevolvida(nota, lista, estorno);
        for (const std::unique_ptr<TNota>& saida : lista) {
            if (!estorno) {
                // On receipt each outgoing note processes the return itself, and the loop skips
                // the status update below.
                TNotaSaidaHandle::ProcessaDevolucao(saida.get(), nota, false);
                continue;
            }
            // The outgoing note's status follows its returned quantities; its
            // titles, written off by the receipt, are left as they are.
            TNotaSaidaHandle::AtualizaStatusDevolucao(saida.get(), devolucao, transferencia, beneficiamento);
            Salva(saida.get());
        }
    } catch (...) {
        LiberaNotasReferenciadas(lista);
        throw;
    }
    LiberaNotasReferenciadas(lista);
}

void TNotaEntradaHandle::AtualizaNotaDevolvidaPorSaida(TNotaEntrada* nota, TNotaSaida* saida)
{
    using namespace notaentradahandle;
    TItemNota* itens = nota->GetItems();
    // Each item is classed by its returned quantity against its quantity. With quantity 10,
    // returning 4 is partial, 0 is not returned, and 10 or more is returned. An item with quantity
    // 0 and nothing returned counts as returned, since 0 < 0 is false.
    int devolvidos = 0, parciais = 0, naoDevolvidos = 0, total = 0;
    {
        TGuardaPosicao guarda(itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            ++total;
            const TKxDecimal quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            const TKxDecimal devolvida = itens->GetFieldAsDecimal(TItemNota::qtdDevolvida);
            if (devolvida.Sign() > 0 && devolvida < quantidade)
                ++parciais;
            else if (devolvida.IsZero() && devolvida < quantidade)
                ++naoDevolvidos;
            else
                ++devolvidos;
        }
    }
    QString texto;
    // For example, with 3 items of which 1 is returned and 2 untouched, the text is PARCIAL. With
    // nothing returned the text stays empty, and escolhe then gives StRecebida.
    if (devolvidos > 0 && parciais == 0 && naoDevolvidos == 0)
        texto = QStringLiteral("TOTAL");
    else if (devolvidos > 0 || parciais > 0)
        texto = QStringLiteral("PARCIAL");
    if (total == 1 && parciais > devolvidos)
        texto = QStringLiteral("PARCIAL");

    const auto escolhe = [&texto](int parcial, int todo) {
        return texto == QLatin1String("PARCIAL") ? parcial : texto == QLatin1String("TOTAL") ? todo : int(StRecebida);
    };
    int status;
    // An outgoing return operation picks the Retornada pair, any other the Devolvida pair. A
    // transfer overrides both.
    if (Flag(saida, TOperNota::devolucao))
        status = escolhe(StRetornadaParcial, StRetornadaTotal);
    else
        status = escolhe(StDevolvidaParcial, StDevolvidaTotal);
    if (Flag(saida, TOperNota::Transferencia))
        status = escolhe(StTransferidaParcial, StTransferidaTotal);
    AtribuiStatus(nota, status);

    if (Flag(saida, TOperNota::devolucao)) {
        QString aviso;
        // The write-off document type depends on whether the outgoing note is being cancelled.
        const int tipoDoc = TfinCPagDocBaixa::NotaEmCancelamento(saida) ? 141 : 140;
        TfinCPag::BaixaPorDevolucao(Chave(nota), kOrigemNotaEntrada, aviso, saida, tipoDoc);
        // A non-empty warning from the write-off becomes a task under kOcorrenciaDevolucao when
        // that map loads. Otherwise the warning is dropped.
        if (!aviso.trimmed().isEmpty()) {
            TOcorrenciaManager ocorrencia;
            if (ocorrencia.CarregaMapa(kOcorrenciaDevolucao)) {
                ocorrencia.Texto = aviso;
                ocorrencia.IdDoc = Chave(nota);
                ocorrencia.GeraTarefa();
            }
        }
    }
    // Saves the status set above with validation off, in the caller's transaction.
    Salva(nota);
}
