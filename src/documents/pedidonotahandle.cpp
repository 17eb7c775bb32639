/*
 * Collects helper routines around an order or note that read related tables and adjust its items,
 * instalments and totals. Most of them query the default connection through parameterized
 * kxsql::Select and use only the first row. Two pieces of file-level state are shared: an optional
 * override of the divergence log path, and an IBPT rate cache that exists only while the
 * TEscopoIbpt that created it is alive. Routines that walk the items usually post a pending edit
 * first and restore the current row afterwards.
 */
#include "pedidonotahandle.h"

#include "itempedidonota.h"
#include "pedidonota.h"
#include "pedidonotacondpagto.h"
#include "pedidonotanaturezaextra.h"
#include "pedidonotatotais.h"

#include "cooperador.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace pedidonotahandle {

// Empty means ArquivoLogDivergencia chooses the default location.
QString g_arquivoLog;

// The rates read while a TEscopoIbpt lives, by kind, product and state; an
// empty row is a look-up that found nothing.
QHash<QString, QVector<QVariant>>* g_ibptDoEscopo = nullptr;

// A null value gives 0 at scale 4; any other value is parsed from its trimmed text, whatever its
// database type.
TKxDecimal DecimalDe(const QVariant& valor)
{
    TKxDecimal decimal(0, 4);
    if (!valor.isNull())
        TKxDecimal::TryParse(valor.toString().trimmed(), &decimal);
    return decimal;
}

QString UfEmpresa(TPedidoNota* pedidoNota)
{
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    // A missing or empty company gives an empty UF, and the rate queries then search with that UF.
    return empresa && !empresa->IsEmpty() ? empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed() : QString();
}

} // namespace pedidonotahandle

bool TPedidoNotaHandle::ProdutoAtivoLocal(int operFisica, const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PLE.ATIVO FROM FATOPERFISICAADJ ADJ "
                       "JOIN FATPRODLOCALEST PLE ON PLE.FK_LOCALESTOQUE = ADJ.FK_LOCALESTOQUE "
                       "WHERE ADJ.FK_OPERFISICA = :OPERFISICA AND PLE.FK_PRODUTO = :PRODUTO "
                       "ORDER BY ADJ.PK_OPERFISICAADJ, PLE.PK_PRODLOCALEST"),
        {{QStringLiteral("OPERFISICA"), operFisica}, {QStringLiteral("PRODUTO"), produto}});
    // A product with no stock-location row for the operation counts as active; otherwise only the
    // first row's ATIVO decides, with "1" after trimming as active and null or anything else as
    // inactive.
    if (linhas.isEmpty())
        return true;
    return !linhas[0][0].isNull() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

void TPedidoNotaHandle::ValidaProdutosAtivosLocal(TPedidoNota* pedidoNota)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    if (!items || !items->Active() || items->IsEmpty())
        return;
    // The pending edit is posted first, so its product and operation are the ones checked.
    if (items->IsEditing())
        items->Post();
    // The first inactive product throws with its code, and the bookmark is restored on that path
    // as well.
    items->PushBookmark();
    try {
        for (items->First(); !items->Eof(); items->Next()) {
            const QString produto = items->GetFieldAsString(TItemPedidoNota::fk_produto);
            if (!ProdutoAtivoLocal(items->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), produto))
                throw EKxError(QStringLiteral("-O produto ") + produto.trimmed() +
                               QStringLiteral(" está desativado dentro do Local de Estoque."));
        }
    } catch (...) {
        items->PopBookmark();
        throw;
    }
    items->PopBookmark();
}

TKxDecimal TPedidoNotaHandle::PesoEmbalagem(const QString& embalagem, const TKxDecimal& quantidade)
{
    return PesoEmbalagem(LinhaEmbalagem(embalagem), quantidade);
}

