/*
 * Posts an internal stock control document by reading its header and items straight from the
 * database by key and handing each item to the stock module and to stock stored procedures.
 * LancaAoGravar and LancaParaImpressao drive the sequence: LancaEstoque creates each item's
 * movements, then AtualizaPrecoMedio optionally runs the recalculation procedure and always runs
 * the recording procedure against each item's first movement; the tree item and the lots follow on
 * save. Every step re-reads the document's saved rows, so items not yet applied are not seen. The
 * static helpers serve item checks, field proposals and collector-file import, sharing only the
 * config switch and decimal reading below.
 */
#include "controleinternoesthandle.h"

#include "dmestoq.h"
#include "estoque.h"
#include "prodcontrolelotehandle.h"

#include "movestoque.h"
#include "movestoquehandle.h"
#include "operfisica.h"
#include "produtodao.h"

#include "config.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxexception.h"
#include "kxsql.h"
#include "pedidonotahandle.h"

#include <QVector>

#include <memory>

const QString TControleInternoEstHandle::MsgSemPreferencia =
    QStringLiteral("-Empresa não possui preferência comercial cadastrada.");
const QString TControleInternoEstHandle::MsgFalhaAtendimento =
    QStringLiteral("Houve uma falha no atendimento, tente novamente.");
const QString TControleInternoEstHandle::MsgFalhaLotes =
    QStringLiteral("Houve uma falha na movimentação dos lotes,\r\nEsse lançamento será excluído. Tente novamente.");
const QString TControleInternoEstHandle::MsgJaImplantado =
    QStringLiteral("-Já foi feita uma implantação de Saldo para este Produto.");
const QString TControleInternoEstHandle::MsgProdutoDesativado =
    QStringLiteral("-O produto esta desativado dentro do Local de Estoque.");
const QString TControleInternoEstHandle::MsgLancamentoItem =
    QStringLiteral("-Não é possível fazer o lançamento do item: \r\n");

const QString TControleInternoEstHandle::PerguntaUltimaCompra =
    QStringLiteral("Atenção! O preço médio para este produto está Zerado.\rDeseja utilizar o Preço da ultima compra ?.");

namespace ControleInternoEstImpl {

// Null or invalid values read as 0 at scale 0, so a NULL quantity or price column posts as zero
// instead of failing. A value already holding a TKxDecimal is taken as is; anything else is parsed
// from its text, and a failed parse raises with that text.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal(0, 0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal lido;
    if (!TKxDecimal::TryParse(valor.toString(), &lido))
        throw EKxError(QStringLiteral("Valor numérico inválido: ") + valor.toString());
    return lido;
}

// A switch is on only when its trimmed value is exactly "1". An empty value, "0", "S" or "true"
// all read as off.
bool Ligado(const char* chave)
{
    return GetConfigGeral()->GetValue(QString::fromLatin1(chave)).toString().trimmed() == QLatin1String("1");
}

// The items of a document in key order: key, product, delivered quantity, unit price.
struct TLinha {
    qint64 Chave = 0;
    QString Produto;
    TKxDecimal Quantidade;
    TKxDecimal Unitario;
};

// Ordering by item key makes the posting and both cost passes visit the items in the same order on
// every call. The product key is trimmed so it matches the keys used in later lookups.
QVector<TLinha> Itens(qint64 documento)
{
    QVector<TLinha> itens;
    for (const kxsql::TRow& r :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT PK_CONTROLEINTERNOADJ, FK_PRODUTO, QTDEENTREGUE, UNITARIO "
                                      "FROM FATCONTROLEINTERNOADJ WHERE FK_CONTROLEINTERNOEST = :DOC "
                                      "ORDER BY PK_CONTROLEINTERNOADJ"),
                       {{QStringLiteral("DOC"), documento}}))
        itens.append({kxsql::Key(r[0]), kxsql::Text(r[1]).trimmed(), Decimal(r[2]), Decimal(r[3])});
    return itens;
}

} // namespace ControleInternoEstImpl


