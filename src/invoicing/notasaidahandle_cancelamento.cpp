// Cancelling of an outgoing note: what its billing did is undone in the
// caller's transaction (deleted in an open period, reversed in a closed one),
// and the NF-e path, whose local part runs in one transaction after the
// authority accepted.
#include "notasaidahandle.h"

#include "notasaidafacade.h"

#include "comissaodao.h"
#include "comissoes.h"
#include "fincpag.h"
#include "fincrec.h"
#include "itemnota.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "nfe.h"
#include "notasaida.h"
#include "repositorioxmlhandle.h"
#include "reservaprodutohandle.h"
#include "vendastovimekhandle.h"
#include "kxsql.h"

#include <QXmlStreamReader>

namespace notasaidacancelamento {

// Cancels an outgoing note by undoing what its billing posted and then marking it cancelled.
// Cancelar chooses the path from the last closing date: notes in an open period have their stock
// movements and titles deleted, and notes in a closed period get reversal entries instead.
// CancelaNFe first asks the tax authority to cancel, and only after it accepts does it run
// Cancelar. The local changes, the stored answer and the sales registration then go through one
// transaction. Validation stays off on the note while cancellation fields are written, through
// TSemValidacao.
constexpr int OrigemNotaSaida = 215;
// Origin code given to TfinCPag when cancelling the payable titles that belong to a commission.
constexpr int OrigemComissao = 90;
// Document type given to EstornaTitulosOrigem when the closed-period path reverses the note's
// receivable titles.
constexpr int TipoDocEstorno = 140;

// Turns validation off on the note for as long as the object lives and turns it back on when it is
// destroyed, so an exception thrown mid-cancellation still restores it.
class TSemValidacao final {
public:
    explicit TSemValidacao(TNotaSaida* nota) : m_nota(nota) { m_nota->DisableValidation(); }
    ~TSemValidacao() { m_nota->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TNotaSaida* m_nota;
};

void ExigeNota(TNotaSaida* nota)
{
    // Fails on a null pointer, a closed dataset or a note with no row, so every entry point can
    // read fields without checking again.
    if (!nota || !nota->Active() || nota->IsEmpty())
        throw EKxError(QString::fromUtf8("-Nenhuma nota informada."));
}

int Status(TNotaSaida* nota)
{
    return nota->GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus);
}

bool NaoFaturada(TNotaSaida* nota)
{
    const int status = Status(nota);
    // Statuses 1 and 9 are the only ones treated as not yet billed.
    return status == 1 || status == 9;
}

qint64 Chave(TNotaSaida* nota)
{
    return nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
}

QDate UltimoFechamento()
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT MAX(DATA) FROM ALLFECHAMENTO"));
    // With no closing rows, MAX returns NULL and the result is an invalid QDate. Cancelar then
    // takes the open-period path.
    return linhas.isEmpty() || linhas[0][0].isNull() ? QDate() : linhas[0][0].toDate();
}

bool TabelaExiste(const QString& tabela)
{
    // Looks the name up in the Firebird system catalogue, so optional tables can be touched only
    // when they are present.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABELA"),
                          {{QStringLiteral("TABELA"), tabela}})
                .isEmpty();
}

void Salva(TNotaSaida* nota)
{
    nota->Post();
    // Post alone only changes the dataset, and ApplyUpdates sends the change to the database.
    nota->ApplyUpdates(0);
}

// The text of the first element of that name; with `depois`, the first one
// after the first (the answer's own reason follows the batch's).
QStringList TextosElemento(const QString& xml, const QString& nome)
{
    // Collects the text of every element with that name, in document order, including the text of
    // child elements.
    QStringList textos;
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement && leitor.name() == nome)
            textos << leitor.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return textos;
}

} // namespace notasaidacancelamento

void TNotaSaidaHandle::Cancelar(TNotaSaida* nota, const QString& motivo)
{
    using namespace notasaidacancelamento;
    ExigeNota(nota);
    const int status = Status(nota);
    // Only statuses 1, 2, 3 and 9 can be cancelled. Status 4 (already cancelled) and every other
    // status are refused here.
    if (status != 1 && status != 2 && status != 3 && status != 9)
        throw EKxError(QString::fromUtf8("-Status da nota não permite cancelamento!"));
    const QDateTime emissao = nota->GetFieldAsDateTime(TNota::dataEmissao);
    const QDate fechamento = UltimoFechamento();
    // Because the test is >=, a note emitted on the day of the last closing counts as closed. A
    // note with no emission date, or a database with no closing, goes to the open path.
    if (emissao.isValid() && fechamento.isValid() && fechamento >= emissao.date())
        CancelaNotaFechada(nota, motivo);
    else
        CancelaNotaAberta(nota, motivo);
    // After cancelling, clears the read date and time of the note's electronic record, if that
    // table exists.
    if (TabelaExiste(QStringLiteral("NOTAELETRONICA")))
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE NOTAELETRONICA SET DTLEITURA = NULL, HRLEITURA = NULL "
                                   "WHERE FK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NOTA"), Chave(nota)}});
}

