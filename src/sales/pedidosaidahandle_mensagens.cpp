/*
 * Builds the message rows of an order or note document. A standard message is looked up by key and
 * split into one row per non-blank text column. Its keys come from the items' CFOPs and fiscal
 * formulas and from the client's settings. GeraMensagensAutomaticas rebuilds an order's automatic
 * messages, optionally deleting the untyped ones first; GeraMensagensNota carries an order's typed
 * messages into a note and adds the note's own. Every standard key goes through
 * AdicionaMensagemPadrao, which skips a key the document already holds, and two scope guards
 * restore validation and the current row even when the scope ends by an exception.
 */
#include "pedidosaidahandle.h"

#include "itempedidosaida.h"
#include "notasaidadao.h"
#include "pedidonotamensagem.h"
#include "pedidosaida.h"

#include "config.h"
#include "fatcfop.h"
#include "formulafiscal.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "menscfop.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QSet>

namespace pedidosaidamensagens {

// Disables the document's validation for a scope and enables it again
// however the scope ends.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness& objeto)
        : m_objeto(objeto)
    {
        m_objeto.DisableValidation();
    }
    // Runs on every exit from the scope, a throw included, so an exception in the body does not
    // leave validation off.
    ~TSemValidacao() { m_objeto.EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness& m_objeto;
};

// Keeps the current row of an object and puts it back at the end.
class TMarcador final {
public:
    explicit TMarcador(TBusiness* objeto)
        : m_objeto(objeto)
    {
        m_objeto->PushBookmark();
    }
    ~TMarcador() { m_objeto->PopBookmark(); }
    TMarcador(const TMarcador&) = delete;
    TMarcador& operator=(const TMarcador&) = delete;

private:
    TBusiness* m_objeto;
};

// The message kinds a document kind admits; every kind for the others.
bool TipoAdmitido(const QString& tipoDocumento, int tipoMsg)
{
    // Document kind "5" admits message kinds 0, 1 and 6, and kind "2" admits 0, 1 and 5; the match
    // is exact, so the caller trims the kind first.
    if (tipoDocumento == QLatin1String("5"))
        return tipoMsg == 0 || tipoMsg == 1 || tipoMsg == 6;
    if (tipoDocumento == QLatin1String("2"))
        return tipoMsg == 0 || tipoMsg == 1 || tipoMsg == 5;
    return true;
}

// False for an inactive or empty set. The scan moves the current row and leaves it on the match or
// past the last row.
bool TemMensagem(TPedidoNotaMensagem* mensagens, int mensPadrao)
{
    if (!mensagens->Active() || mensagens->IsEmpty())
        return false;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
        if (mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao) == mensPadrao)
            return true;
    }
    return false;
}

// The standard messages of the items' CFOPs and fiscal formulas, in item
// order (repeats kept: adding one skips what the document already holds).
QVector<int> MensagensDosItens(TPedidoNota& documento)
{
    QVector<int> chaves;
    TItemPedidoNota* itens = documento.GetItems();
    if (!itens->Active() || itens->IsEmpty())
        return chaves;
    // Puts the items' current row back when the function returns, since the loop walks every item.
    TMarcador marcador(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (TFatCfop* cfop = itens->GetCfop(); cfop && !cfop->IsEmpty()) {
            TMensCfop* mensagensCfop = cfop->GetMensagens();
            if (mensagensCfop && mensagensCfop->Active() && !mensagensCfop->IsEmpty()) {
                // Only the CFOP's first message row is read; its other rows add no key, and a key
                // of 0 or below adds nothing.
                mensagensCfop->First();
                const int chave = mensagensCfop->GetFieldAsInteger(TMensCfop::fk_mensPadrao);
                if (chave > 0)
                    chaves << chave;
            }
        }
        if (TFormulaFiscal* formula = itens->GetFormulaFiscal(); formula && !formula->IsEmpty()) {
            const int chave = formula->GetFieldAsInteger(TFormulaFiscal::fk_mensPadrao);
            if (chave > 0)
                chaves << chave;
        }
    }
    return chaves;
}

// Appends one message row to the document's messages.
void NovaMensagem(TPedidoNota& documento, int mensPadrao, bool digitado, const QString& tipo, const QString& texto,
    const QVariant& ordem = QVariant())
{
    TPedidoNotaMensagem* mensagens = documento.GetMensagens();
    mensagens->Append();
    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao, mensPadrao);
    mensagens->SetFieldAsInteger(
        TPedidoNotaMensagem::fk_pedidonota, documento.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    // The text first: changing it marks the row as typed.
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
    mensagens->SetFieldAsBoolean(TPedidoNotaMensagem::digitado, digitado);
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, tipo);
    // An invalid or null ordem leaves the column unset, so a copied row whose ordem was null stays
    // null.
    if (ordem.isValid() && !ordem.isNull())
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, ordem.toLongLong());
    mensagens->Post();
}