// Only stores the key and the mode; nothing is read here. A missing document is found only when a
// method first runs Cabecalho or Itens. There is no tree item and no tree operation until the
// setters are called.
TControleInternoEstHandle::TControleInternoEstHandle(qint64 documento, TModo modo)
    : m_documento(documento)
    , m_modo(modo)
{
}

// Read fresh on every call, so each method sees the saved header as it is now. The movement type
// is trimmed and upper-cased so that " s" compares equal to "S"; a missing document raises.
TControleInternoEstHandle::TCabecalho TControleInternoEstHandle::Cabecalho() const
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_EMPRESAS, DATA, TIPOMOVIMENTO FROM FATCONTROLEINTERNOEST "
                       "WHERE PK_CONTROLEINTERNOEST = :DOC"),
        {{QStringLiteral("DOC"), m_documento}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Controle interno %1 não encontrado.").arg(m_documento));
    TCabecalho cabecalho;
    cabecalho.Empresa = int(kxsql::Key(linhas[0][0]));
    cabecalho.Data = linhas[0][1].toDate();
    cabecalho.TipoMovimento = kxsql::Text(linhas[0][2]).trimmed().toUpper();
    return cabecalho;
}

// The preference is reached through the document's company in the companies view. No joining row
// gives an empty preference, which LancaEstoque refuses.
QString TControleInternoEstHandle::PreferenciaEmpresa() const
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT E.FK_PREFERENCIA FROM VIEWALLEMPRESAS E "
                                     "INNER JOIN FATCONTROLEINTERNOEST C ON C.FK_EMPRESAS = E.PK_EMPRESAS "
                                     "WHERE C.PK_CONTROLEINTERNOEST = :DOC"),
                      {{QStringLiteral("DOC"), m_documento}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

// Two lookups: the preference, then its method. An empty result at either step answers empty, and
// that empty method is passed unchanged as IN_TIPOTABELA to both procedures.
QString TControleInternoEstHandle::MetodoEstoque() const
{
    const QString preferencia = PreferenciaEmpresa();
    if (preferencia.isEmpty())
        return QString();
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT METODOESTOQUE FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PREF"),
                      {{QStringLiteral("PREF"), preferencia}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

// FIRST 1 stops at the first matching item. The join keeps only items whose document row exists.
bool TControleInternoEstHandle::ProdutoJaImplantado(const QString& produto)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM FATCONTROLEINTERNOADJ A "
                                         "INNER JOIN FATCONTROLEINTERNOEST C "
                                         "ON C.PK_CONTROLEINTERNOEST = A.FK_CONTROLEINTERNOEST "
                                         "WHERE A.FK_PRODUTO = :PRODUTO"),
                          {{QStringLiteral("PRODUTO"), produto}})
                .isEmpty();
}

// The preference is checked before anything is posted. Items are posted one by one, and the first
// one left without a movement raises; earlier items stay posted in the caller's transaction until
// it rolls back.
void TControleInternoEstHandle::LancaEstoque()
{
    if (PreferenciaEmpresa().isEmpty())
        throw EKxError(MsgSemPreferencia);
    for (const ControleInternoEstImpl::TLinha& item : ControleInternoEstImpl::Itens(m_documento)) {
        TEstoque::GeraMovimentoControleInterno(int(item.Chave));
        if (!TEstoque::ExisteMovimentoControleInterno(int(item.Chave)))
            throw EKxError(MsgFalhaAtendimento);
    }
}

// Both posting paths in this file pass recalcula as true. The recording step runs whether or not
// the recalculation ran.
void TControleInternoEstHandle::AtualizaPrecoMedio(bool recalcula)
{
    if (recalcula)
        RecalculaPrecoMedio();
    GravaPrecoMedioItens();
}