void TNotaSaidaHandle::CancelaNotaAberta(TNotaSaida* nota, const QString& motivo)
{
    using namespace notasaidacancelamento;
    ExigeNota(nota);
    TSemValidacao semValidacao(nota);
    if (NaoFaturada(nota)) {
        // Never billed: nothing but the order's reservation of the note was
        // made; stock, titles, commissions, referenced notes and processor
        // balances were never posted and must not be undone.
        EstornaPedidos(nota, false);
        // Not-billed notes get status 10 rather than 4.
        MarcaCanceladaNaoFaturada(nota, motivo);
        Salva(nota);
        return;
    }
    // Stock, titles and orders are undone before the note is marked and saved. The reservation
    // loop below runs only after the save.
    ExcluiMovimentosEstoque(nota);
    EstornaTitulos(nota);
    EstornaPedidos(nota, true);
    EstornaNotasReferenciadas(nota);
    EstornaComissoes(nota);
    EstornaSaldoTerceiros(nota);
    MarcaCancelada(nota, motivo);
    // The cancellation date is today at midnight. The closed-period path does not set this field.
    nota->SetFieldAsDateTime(TNotaSaida::dataCancelamento, QDateTime(QDate::currentDate(), QTime(0, 0)));
    Salva(nota);

    // Deleting the movements did not give back what the posting took from
    // the orders' reservations.
    TItemNota* itens = nota->GetItems();
    // The bookmark keeps the caller's current item, which the loop would otherwise leave at the
    // end.
    itens->PushBookmark();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemPedidoNotaLink* link = itens->GetItemPedidoNotaLink();
        // Items with no order link, or linked to item key 0, have no reservation to give back and
        // are skipped.
        if (!link || !link->Active() || link->IsEmpty())
            continue;
        const qint64 itemPedido = link->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
        if (itemPedido != 0)
            TReservaProdutoHandle::EstornaBaixaReservaItemPedido(
                itemPedido, itens->GetFieldAsDecimal(TItemPedidoNota::quantidade));
    }
    itens->PopBookmark();
}

void TNotaSaidaHandle::CancelaNotaFechada(TNotaSaida* nota, const QString& motivo)
{
    using namespace notasaidacancelamento;
    ExigeNota(nota);
    TSemValidacao semValidacao(nota);
    if (NaoFaturada(nota)) {
        EstornaPedidos(nota, false);
        MarcaCanceladaNaoFaturada(nota, motivo);
    } else {
        // The closed period keeps its rows: reversal movements dated today.
        EstornaEstoque(nota);
        CancelaTitulos(nota);
        EstornaPedidos(nota, true);
        MarcaCancelada(nota, motivo);
    }
    // Both branches save once here, after all reversals and the status change.
    Salva(nota);
}

void TNotaSaidaHandle::MarcaCanceladaNaoFaturada(TNotaSaida* nota, const QString& motivo)
{
    notasaidacancelamento::TSemValidacao semValidacao(nota);
    nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, 10);
    nota->SetFieldAsString(TPedidoNota::motivoCancelamento, motivo);
}

void TNotaSaidaHandle::MarcaCancelada(TNotaSaida* nota, const QString& motivo)
{
    notasaidacancelamento::TSemValidacao semValidacao(nota);
    nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, 4);
    nota->SetFieldAsString(TPedidoNota::motivoCancelamento, motivo);
}

void TNotaSaidaHandle::CancelaTitulos(TNotaSaida* nota)
{
    using namespace notasaidacancelamento;
    TEntidadeCustom::Ptr<TfinCRec> titulos = TEntidadeCustom::Create<TfinCRec>();
    // Calls the reversal routine, passing the note's key and TipoDocEstorno. EstornaTitulos
    // instead calls the cancelling routine with type 0.
    titulos->EstornaTitulosOrigem(Chave(nota), OrigemNotaSaida, TipoDocEstorno);
}