bool ConfigLigada(const QString& nome)
{
    return GetConfigGeral()->IsSet(nome);
}

} // namespace pedidosaidamensagens

void TPedidoSaidaHandle::AdicionaMensagemPadrao(TPedidoNota& documento, int mensPadrao, bool digitado)
{
    using namespace pedidosaidamensagens;
    // A zero or negative key from any caller adds nothing.
    if (mensPadrao <= 0)
        return;
    // Validation stays off for the whole addition, from the duplicate check to the last posted
    // row.
    TSemValidacao semValidacao(documento);
    TPedidoNotaMensagem* mensagens = documento.GetMensagens();
    // Calling twice with the same key adds its rows once, because the second call finds the first
    // call's rows.
    if (TemMensagem(mensagens, mensPadrao))
        return;
    const QString tipoDocumento = documento.GetFieldAsString(TPedidoNota::tipoDocumento).trimmed();
    // Each returned row carries its own TIPOMSG, so rows the document kind does not admit are
    // skipped one by one.
    std::unique_ptr<TKxDataSet> padrao = TNotaSaidaDAO::SqlMensPadrao(QString::number(mensPadrao)).CriaQuery();
    padrao->Open();
    for (padrao->First(); !padrao->Eof(); padrao->Next()) {
        const int tipoMsg = padrao->FieldByName(QStringLiteral("TIPOMSG"))->AsInteger();
        if (!TipoAdmitido(tipoDocumento, tipoMsg))
            continue;
        // Each non-blank column from MENSAGEM1 to MENSAGEM10 becomes a row, stored untrimmed. With
        // MENSAGEM1 and MENSAGEM3 filled and TIPOMSG 1 on a kind-"5" document, two rows are
        // appended, both with obs "1".
        for (int n = 1; n <= 10; ++n) {
            const QString texto = padrao->FieldByName(QStringLiteral("MENSAGEM%1").arg(n))->AsString();
            if (texto.trimmed().isEmpty())
                continue;
            NovaMensagem(documento, mensPadrao, digitado, QString::number(tipoMsg), texto);
        }
    }
}

void TPedidoSaidaHandle::GeraMensagensAutomaticas(TPedidoSaida& pedido, bool remover)
{
    using namespace pedidosaidamensagens;
    TSemValidacao semValidacao(pedido);
    // Keys are read before any deletion, from the order's items as they stand.
    const QVector<int> chaves = MensagensDosItens(pedido);
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();

    if (remover && mensagens->Active() && !mensagens->IsEmpty()) {
        // These are the keys of typed rows. An untyped row sharing such a key is kept, and adding
        // that key again is then skipped because TemMensagem finds it.
        QSet<int> digitadas;
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
            const int chave = mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao);
            if (mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado) && chave > 0)
                digitadas.insert(chave);
        }
        mensagens->First();
        // Advances only when a row is kept; the loop relies on Delete making the following row
        // current.
        while (!mensagens->Eof()) {
            const bool automatica = !mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado);
            if (automatica && !digitadas.contains(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao)))
                mensagens->Delete();
            else
                mensagens->Next();
        }
    }

    // Repeats in the list are harmless: each later occurrence finds the rows its first one added.
    for (int chave : chaves)
        AdicionaMensagemPadrao(pedido, chave, false);

    const qint64 cliente = pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    // A client key of 0 or below ends the run after the item messages.
    if (cliente <= 0)
        return;
    const QVector<kxsql::TRow> padraoCliente = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FK_MENSPADRAO FROM ALLCLIFORCONFIG "
                       "WHERE PK_CLIFOR = :CLIFOR"),
        {{QStringLiteral("CLIFOR"), cliente}});
    // Only the first row of the client's settings is used; the client's list then follows in its
    // primary-key order.
    if (!padraoCliente.isEmpty())
        AdicionaMensagemPadrao(pedido, int(kxsql::Key(padraoCliente[0][0])), false);
    const QVector<kxsql::TRow> listaCliente = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FK_MSGPADRAO FROM MSGPADRAOCLIFOR WHERE FK_CLIFOR "
                       "= :CLIFOR ORDER BY PK_MSGPADRAOCLIFOR"),
        {{QStringLiteral("CLIFOR"), cliente}});
    for (const kxsql::TRow& linha : listaCliente)
        AdicionaMensagemPadrao(pedido, int(kxsql::Key(linha[0])), false);
}