// Per item it passes the item key, stock method, company, the delivered quantity, and no note. The
// header is read once before the loop.
void TControleInternoEstHandle::RecalculaPrecoMedio()
{
    const TCabecalho cabecalho = Cabecalho();
    const QString metodo = MetodoEstoque();
    // One shared procedure object serves every item. ClearParams before each call keeps a previous
    // item's values from carrying over.
    TStoredProcEstoque* sp = DmEstoq()->SpPrecoMedioRecalcInterbase;
    for (const ControleInternoEstImpl::TLinha& item : ControleInternoEstImpl::Itens(m_documento)) {
        sp->ClearParams();
        sp->SetParamByName(QStringLiteral("IN_FK_CONTROLEINTERNOADJ"), item.Chave);
        sp->SetParamByName(QStringLiteral("IN_TIPOTABELA"), metodo);
        sp->SetParamByName(QStringLiteral("IN_FK_EMPRESAS"), cabecalho.Empresa);
        sp->SetParamByName(QStringLiteral("IN_FK_NOTAFISCAL"), QVariant());
        sp->SetParamByName(QStringLiteral("IN_FK_PRODUTO"), item.Produto);
        sp->SetParamByName(QStringLiteral("IN_QTDE"), QVariant::fromValue(item.Quantidade));
        sp->ExecProc();
    }
}

void TControleInternoEstHandle::GravaPrecoMedioItens()
{
    const TCabecalho cabecalho = Cabecalho();
    // An exit "S" is recorded as "VE"; any other type, such as entry "E" or return "D", is
    // recorded as "CO".
    const QString tipo = cabecalho.TipoMovimento == QLatin1String("S") ? QStringLiteral("VE") : QStringLiteral("CO");
    // The item's own price goes to the procedure only in the balance modes, with a tree operation,
    // or for returns "D". An ordinary entry or exit without a tree sends 0.0000.
    const bool comPreco = m_modo != TModo::Ordinario || m_usaOperacaoArvore
                          || cabecalho.TipoMovimento == QLatin1String("D");
    for (const ControleInternoEstImpl::TLinha& item : ControleInternoEstImpl::Itens(m_documento)) {
        const QVector<kxsql::TRow> movimentos = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT PK_MOVESTOQUE FROM FATMOVESTOQUE WHERE FK_CONTROLEINTERNOADJ = :ITEM "
                           "ORDER BY PK_MOVESTOQUE"),
            {{QStringLiteral("ITEM"), item.Chave}});
        // An item without any movement records no cost and is skipped silently. LancaEstoque
        // already refuses that case on its path.
        if (movimentos.isEmpty())
            continue;
        // Rescaling fixes four decimals, so 12.5 goes as 12.5000.
        const TKxDecimal unitario = comPreco ? item.Unitario.Rescaled(4) : TKxDecimal(0, 4);
        // The item is tied to its lowest-keyed movement. Note and origin note go as 0 because the
        // item comes from no fiscal note.
        ExecutaPrecoMedio(cabecalho.Empresa, 0, 0, item.Chave, kxsql::Key(movimentos[0][0]), unitario,
                          item.Quantidade, tipo, item.Produto, cabecalho.Data);
    }
}

// The stock method is queried again on every call, costing two lookups per item. The client is
// always passed as null.
void TControleInternoEstHandle::ExecutaPrecoMedio(int empresa, qint64 nota, qint64 notaOrigem, qint64 item,
                                                  qint64 movimento, const TKxDecimal& unitario,
                                                  const TKxDecimal& quantidade, const QString& tipo,
                                                  const QString& produto, const QDate& data)
{
    TStoredProcEstoque* sp = DmEstoq()->SpPrecoMedioInterbase;
    sp->ClearParams();
    sp->SetParamByName(QStringLiteral("IN_TIPOTABELA"), MetodoEstoque());
    sp->SetParamByName(QStringLiteral("IN_DATALANCAMENTO"), data);
    sp->SetParamByName(QStringLiteral("IN_FK_EMPRESAS"), empresa);
    sp->SetParamByName(QStringLiteral("IN_FK_CLIFOR"), QVariant());
    sp->SetParamByName(QStringLiteral("IN_FK_NOTAFISCAL"), nota);
    sp->SetParamByName(QStringLiteral("IN_FK_NOTAFISCALORIGEM"), notaOrigem);
    sp->SetParamByName(QStringLiteral("IN_FK_PRODUTO"), produto);
    sp->SetParamByName(QStringLiteral("IN_TIPO"), tipo);
    sp->SetParamByName(QStringLiteral("IN_QTDE"), QVariant::fromValue(quantidade));
    sp->SetParamByName(QStringLiteral("IN_FK_CONTROLEINTERNOADJ"), item);
    sp->SetParamByName(QStringLiteral("IN_PRECOUNITARIO"), QVariant::fromValue(unitario));
    sp->SetParamByName(QStringLiteral("IN_FK_MOVESTOQUE"), movimento);
    sp->ExecProc();
}