void TNotaSaidaHandle::EstornaTitulos(TNotaSaida* nota)
{
    using namespace notasaidacancelamento;
    TEntidadeCustom::Ptr<TfinCRec> titulos = TEntidadeCustom::Create<TfinCRec>();
    titulos->CancelaTitulosOrigem(Chave(nota), OrigemNotaSaida, 0);
}

void TNotaSaidaHandle::EstornaComissoes(TNotaSaida* nota)
{
    using namespace notasaidacancelamento;
    // The note's primary key links it to its items, commissions and titles.
    const qint64 chave = Chave(nota);
    // Per item and, when commissions are generated per note, per note: a
    // cancelled note must leave neither behind to be paid.
    const QVector<kxsql::TRow> comissoes = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT L.FK_COMISSAO FROM COMISSAOITEMNOTALINK L JOIN ITEMPEDIDONOTA I "
                       "ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDONOTA WHERE I.FK_PEDIDONOTA = :NOTA "
                       "UNION SELECT N.FK_COMISSAO FROM COMISSAONOTALINK N WHERE N.FK_PEDIDONOTA = :NOTA"),
        {{QStringLiteral("NOTA"), chave}});
    // UNION removes duplicates, so a commission reached both through an item and through the note
    // is handled once.
    for (const kxsql::TRow& linha : comissoes) {
        const qint64 pkComissao = kxsql::Key(linha[0]);
        TComissoes comissao;
        // A linked key with no stored commission is skipped instead of failing the cancellation.
        if (!comissao.LoadByPk(pkComissao) || comissao.IsEmpty())
            continue;
        TEntidadeCustom::Ptr<TfinCPag> titulos = TEntidadeCustom::Create<TfinCPag>();
        // The commission's payable titles are cancelled before the commission row is deleted and
        // applied.
        titulos->CancelaTitulosOrigem(pkComissao, OrigemComissao, 0);
        comissao.Delete();
        comissao.ApplyUpdates(0);
    }
    // The forecasts the billing left for the salesmen go with the note.
    TComissaoDAO::ApagaComissoesNota(chave);
}

void TNotaSaidaHandle::ValidaTitulosCancelamento(TNotaSaida* nota)
{
    using namespace notasaidacancelamento;
    // Refuses if even one receivable title raised by this note has a situation other than 1.
    if (!kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT FIRST 1 1 FROM FINCREC WHERE FK_ORIGEMDOC = :ORIGEM "
                                      "AND FK_ORIGEMDOCID = :NOTA AND FK_SITUACAO <> 1"),
                       {{QStringLiteral("ORIGEM"), OrigemNotaSaida}, {QStringLiteral("NOTA"), Chave(nota)}})
             .isEmpty())
        throw EKxError(QString::fromUtf8(
            "-Nota não pode ser cancelada pois existem titulos com situação diferente de Pendente/Aberto."));
}

QString TNotaSaidaHandle::ExtraiProtocolo(const QString& resposta)
{
    const QStringList protocolos = notasaidacancelamento::TextosElemento(resposta, QStringLiteral("nProt"));
    // Takes the first nProt element, or an empty string when the answer has none.
    return protocolos.isEmpty() ? QString() : protocolos.first();
}

QString TNotaSaidaHandle::ExtraiMotivo(const QString& resposta)
{
    const QStringList motivos = notasaidacancelamento::TextosElemento(resposta, QStringLiteral("xMotivo"));
    if (motivos.isEmpty())
        return QString();
    // Joins the first two reasons with " , ". With texts A and B the result is "A , B", and with
    // only A it is "A , ".
    return motivos.first() + QStringLiteral(" , ") + (motivos.size() > 1 ? motivos.at(1) : QString());
}

int TNotaSaidaHandle::PosicaoTexto(const QString& texto, const QString& em)
{
    // Gives a 1-based position, so "not found" (-1) becomes 0. An empty search text gives 1.
    return int(em.indexOf(texto)) + 1;
}

QString TNotaSaidaHandle::GetSerie(const QString& serie)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT SERIE FROM FATSERIENOTA WHERE PK_SERIENOTA = :SERIE"),
                      {{QStringLiteral("SERIE"), serie.trimmed()}});
    // Gives the trimmed series text for the given key, or an empty string when no row matches.
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