QVector<QVariant> TPedidoNotaHandle::LinhaEmbalagem(const QString& embalagem)
{
    // A blank code skips the query; an unknown code gives an empty row, which PesoEmbalagem turns
    // into 0.
    if (embalagem.trimmed().isEmpty())
        return {};
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PESO, CAPACIDADE FROM FATEMBALAGEM WHERE PK_EMBALAGEM = :EMBALAGEM"),
        {{QStringLiteral("EMBALAGEM"), embalagem}});
    if (linhas.isEmpty())
        return {};
    return linhas[0];
}

TKxDecimal TPedidoNotaHandle::PesoEmbalagem(const QVector<QVariant>& linha, const TKxDecimal& quantidade)
{
    if (linha.size() < 2)
        return TKxDecimal();
    const TKxDecimal capacidade = pedidonotahandle::DecimalDe(linha[1]);
    // A capacity of 0 or below gives 0 instead of dividing by it.
    if (capacidade <= TKxDecimal())
        return TKxDecimal();
    // The weight is PESO × quantity / CAPACIDADE, divided at 10 decimals and rounded to 4; PESO
    // 25, CAPACIDADE 50 and quantity 10 give 5.0000.
    return RoundDecimals((pedidonotahandle::DecimalDe(linha[0]) * quantidade).Dividido(capacidade, 10), 4);
}

void TPedidoNotaHandle::CarregaIbpt(TPedidoNota* pedidoNota, bool servico)
{
    // The method reads and writes whichever item row is current.
    TItemPedidoNota* item = pedidoNota->GetItems();
    const QString uf = pedidonotahandle::UfEmpresa(pedidoNota);
    const QString produto = item->GetFieldAsString(TItemPedidoNota::fk_produto);
    // Services match IPBTAX on the NBS of their service code and take the municipal rate; products
    // match on the NCM of their fiscal classification and take the state rate. Both take the first
    // row for the UF by key.
    const QString sql = servico
        ? QStringLiteral("SELECT I.ALIQFED, I.ALIQIMPORT, I.ALIQMUN FROM FATPRODUTO P "
                         "JOIN LFCODIGOSERVICO S ON S.PK_CODIGOSERVICO = P.FK_CODIGOSERVICO "
                         "JOIN IPBTAX I ON I.NCM = S.NBS "
                         "WHERE P.PK_PRODUTO = :PRODUTO AND I.UF = :UF ORDER BY I.PK_IPBTAX")
        : QStringLiteral("SELECT I.ALIQFED, I.ALIQIMPORT, I.ALIQEST FROM FATPRODUTO P "
                         "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                         "JOIN IPBTAX I ON I.NCM = C.CLASSIFICACAO "
                         "WHERE P.PK_PRODUTO = :PRODUTO AND I.UF = :UF ORDER BY I.PK_IPBTAX");
    QVector<QVariant> linha;
    QHash<QString, QVector<QVariant>>* escopo = pedidonotahandle::g_ibptDoEscopo;
    // Cache key of kind, UF and product, such as "P|SP|123", so product and service rates for one
    // product don't collide.
    const QString chave = (servico ? QStringLiteral("S|") : QStringLiteral("P|")) + uf + QLatin1Char('|') + produto;
    const auto lida = escopo ? escopo->constFind(chave) : QHash<QString, QVector<QVariant>>::const_iterator();
    if (escopo && lida != escopo->constEnd()) {
        linha = lida.value();
    } else {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(), sql, {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("UF"), uf}});
        if (!linhas.isEmpty())
            linha = linhas[0];
        // An empty result is cached too, so a missing rate is not queried again while the scope
        // lives.
        if (escopo)
            escopo->insert(chave, linha);
    }
    // With no rate row, the item is left untouched and not even put into edit.
    if (linha.size() < 3)
        return;
    // An edit already open is kept; the rates are written without a Post, which is left to the
    // caller.
    if (!item->IsEditing())
        item->Edit();
    item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxFed, pedidonotahandle::DecimalDe(linha[0]));
    item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxImport, pedidonotahandle::DecimalDe(linha[1]));
    item->SetFieldDecimal(servico ? TItemPedidoNota::AliqNBS : TItemPedidoNota::AliqIpbtaxEst,
                          pedidonotahandle::DecimalDe(linha[2]));
}