// A document waiting for a guide, or any document while the protocol switch is on, posts no items
// or cost here; LancaParaImpressao does that later. The tree movements and the lot control still
// run on every save.
void TControleInternoEstHandle::LancaAoGravar(bool comGuia)
{
    if (!comGuia && !ControleInternoEstImpl::Ligado("UsaProtocoloControleInterno")) {
        LancaEstoque();
        if (m_modo != TModo::InventarioRotativo)
            AtualizaPrecoMedio(true);
    }
    // The tree exit runs independently of the guide and protocol branch above.
    if (m_itemArvore)
        LancaArvore();
    // The movement type decides the lot direction. A count above 0 from ControlaLotes is treated
    // as failure and raises, so the caller's save is rolled back.
    if (ControleInternoEstImpl::Ligado("RegistroPorLote")) {
        const QString sentido = Cabecalho().TipoMovimento;
        if (TProdControleLoteHandle::ControlaLotes(sentido, QStringLiteral("CI"), QStringLiteral("CI"), m_documento,
                                                   false) > 0)
            throw EKxError(MsgFalhaLotes);
    }
}

// Unlike LancaAoGravar, this path recalculates and records the cost even in rotating-count mode.
// If either step raises, Commit is never reached.
void TControleInternoEstHandle::LancaParaImpressao()
{
    TKxTransacao transacao;
    LancaEstoque();
    AtualizaPrecoMedio(true);
    transacao.Commit();
}

// The order of checks is the order of refusals. The implantation check comes first and skips an
// empty product itself; the ImplantaSaldo switch allows a repeated implantation.
void TControleInternoEstHandle::ValidaItem(TItem& item, const QString& tipoMovimento, TModo modo,
                                           bool centroCustoPorProduto)
{
    if (modo != TModo::Ordinario && item.Novo && !item.Produto.isEmpty() && ProdutoJaImplantado(item.Produto)
        && !ControleInternoEstImpl::Ligado("ImplantaSaldo"))
        throw EKxError(MsgJaImplantado);
    if (item.Produto.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Você não pode gravar sem informar o produto."));
    if (item.Operacao <= 0)
        throw EKxError(QStringLiteral("-Informe a operação física do item."));
    if (!TPedidoNotaHandle::ProdutoAtivoNoLocal(item.Operacao, item.Produto))
        throw EKxError(MsgProdutoDesativado);
    if (item.QtdeSolicitada.IsZero())
        throw EKxError(QStringLiteral("-Informe a quantidade solicitada do item."));
    if (centroCustoPorProduto && modo == TModo::Ordinario && item.CentroCusto <= 0)
        throw EKxError(QStringLiteral("-Informe o centro de custo do item."));
    // Example: an exit requested 10 and delivered 0 becomes delivered 10. An entry delivered 7 of
    // 10 is overwritten to 10.
    if (tipoMovimento == QLatin1String("E") || item.QtdeEntregue.IsZero())
        item.QtdeEntregue = item.QtdeSolicitada;
    // The stock check runs only when the requested quantity changed. A new item has a previous
    // value of 0, and its requested quantity cannot be 0 by this point, so a new item is always
    // checked. The check uses the delivered quantity, not the requested one.
    if (item.QtdeSolicitada != item.QtdeSolicitadaAnterior) {
        QString motivo;
        if (!TEstoque::ValidaBaixa(item.Produto, item.Operacao, item.QtdeEntregue, motivo, QStringLiteral("D")))
            throw EKxError(MsgLancamentoItem + motivo);
    }
}

// Example in a rotating count: counted 8 with a free balance of 5 posts 3, while counted 2 posts
// -3. Other modes, or an operation without lines, post the count itself.
TKxDecimal TControleInternoEstHandle::QuantidadeBalanco(TModo modo, const QString& produto, int operacao,
                                                        const TKxDecimal& contada, const QDate& data)
{
    if (modo != TModo::InventarioRotativo)
        return contada;
    // Only the first line of the operation gives the place; any further lines are ignored.
    std::unique_ptr<TKxDataSet> linhas = TEstoque::LinhasOperacaoFisica(operacao);
    if (!linhas || linhas->IsEmpty())
        return contada;
    linhas->First();
    const int local = linhas->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->AsInteger();
    return contada - TEstoque::SaldoDisponivel(produto, local, data);
}

// Both queries share the same parameters. Exactly one default row is needed. With two defaults, or
// none, the lowest-keyed row of any kind is proposed; with no rows, 0 is proposed.
int TControleInternoEstHandle::CentroCustoProposto(const QString& produto, int empresa)
{
    const QVariantMap params{{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("EMPRESA"), empresa}};
    const QVector<kxsql::TRow> padroes = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_CENTROCUSTO FROM FATCCPRODUTO WHERE FK_PRODUTO = :PRODUTO "
                       "AND FK_EMPRESAS = :EMPRESA AND PADRAO = '1'"),
        params);
    if (padroes.size() == 1)
        return int(kxsql::Key(padroes[0][0]));
    const QVector<kxsql::TRow> primeiros = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 FK_CENTROCUSTO FROM FATCCPRODUTO WHERE FK_PRODUTO = :PRODUTO "
                       "AND FK_EMPRESAS = :EMPRESA ORDER BY PK_CCPRODUTO"),
        params);
    return primeiros.isEmpty() ? 0 : int(kxsql::Key(primeiros[0][0]));
}