void TPedidoSaidaHandle::GeraMensagensNota(TPedidoSaida& pedido, TPedidoNota& nota)
{
    using namespace pedidosaidamensagens;
    const QVector<int> chaves = MensagensDosItens(nota);

    // Only typed order rows reach the note, keeping their key, kind, text and ordem.
    TPedidoNotaMensagem* doPedido = pedido.GetMensagens();
    if (doPedido->Active() && !doPedido->IsEmpty()) {
        TMarcador marcador(doPedido);
        for (doPedido->First(); !doPedido->Eof(); doPedido->Next()) {
            if (!doPedido->GetFieldAsBoolean(TPedidoNotaMensagem::digitado))
                continue;
            const QString tipo = doPedido->GetFieldAsString(TPedidoNotaMensagem::obs).trimmed();
            // Rows of kind "4" or "5" stay with the order.
            if (tipo == QLatin1String("4") || tipo == QLatin1String("5"))
                continue;
            NovaMensagem(nota, doPedido->GetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao), true, tipo,
                doPedido->GetFieldAsString(TPedidoNotaMensagem::mensagem),
                doPedido->IsFieldNull(TPedidoNotaMensagem::ordem)
                    ? QVariant()
                    : QVariant(doPedido->GetFieldAsInteger(TPedidoNotaMensagem::ordem)));
        }
    }

    // The note's item messages come after the copied typed rows and skip any key one of those rows
    // already carries.
    for (int chave : chaves)
        AdicionaMensagemPadrao(nota, chave, false);

    // The service-order numbers come from the order's items, not the note's.
    if (!ConfigLigada(QStringLiteral("GeraMsgItemOs")))
        return;
    QStringList ordensServico;
    TItemPedidoNota* itens = pedido.GetItems();
    if (itens->Active() && !itens->IsEmpty()) {
        TMarcador marcador(itens);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const qint64 os = itens->GetFieldAsLargeInt(TItemPedidoNota::fk_Os);
            // Repeats are kept in item order: items with OS 12, 12 and 15 give "OS numero(s): 12,
            // 12, 15".
            if (os > 0)
                ordensServico << QString::number(os);
        }
    }
    // Added as a typed kind-"0" row with key 0, which AdicionaMensagemPadrao never looks up, since
    // it ignores keys of 0 or below.
    if (!ordensServico.isEmpty())
        NovaMensagem(nota, 0, true, QStringLiteral("0"),
            QStringLiteral("OS numero(s): ") + ordensServico.join(QStringLiteral(", ")));
}

void TPedidoSaidaHandle::MensagemSeuNossoPedido(
    TPedidoNota& nota, const QString& seusPedidos, const QString& nossosPedidos)
{
    using namespace pedidosaidamensagens;
    const int colunaSeu = nota.IndexOfColumn(QStringLiteral("seuPedido"));
    const int colunaNosso = nota.IndexOfColumn(QStringLiteral("nossoPedido"));
    // An index of 0 counts as missing too.
    if (colunaSeu <= 0 || colunaNosso <= 0)
        throw EKxError(QStringLiteral("-O documento não guarda os números de pedido."));
    // Only the first comma-separated entry is stored in the header, trimmed: "A1, B2" stores "A1".
    const QString seu = seusPedidos.section(QLatin1Char(','), 0, 0).trimmed();
    const QString nosso = nossosPedidos.section(QLatin1Char(','), 0, 0).trimmed();
    nota.SetFieldAsString(colunaSeu, seu);
    nota.SetFieldAsString(colunaNosso, nosso);

    if (!ConfigLigada(QStringLiteral("MsgAutomaticaSeuNossoPedido")))
        return;
    QStringList textos;
    // A side whose list has a comma gets a message of its own with the whole list as passed. A
    // combined message is written only when neither side has a comma and either value is
    // non-blank. With seus "1,2" and nossos "9", only "Seu Pedido : 1,2" is written.
    const bool variosSeus = seusPedidos.contains(QLatin1Char(','));
    const bool variosNossos = nossosPedidos.contains(QLatin1Char(','));
    if (variosSeus)
        textos << QStringLiteral("Seu Pedido : ") + seusPedidos;
    if (variosNossos)
        textos << QStringLiteral("Nosso Pedido : ") + nossosPedidos;
    if (!variosSeus && !variosNossos && (!seu.isEmpty() || !nosso.isEmpty()))
        textos << QStringLiteral("Nosso Pedido : ") + nosso + QStringLiteral(" / ") + QStringLiteral("Seu Pedido : ")
                + seu;
    for (const QString& texto : textos) {
        TPedidoNotaMensagem* mensagens = nota.GetMensagens();
        // Each text takes the last row's ordem plus one, rereading the last row for each text:
        // with a last ordem of 3 the first text gets 4, and an empty set starts at 1.
        int ordem = 0;
        if (mensagens->Active() && !mensagens->IsEmpty()) {
            mensagens->Last();
            ordem = mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem);
        }
        NovaMensagem(nota, 0, true, QStringLiteral("0"), texto, ordem + 1);
    }
}