TPedidoNotaHandle::TEscopoIbpt::TEscopoIbpt()
{
    // With nested scopes, only the outermost one creates and owns the cache; inner scopes reuse
    // it.
    if (pedidonotahandle::g_ibptDoEscopo)
        return;
    pedidonotahandle::g_ibptDoEscopo = new QHash<QString, QVector<QVariant>>();
    m_dono = true;
}

TPedidoNotaHandle::TEscopoIbpt::~TEscopoIbpt()
{
    // Only the owner deletes the cache, so it lives until the outermost scope ends.
    if (!m_dono)
        return;
    delete pedidonotahandle::g_ibptDoEscopo;
    pedidonotahandle::g_ibptDoEscopo = nullptr;
}

void TPedidoNotaHandle::CarregaIbptServico(TPedidoNota* pedidoNota)
{
    CarregaIbpt(pedidoNota, true);
}

void TPedidoNotaHandle::CarregaIbptProduto(TPedidoNota* pedidoNota)
{
    CarregaIbpt(pedidoNota, false);
}

void TPedidoNotaHandle::RegravaItens(TPedidoNota* pedidoNota)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    if (!items || !items->Active() || items->IsEmpty())
        return;
    if (items->IsEditing())
        items->Post();
    items->PushBookmark();
    try {
        // Each row is edited and posted with no field changed here, so every item goes through its
        // post handling again.
        for (items->First(); !items->Eof(); items->Next()) {
            items->Edit();
            items->Post();
        }
    } catch (...) {
        items->PopBookmark();
        throw;
    }
    items->PopBookmark();
}

bool TPedidoNotaHandle::SemNaturezaExtra(TPedidoNota* pedidoNota)
{
    TPedidoNotaNaturezaExtra* naturezas = pedidoNota->GetNaturezaExtra();
    // A missing, closed or empty child all count as having no extra nature.
    return !naturezas || !naturezas->Active() || naturezas->IsEmpty();
}

QString TPedidoNotaHandle::GetOperFisicaEmpresa(int empresa, const QString& formula)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_OPERFISICA FROM FATMACROOPERFISICAEMPRESA "
                       "WHERE FK_EMPRESA = :EMPRESA AND FK_MACRO = :FORMULA ORDER BY PK_MACROOPERFISICAEMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("FORMULA"), formula}});
    // The first row by key decides; no row or a null value gives an empty string.
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return QString();
    return linhas[0][0].toString().trimmed();
}

TKxDecimal TPedidoNotaHandle::GetAliquotaIssMunicipio(int municipio, const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT ALIQUOTAISS FROM ALLMUNICIPIOPRODUTO "
                       "WHERE FK_MUNICIPIO = :MUNICIPIO AND FK_PRODUTO = :PRODUTO"),
        {{QStringLiteral("MUNICIPIO"), municipio}, {QStringLiteral("PRODUTO"), produto}});
    // No row gives 0 at scale 4, and a null ALIQUOTAISS also becomes 0 through DecimalDe.
    return linhas.isEmpty() ? TKxDecimal(0, 4) : pedidonotahandle::DecimalDe(linhas[0][0]);
}

TKxDecimal TPedidoNotaHandle::GetAliquotaIssProduto(const QString& produto)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT ALIQISS FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                      {{QStringLiteral("PRODUTO"), produto}});
    return linhas.isEmpty() ? TKxDecimal(0, 4) : pedidonotahandle::DecimalDe(linhas[0][0]);
}

int TPedidoNotaHandle::GetGrupoProduto(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FK_GRUPOPROD FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
        {{QStringLiteral("PRODUTO"), produto}});
    // An unknown product or a null group gives 0.
    return linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toInt();
}