// Example for "AB-0123": the bar code is searched first, then the product key "AB-0123", then the
// key "0123". A blank input answers empty without any query.
QString TControleInternoEstHandle::ProdutoColetor(const QString& identificador)
{
    const QString texto = identificador.trimmed();
    if (texto.isEmpty())
        return QString();
    const QVector<kxsql::TRow> porBarra = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_PRODUTO FROM FATPRODUTO WHERE CODIGOBARRA = :T ORDER BY PK_PRODUTO DESC"),
        {{QStringLiteral("T"), texto}});
    if (!porBarra.isEmpty())
        return kxsql::Text(porBarra[0][0]).trimmed();
    QString digitos;
    for (const QChar c : texto)
        if (c.isDigit())
            digitos += c;
    // When the text holds only digits, both keys are equal and the same lookup runs twice. An
    // empty digits key is skipped.
    for (const QString& chave : {texto, digitos}) {
        if (chave.isEmpty())
            continue;
        const QVector<kxsql::TRow> porChave =
            kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT PK_PRODUTO FROM FATPRODUTO WHERE PK_PRODUTO = :T"),
                          {{QStringLiteral("T"), chave}});
        if (!porChave.isEmpty())
            return kxsql::Text(porChave[0][0]).trimmed();
    }
    return QString();
}

// Blank lines are skipped without a warning. Each line is parsed inside its own try, so a bad line
// adds one warning and reading continues.
QVector<TControleInternoEstHandle::TLinhaColetor>
TControleInternoEstHandle::LeColetor(const QStringList& linhas, bool implantacao, QStringList& avisos)
{
    QVector<TLinhaColetor> lidas;
    for (const QString& linha : linhas) {
        if (linha.trimmed().isEmpty())
            continue;
        try {
            const QStringList campos = linha.split(QLatin1Char('|'));
            // Implantation needs the fifth price field. A four-field line is refused there but
            // accepted in the other modes, where the price stays unread.
            if (campos.size() < 4 || (implantacao && campos.size() < 5))
                throw EKxError(QStringLiteral("linha incompleta: ") + linha);
            TLinhaColetor lida;
            lida.Documento = campos[0].trimmed();
            bool ok = false;
            lida.Operacao = campos[1].trimmed().toInt(&ok);
            if (!ok)
                throw EKxError(QStringLiteral("operação física inválida: ") + campos[1].trimmed());
            if (!TKxDecimal::TryParse(campos[3].trimmed(), &lida.Contada))
                throw EKxError(QStringLiteral("quantidade inválida: ") + campos[3].trimmed());
            if (implantacao && !TKxDecimal::TryParse(campos[4].trimmed(), &lida.Unitario))
                throw EKxError(QStringLiteral("preço inválido: ") + campos[4].trimmed());
            // The product is looked up last, so a bad operation, count or price is reported before
            // any database query. The warning names the text as the collector wrote it.
            lida.Produto = ProdutoColetor(campos[2]);
            if (lida.Produto.isEmpty()) {
                avisos << QStringLiteral("Produto: ") + campos[2].trimmed() + QStringLiteral(", não cadastrado no Sistema.");
                continue;
            }
            lidas.append(lida);
        } catch (const EKxError& erro) {
            avisos << QStringLiteral("Falha na importação ") + erro.Message();
        }
    }
    return lidas;
}