void TNotaSaidaHandle::CancelaNFe(TNotaSaida* nota)
{
    using namespace notasaidacancelamento;
    ExigeNota(nota);
    // The titles are checked before the user is asked anything, so a blocked note never reaches
    // the prompts.
    ValidaTitulosCancelamento(nota);
    if (Pergunta(QStringLiteral("Deseja Cancelar a nota?")) != IDYES)
        return;
    QString justificativa;
    const auto& hooks = TNotaSaidaFacade::Hooks;
    // A missing text-prompt hook counts the same as the user declining: the operation is aborted.
    if (!hooks.PedeTexto
        || !hooks.PedeTexto(QStringLiteral("Cancelamento de NF-e"),
                            QStringLiteral("Insira a justificativa (min. 15 caracteres)"), justificativa))
        throw EKxAbort();
    justificativa = justificativa.trimmed();
    // The 15-character minimum applies after trimming, so padding with spaces does not pass.
    if (justificativa.size() < 15) {
        Mensagem(QString::fromUtf8("Justificativa não pode ser menor que 15 caracteres."), 0);
        throw EKxAbort();
    }

    const qint64 chave = Chave(nota);
    TNfe nfe;
    if (!nfe.LoadByPk(chave) || nfe.IsEmpty())
        throw EKxError(QString::fromUtf8("-A nota não tem NF-e registrada."));
    // A protocol already stored means the cancellation was completed earlier. The method returns
    // quietly without transmitting again.
    if (!nfe.GetFieldAsString(TNfe::Protocolocancelamento).trimmed().isEmpty())
        return;
    const QString chaveAcesso = nfe.GetFieldAsString(TNfe::Id_nfe).trimmed();

    const TRetornoCancelamentoNFe retorno = TransmiteCancelamentoNFe(nota, justificativa);
    if (retorno.JaCancelada)
        return;
    // On refusal nothing local changes. The user may check the note at the authority, in case the
    // answer was lost in transit.
    if (!retorno.Cancelada) {
        Mensagem(QStringLiteral("NF-e não pode ser Cancelada.\r\n") + retorno.Motivo, 0);
        if (Pergunta(QString::fromUtf8("ATENÇÃO, Pode ter ocorrido uma falha de comunição via Internet.\r\n"
                                       "Deseja consultar a situação da NF-e na SEFAZ ?"))
                == IDYES
            && hooks.ConsultaNFe)
            hooks.ConsultaNFe(chaveAcesso);
        return;
    }

    // The authority's cancelling cannot be undone: what it answered and the
    // note's cancelling are stored together, and the stored protocol tells a
    // retry that nothing more is to be sent.
    const QString resposta = QString::fromUtf8(retorno.Resposta);
    {
        TSemValidacao semValidacao(nota);
        TKxTransacao transacao;
        try {
            // Status 4 means the local cancellation already happened on an earlier attempt. Only
            // the NF-e fields are then written, so stock and titles are not undone twice.
            if (Status(nota) != 4) {
                Cancelar(nota, justificativa);
                EstornaImpostoRendaAcum(int(chave));
            }
            nfe.SetFieldAsString(TNfe::Protocolocancelamento,
                                 retorno.Protocolo.isEmpty() ? ExtraiProtocolo(resposta) : retorno.Protocolo);
            // The reason text is cut to its first 1000 characters before it is stored.
            nfe.SetFieldAsString(TNfe::Textoretorno, retorno.Motivo.left(1000));
            nfe.SetFieldAsDateTime(TNfe::DataHrCancel, retorno.DataHrCancel);
            nfe.SetFieldAsString(TNfe::Xml_Cancelamento, resposta);
            nfe.Post();
            nfe.ApplyUpdates(0);
            TVendasTovimekHandle::RegistraCancelamentoNota(
                chave, nota->GetFieldAsString(TPedidoNota::numero).trimmed(),
                retorno.DataHrCancel.toLocalTime().date(), GetSerie(nota->GetFieldAsString(TNota::fk_serieNota)));
            transacao.Commit();
        } catch (...) {
            transacao.Rollback();
            // Reloads the note after rollback so the in-memory status and fields match the
            // database again before the error propagates.
            nota->LoadByPk(chave);
            throw;
        }
    }
    try {
        // Archiving runs after the commit. Only EKxError is caught and reported, because the
        // cancellation is already stored at that point.
        TRepositorioXmlHandle::CopiaCancelamento(nfe, nota->GetFieldAsDateTime(TNota::dataEmissao).date());
    } catch (const EKxError& erro) {
        Mensagem(QString::fromUtf8("A NF-e foi cancelada, mas o XML do cancelamento não foi arquivado:\r\n")
                     + erro.Message());
    }
    if (Pergunta(QStringLiteral("NF-e Cancelada com sucesso.\r\nDeseja consulta-la na SEFAZ ?")) == IDYES
        && hooks.ConsultaNFe)
        hooks.ConsultaNFe(chaveAcesso);
}