bool TPedidoNotaHandle::ValidaRateioCondPagto(TPedidoNota* pedidoNota)
{
    TPedidoNotaCondPagto* parcelas = pedidoNota->GetCondPagtoCustom();
    if (!parcelas || !parcelas->Active() || parcelas->IsEmpty())
        return true;
    if (parcelas->IsEditing())
        parcelas->Post();
    TKxDecimal soma(0, 4);
    parcelas->PushBookmark();
    // The sum reads the stored valor, not GetValorParcela, so a row set only by percentage counts
    // as 0 until its value has been written.
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        soma += parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor);
    parcelas->PopBookmark();
    const TKxDecimal total = pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    TKxDecimal tolerancia(0, 4);
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // Without a session company, the tolerance stays 0 and the sum must equal the total exactly;
    // with a total of 1000.00 and a tolerance of 0.05, sums from 999.95 to 1000.05 pass.
    if (empresa && !empresa->IsEmpty())
        tolerancia = empresa->GetPrefComercial()->GetFieldAsDecimal(TPrefComercial::ToleranciaCondCustom);
    if (soma < total - tolerancia || soma > total + tolerancia) {
        // The check shows the message and returns false without throwing; the caller decides what
        // follows.
        Mensagem(QStringLiteral("Rateio da Cond. de Pagamento difere do total da Nota."), 0);
        return false;
    }
    return true;
}

namespace pedidonotahandle {

TKxDecimal ParteDoItem(TPedidoNota* pedidoNota, int coluna)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    const TKxDecimal valor = pedidoNota->GetFieldAsDecimal(coluna);
    if (valor.IsZero() || !items || !items->Active() || items->IsEmpty())
        return TKxDecimal(0, 4);
    // RecNo is 1-based, so it is turned into an index into the shares from RateioDespesa; an index
    // outside them, like a zero header value, gives 0.
    const int indice = items->GetInternalDataSet()->RecNo() - 1;
    const QVector<TKxDecimal> partes = TPedidoNotaTotais::RateioDespesa(pedidoNota, valor);
    return indice >= 0 && indice < partes.size() ? partes[indice] : TKxDecimal(0, 4);
}

} // namespace pedidonotahandle

TKxDecimal TPedidoNotaHandle::RateioFrete(TPedidoNota* pedidoNota)
{
    return pedidonotahandle::ParteDoItem(pedidoNota, TPedidoNota::vlrFrete);
}

TKxDecimal TPedidoNotaHandle::RateioSeguro(TPedidoNota* pedidoNota)
{
    return pedidonotahandle::ParteDoItem(pedidoNota, TPedidoNota::vlrSeguro);
}

TKxDecimal TPedidoNotaHandle::RateioOutrasDesp(TPedidoNota* pedidoNota)
{
    return pedidonotahandle::ParteDoItem(pedidoNota, TPedidoNota::vlrOutrasDesp);
}

bool TPedidoNotaHandle::LicencaQuimicaVencida(int cliente)
{
    // A licence is good through its validity date, by the server's clock.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 1 FROM LICENCAQUIMICA L "
                       "JOIN ALLCLIFOR C ON C.PK_CLIFOR = L.FK_CLIFOR "
                       "WHERE L.FK_CLIFOR = :CLIENTE AND L.VALIDADE < CURRENT_DATE"),
        {{QStringLiteral("CLIENTE"), cliente}});
    // Any expired licence of the client gives true; licences whose client row is missing from
    // ALLCLIFOR are not counted because of the join.
    return !linhas.isEmpty();
}