// No tree item, or a tree exit operation of 0 or less, does nothing. An operation key that does
// not load raises before any movement is generated.
void TControleInternoEstHandle::LancaArvore() const
{
    if (!m_itemArvore || m_itemArvore->OperacaoSaida <= 0)
        return;
    const TItemArvore& item = *m_itemArvore;
    TOperFisica operacao;
    if (!operacao.LoadByPk(item.OperacaoSaida) || operacao.IsEmpty())
        throw EKxError(QStringLiteral("-Operação física %1 não encontrada.").arg(item.OperacaoSaida));
    const QVector<kxsql::TRow> produto =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                      {{QStringLiteral("PRODUTO"), item.Produto}});
    const QString descricao = produto.isEmpty() ? QString() : kxsql::Text(produto[0][0]).trimmed();
    // The history joins the document key and the short description and is cut to 60 characters, so
    // a long description loses its end.
    const QString historico = (QStringLiteral("CONTROLE INTERNO Nº. ") + QString::number(m_documento) +
                               QStringLiteral(" - ") + descricao)
                                  .left(60);
    // Movements are dated at midnight of the document's date, read fresh from the header.
    std::unique_ptr<TMovEstoque> movimentos = TMovEstoqueHandle::GeraMovimentos(
        &operacao, item.Produto, item.Unidade, QDateTime(Cabecalho().Data, QTime(0, 0)), item.Quantidade,
        item.Unitario, item.Documento, historico, false);
    movimentos->ApplyUpdates(0);
}

// The key is trimmed before the lookup, so " P1 " finds "P1".
QString TControleInternoEstHandle::UnidadeProduto(const QString& produto)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                      {{QStringLiteral("PRODUTO"), produto.trimmed()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

// The question is asked only when the average cost is zero. Declining it returns that zero.
TKxDecimal TControleInternoEstHandle::PrecoDevolucao(const QString& produto, int empresa)
{
    const TKxDecimal medio = TProdutoDAO::GetCustoMedioUnitario(produto, empresa);
    if (!medio.IsZero() || Pergunta(PerguntaUltimaCompra) != IDYES)
        return medio;
    return TProdutoDAO::GetUltimoPrecoCompra(produto, empresa);
}

// Example: unit price 2.5 with delivered 0 and requested 4 gives 10, then money-mask rounding.
TKxDecimal TControleInternoEstHandle::TotalDoUnitario(const TKxDecimal& unitario, const TKxDecimal& entregue,
                                                      const TKxDecimal& solicitada)
{
    return RoundByMask(ValueMask(), unitario * (entregue.IsZero() ? solicitada : entregue));
}

// Example: a total of 10 on an entry with requested 4 gives 2.5, whatever was delivered, before
// money-mask rounding. A zero quantity answers 0 instead of dividing.
TKxDecimal TControleInternoEstHandle::UnitarioDoTotal(const TKxDecimal& total, const QString& tipoMovimento,
                                                      const TKxDecimal& entregue, const TKxDecimal& solicitada)
{
    const TKxDecimal quantidade = tipoMovimento == QLatin1String("E") ? solicitada : entregue;
    if (quantidade.IsZero())
        return TKxDecimal(0, 0);
    return RoundByMask(ValueMask(), total.Dividido(quantidade, 10));
}