QString TPedidoNotaHandle::ArquivoLogDivergencia()
{
    // An explicit path wins; otherwise LogNf.txt goes next to the executable when that folder is
    // writable, or in the app-data location. The choice is made again on every call.
    if (!pedidonotahandle::g_arquivoLog.isEmpty())
        return pedidonotahandle::g_arquivoLog;
    const QString pasta = QCoreApplication::applicationDirPath();
    const QFileInfo info(pasta);
    if (!pasta.isEmpty() && info.isDir() && info.isWritable())
        return QDir(pasta).filePath(QStringLiteral("LogNf.txt"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("LogNf.txt"));
}

void TPedidoNotaHandle::SetArquivoLogDivergencia(const QString& arquivo)
{
    pedidonotahandle::g_arquivoLog = arquivo;
}

bool TPedidoNotaHandle::GravaLogDivergencia(TPedidoNota* pedidoNota, const TKxDecimal& totalAnterior)
{
    const TKxDecimal totalAtual = pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeral);
    const QString anterior = TPedidoNotaTotais::FormataValor(RoundDecimals(totalAnterior, 2));
    const QString atual = TPedidoNotaTotais::FormataValor(RoundDecimals(totalAtual, 2));
    // The totals are compared as formatted 2-decimal texts, so a difference that vanishes when
    // rounded to cents is not logged.
    if (anterior == atual)
        return true;
    TCooperador* usuario = GetCooperador();
    const QString linha = QStringLiteral("DtLog: ") +
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" NF: ") +
        pedidoNota->GetFieldAsString(TPedidoNota::numero) + QStringLiteral(", PK: ") +
        pedidoNota->PKValue().toString() + QStringLiteral(" ,gerada em: ") +
        pedidoNota->GetFieldAsDateTime(TPedidoNota::dataGeracao).date().toString(QStringLiteral("dd/MM/yyyy")) +
        QStringLiteral(" ,divergencia no Valor Total") + QStringLiteral(" ,Vrl. Original: ") + anterior +
        QStringLiteral(" Vlr. Recalc.: ") + atual + QStringLiteral(" Colaborador: ") +
        (usuario ? usuario->Nome() : QString());
    const QString arquivo = ArquivoLogDivergencia();
    // The folder is created first, since the app-data location may not exist yet.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile log(arquivo);
    // Append adds one line per divergence; success needs every byte written and the flush to
    // succeed.
    bool gravou = log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    if (gravou) {
        const QByteArray bytes = (linha + QLatin1Char('\n')).toUtf8();
        gravou = log.write(bytes) == bytes.size();
        gravou = log.flush() && gravou;
        log.close();
    }
    // A failure shows the message and returns false without throwing.
    if (!gravou)
        Mensagem(QStringLiteral("A Nota apresentou divergencias de valores, mais não conseguiu gerar o log.\r\n"
                                "Verifique seu direito de acesso a pasta do Sistem."));
    return gravou;
}

QString TPedidoNotaHandle::NumeroCotacao(TPedidoNota* pedidoNota)
{
    // No document, a closed one or an empty one gives "0", the same as a document without a
    // quotation.
    if (!pedidoNota || !pedidoNota->Active() || pedidoNota->IsEmpty())
        return QStringLiteral("0");
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 ci.FK_COTACAO FROM ITEMPEDIDONOTA i "
                       "INNER JOIN COTACAOITEMLINKITEMPEDIDO l ON (l.FK_ITEMPEDIDONOTA = i.PK_ITEMPEDIDONOTA) "
                       "INNER JOIN COTACAOITEM ci ON (ci.PK_COTACAOITEM = l.FK_COTACAOITEM) "
                       "WHERE i.FK_PEDIDONOTA = :PEDIDO ORDER BY i.NUMEROITEM, i.PK_ITEMPEDIDONOTA"),
        {{QStringLiteral("PEDIDO"), pedidoNota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)}});
    // Only items linked to a quotation item are joined; the first by item number and then by key
    // decides, and a null result gives "0".
    if (linhas.isEmpty() || linhas.first().value(0).isNull())
        return QStringLiteral("0");
    return QString::number(linhas.first().value(0).toLongLong());
}

void TPedidoNotaHandle::PostaItens(TPedidoNota* pedidoNota)
{
    TItemPedidoNota* itens = pedidoNota ? pedidoNota->GetItems() : nullptr;
    // Unlike RegravaItens, this routine does not check for an empty list and does not restore the
    // position; the list is left past its last row.
    if (!itens || !itens->Active())
        return;
    if (itens->IsEditing())
        itens->Post();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->Edit();
        itens->Post();
    }
}
