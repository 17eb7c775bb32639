/*
 * Builds the SQL of the purchasing map for five kinds of document. Each query is anchored on its
 * own document and joined back and forward along the chain from requisition items through request,
 * quotation and order items to note items. Selecao gives the column list, the join fragments are
 * shared constants plus Requisicao, and Comando binds the company and the key as parameters. The
 * fragments name tables by fixed aliases, so each one may only be appended after the joins that
 * define the aliases it reads. TMapaComprasFacade picks the query and the title by the kind's code
 * and parses the typed key.
 */
#include "mapacomprasdao.h"

namespace {

// The kinds of column list: the maps by requisition, request and order, the
// quotation map (its own order, shown under display titles) and the note map
// (without the requisition's approval).
enum class TLista { Padrao, Cotacao, Nota };

// The columns of the map. With `duasOrigens` the requisition and request
// columns show the value reached through the request link, else the one
// reached through the quotation (the order map).
QString Selecao(TLista lista, bool duasOrigens = false)
{
    // With duasOrigens a column reads its alias and the same alias with "2", so ("RM", "PK_RM",
    // "PK_RM") gives "COALESCE(RM.PK_RM, RM2.PK_RM) AS PK_RM"; every alias passed here therefore
    // needs a "2" twin among the order map's joins.
    const auto v = [duasOrigens](const char* alias, const char* coluna, const char* nome) {
        const QString a = QLatin1String(alias);
        const QString c = QLatin1String(coluna);
        const QString valor = duasOrigens ? QStringLiteral("COALESCE(") + a + QLatin1Char('.') + c +
                                                QStringLiteral(", ") + a + QStringLiteral("2.") + c +
                                                QLatin1Char(')')
                                          : a + QLatin1Char('.') + c;
        return valor + QStringLiteral(" AS ") + QLatin1String(nome);
    };
    // Expressions written out in full and never doubled: the schedules, which the order map
    // already joins on a COALESCE of both item keys, and the quotation, order and note columns,
    // which have a single source.
    const auto d = [](const char* expressao, const char* nome) {
        return QLatin1String(expressao) + QStringLiteral(" AS ") + QLatin1String(nome);
    };
    // The column order is positional for the quotation map: its list has 43 columns and
    // TitulosMapaCotacao has 43 titles, matched one to one, so a column added or moved there needs
    // its title at the same place.
    QStringList colunas = {v("RM", "PK_RM", "PK_RM"), v("RM", "DATA", "DATA_RM")};
    if (lista != TLista::Nota)
        colunas << v("RM", "DATAAPROVACAO", "DATAAPROVACAO_RM");
    colunas << v("RMF", "DESCRICAO", "FINALIDADE_RM") << v("RMS", "DESCRICAO", "STATUS_RM")
            << v("RM", "SOLICITANTE", "SOLICITANTE_RM") << v("RMI", "PK_RMITEM", "PK_RMITEM")
            << v("PRM", "DESCRICAO", "DESCR_PRODUTO_RM") << v("RMI", "FK_UNIDADEFISICA", "UN_RM")
            << v("RMI", "QUANTATENDIDA", "QTDATENDIDA_RM") << v("RMI", "QUANTIDADE", "QTD_RM")
            << d("RPE.DATAPREVENTREGUE", "DATAPREVENTREGUE_RM") << d("RPE.QUANTIDADE", "QTD_PROGENT_RM")
            << d("RPE.QUANTIDADEENTREGUE", "QTDENTREGUE_RM") << d("RPE.QUANTIDADETRAMITE", "QTDTRAMITE_RM")
            << v("SC", "PK_SC", "PK_SC") << v("SC", "DATA", "DATA_SC") << v("SCS", "DESCRICAO", "STATUS_SC")
            << v("SCI", "PK_SCITEM", "PK_SCITEM") << v("PSC", "DESCRICAO", "DESCR_PRODUTO_SC")
            << v("SCI", "FK_UNIDADEFISICA", "UN_SC") << v("SCI", "QUANTSOLICITADA", "QTD_SC")
            << d("SPE.DATAPREVENTREGA", "DATAPREVENTREGUE_SC") << d("SPE.QUANTIDADE", "QTD_PROGENT_SC")
            << d("SPE.QUANTIDADEENTREGUE", "QTDENTREGUE_SC") << d("SPE.QUANTIDADETRAMITE", "QTDTRAMITE_SC");
    // The quotation map shows the quotation number first and no key, as its titles expect; the
    // other maps start this block with the key.
    if (lista == TLista::Cotacao)
        colunas << d("CO.NUMERO", "NUMERO_COTACAO") << d("COS.DESCRICAO", "STATUS_COTACAO")
                << d("CO.CRIACAO", "DATA_COTACAO");
    else
        colunas << d("CO.PK_COTACAO", "PK_COTACAO") << d("COS.DESCRICAO", "STATUS_COTACAO")
                << d("CO.CRIACAO", "DATA_COTACAO") << d("CO.NUMERO", "NUMERO_COTACAO");
    colunas << d("COI.PK_COTACAOITEM", "PK_COTACAOITEM") << d("PCO.DESCRICAO", "PRODUTO_COTACAO")
            << d("PN.PK_PEDIDONOTA", "PK_PEDIDO") << d("PN.DATAGERACAO", "DATA_PEDIDO")
            << d("PN.HORAGERACAO", "HORA_PEDIDO") << d("PES.DESCRICAO", "STATUS_PEDIDO")
            << d("IPD.PK_ITEMPEDIDONOTA", "PK_PEDIDO_ITEM") << d("PPD.DESCRICAO", "DESCR_PRODUTO_PEDIDO")
            << d("NT.PK_PEDIDONOTA", "PK_NOTA") << d("NT.DATAGERACAO", "DATA_NOTA") << d("NT.HORAGERACAO", "HORA_NOTA")
            << d("NT.NUMERO", "NUMERO_NOTA") << d("ITN.PK_ITEMPEDIDONOTA", "PK_ITEMNOTA");
    // The note item's own description is left out of the quotation map, which keeps that list at
    // 43 columns.
    if (lista != TLista::Cotacao)
        colunas << d("ITN.DESCRICAO", "DESCRICO_ITEMNOTA");
    colunas << d("PNT.DESCRICAO", "PRODUTO_ITEMNOTA");
    // Ends with a space, as every fragment does, so the FROM text can be appended directly.
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

// The requisition's header, item, product and schedule, joined `tipo`
// ("INNER" or "LEFT") from the item link LRS.
QString Requisicao(const char* tipo)
{
    // arg fills every %1, so the item and its header are joined with the same kind; with INNER,
    // rows whose request item has no requisition item are dropped, while status, purpose, product
    // and schedule stay LEFT. It reads LRS, so that link must already be joined.
    return QStringLiteral(
               "%1 JOIN RMITEM RMI ON (RMI.PK_RMITEM = LRS.FK_RMITEM) "
               "%1 JOIN RM ON (RM.PK_RM = RMI.FK_RM) "
               "LEFT JOIN RMSTATUS RMS ON (RMS.PK_RMSTATUS = RM.FK_RMSTATUS) "
               "LEFT JOIN RMFINALIDADE RMF ON (RMF.PK_RMFINALIDADE = RM.FK_RMFINALIDADE) "
               "LEFT JOIN FATPRODUTO PRM ON (PRM.PK_PRODUTO = RMI.FK_PRODUTO) "
               "LEFT JOIN RMITEMPROGENTREGA RPE ON (RPE.FK_RMITEM = RMI.PK_RMITEM) ")
        .arg(QLatin1String(tipo));
}

// The request's header, product and schedule from its item SCI.
const QString kSolicitacao = QStringLiteral(
    "LEFT JOIN SC ON (SC.PK_SC = SCI.FK_SC) "
    "LEFT JOIN SCSTATUS SCS ON (SCS.PK_SCSTATUS = SC.FK_SCSTATUS) "
    "LEFT JOIN FATPRODUTO PSC ON (PSC.PK_PRODUTO = SCI.FK_PRODUTO) "
    "LEFT JOIN SCITEMPROGENTREGA SPE ON (SPE.FK_SCITEM = SCI.PK_SCITEM) ");

// The quotation's header and product from its item COI.
const QString kCotacao = QStringLiteral(
    "LEFT JOIN COTACAO CO ON (CO.PK_COTACAO = COI.FK_COTACAO) "
    "LEFT JOIN COTACAOSTATUS COS ON (COS.PK_COTACAOSTATUS = CO.FK_COTACAOSTATUS) "
    "LEFT JOIN FATPRODUTO PCO ON (PCO.PK_PRODUTO = COI.FK_PRODUTO) ");

// The order's header, status and product from its item IPD.
const QString kPedido = QStringLiteral(
    "LEFT JOIN PEDIDONOTA PN ON (PN.PK_PEDIDONOTA = IPD.FK_PEDIDONOTA) "
    "LEFT JOIN PEDIDOENTRADA PEN ON (PEN.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
    "LEFT JOIN PEDIDOENTRADASTATUS PES ON (PES.PK_PEDIDOENTRADASTATUS = PEN.FK_PEDIDOENTRADASTATUS) "
    "LEFT JOIN FATPRODUTO PPD ON (PPD.PK_PRODUTO = IPD.FK_PRODUTO) ");

// The note items of the order item IPD.
const QString kNotas = QStringLiteral(
    "LEFT JOIN ITEMPEDIDONOTALINK LPN ON (LPN.FK_ITEMPEDIDO = IPD.PK_ITEMPEDIDONOTA) "
    "LEFT JOIN ITEMPEDIDONOTA ITN ON (ITN.PK_ITEMPEDIDONOTA = LPN.FK_ITEMNOTA) "
    "LEFT JOIN PEDIDONOTA NT ON (NT.PK_PEDIDONOTA = ITN.FK_PEDIDONOTA) "
    "LEFT JOIN FATPRODUTO PNT ON (PNT.PK_PRODUTO = ITN.FK_PRODUTO) ");

// From the request item SCI and the quotation item COI to the order item:
// through the request link, or through the quotation when that is empty;
// then its notes.
const QString kPedidosDaSolicitacao =
    QStringLiteral("LEFT JOIN SCITEMLINKITEMPEDIDO LSP ON (LSP.FK_SCITEM = SCI.PK_SCITEM) "
                   "LEFT JOIN COTACAOITEMLINKITEMPEDIDO LCP ON (LCP.FK_COTACAOITEM = COI.PK_COTACAOITEM "
                   "AND LSP.FK_ITEMPEDIDONOTA IS NULL) "
                   "LEFT JOIN ITEMPEDIDONOTA IPD ON (IPD.PK_ITEMPEDIDONOTA = "
                   "COALESCE(LSP.FK_ITEMPEDIDONOTA, LCP.FK_ITEMPEDIDONOTA)) ") +
    kPedido + kNotas;

// The requisition as the anchor: header, status, purpose, items, their
// products and schedules required; everything after it optional.
const QString kDesdeRequisicao =
    QStringLiteral("FROM RM "
                   "INNER JOIN RMSTATUS RMS ON (RMS.PK_RMSTATUS = RM.FK_RMSTATUS) "
                   "INNER JOIN RMFINALIDADE RMF ON (RMF.PK_RMFINALIDADE = RM.FK_RMFINALIDADE) "
                   "INNER JOIN RMITEM RMI ON (RMI.FK_RM = RM.PK_RM) "
                   "INNER JOIN FATPRODUTO PRM ON (PRM.PK_PRODUTO = RMI.FK_PRODUTO) "
                   "INNER JOIN RMITEMPROGENTREGA RPE ON (RPE.FK_RMITEM = RMI.PK_RMITEM) "
                   "LEFT JOIN RMITEMLINKSCITEM LRS ON (LRS.FK_RMITEM = RMI.PK_RMITEM) "
                   "LEFT JOIN SCITEM SCI ON (SCI.PK_SCITEM = LRS.FK_SCITEM) ") +
    kSolicitacao +
    QStringLiteral("LEFT JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_SCITEM = SCI.PK_SCITEM) "
                   "LEFT JOIN COTACAOITEM COI ON (COI.PK_COTACAOITEM = LSC.FK_COTACAOITEM) ") +
    kCotacao + kPedidosDaSolicitacao;

// The parameter names match the :EMPRESA and :CHAVE placeholders in every map's WHERE; the key is
// bound, not written into the SQL text.
TSqlComando Comando(const QString& sql, int empresa, qint64 chave)
{
    TSqlComando comando;
    comando.Sql = sql;
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("CHAVE"), chave);
    return comando;
}

} // namespace

// Anchored on the requisition with status, purpose, items, products and schedules joined INNER, so
// an item with no schedule row does not show. Joins multiply rows: an item with two schedule rows
// and two linked request items gives four rows before the later joins add their own.
TSqlComando TMapaComprasDAO::SqlMapaRM(int empresa, qint64 chave)
{
    // Both conditions are needed: a key belonging to another company returns no rows.
    return Comando(Selecao(TLista::Padrao) + kDesdeRequisicao +
                       QStringLiteral("WHERE RM.FK_EMPRESA = :EMPRESA AND RM.PK_RM = :CHAVE"),
                   empresa, chave);
}

// Same joins as the requisition map, filtered by request. Since the FROM starts at RM with INNER
// joins, a request reaches the map only through a requisition item linked to it, and only those
// requisition items show.
TSqlComando TMapaComprasDAO::SqlMapaSC(int empresa, qint64 chave)
{
    return Comando(Selecao(TLista::Padrao) + kDesdeRequisicao +
                       QStringLiteral("WHERE RM.FK_EMPRESA = :EMPRESA AND SC.PK_SC = :CHAVE"),
                   empresa, chave);
}

TSqlComando TMapaComprasDAO::SqlMapaCotacao(int empresa, qint64 chave)
{
    // Anchored on the quotation's items, walked back through the request link to the request and,
    // with LEFT joins, to the requisition. It then goes forward to orders through
    // kPedidosDaSolicitacao, where the request's order link wins and the quotation's is used only
    // when that one is empty. The WHERE on RM.FK_EMPRESA keeps only rows that reach a requisition
    // of the company.
    const QString sql =
        Selecao(TLista::Cotacao) +
        QStringLiteral("FROM COTACAO CO "
                       "INNER JOIN COTACAOSTATUS COS ON (COS.PK_COTACAOSTATUS = CO.FK_COTACAOSTATUS) "
                       "INNER JOIN COTACAOITEM COI ON (COI.FK_COTACAO = CO.PK_COTACAO) "
                       "INNER JOIN FATPRODUTO PCO ON (PCO.PK_PRODUTO = COI.FK_PRODUTO) "
                       "LEFT JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_COTACAOITEM = COI.PK_COTACAOITEM) "
                       "LEFT JOIN SCITEM SCI ON (SCI.PK_SCITEM = LSC.FK_SCITEM) ") +
        kSolicitacao +
        QStringLiteral("LEFT JOIN RMITEMLINKSCITEM LRS ON (LRS.FK_SCITEM = SCI.PK_SCITEM) ") + Requisicao("LEFT") +
        kPedidosDaSolicitacao + QStringLiteral("WHERE RM.FK_EMPRESA = :EMPRESA AND CO.PK_COTACAO = :CHAVE");
    return Comando(sql, empresa, chave);
}

// Only orders with an entry row and an entry status are anchored, through INNER joins. The
// schedules are joined once, on a COALESCE of the two item keys, so an item reached by the request
// link takes its schedule from that path.
TSqlComando TMapaComprasDAO::SqlMapaPedido(int empresa, qint64 chave)
{
    // The request and requisition through the request link (SCI, RMI), and
    // through the quotation a second pair (SCI2, RMI2) shown where the first
    // is empty.
    const QString sql =
        Selecao(TLista::Padrao, true) +
        QStringLiteral(
            "FROM PEDIDONOTA PN "
            "INNER JOIN PEDIDOENTRADA PEN ON (PEN.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
            "INNER JOIN PEDIDOENTRADASTATUS PES ON (PES.PK_PEDIDOENTRADASTATUS = PEN.FK_PEDIDOENTRADASTATUS) "
            "INNER JOIN ITEMPEDIDONOTA IPD ON (IPD.FK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
            "INNER JOIN FATPRODUTO PPD ON (PPD.PK_PRODUTO = IPD.FK_PRODUTO) "
            "LEFT JOIN SCITEMLINKITEMPEDIDO LSP ON (LSP.FK_ITEMPEDIDONOTA = IPD.PK_ITEMPEDIDONOTA) "
            "LEFT JOIN SCITEM SCI ON (SCI.PK_SCITEM = LSP.FK_SCITEM) "
            "LEFT JOIN SC ON (SC.PK_SC = SCI.FK_SC) "
            "LEFT JOIN SCSTATUS SCS ON (SCS.PK_SCSTATUS = SC.FK_SCSTATUS) "
            "LEFT JOIN FATPRODUTO PSC ON (PSC.PK_PRODUTO = SCI.FK_PRODUTO) "
            "LEFT JOIN RMITEMLINKSCITEM LRS ON (LRS.FK_SCITEM = SCI.PK_SCITEM) "
            "LEFT JOIN RMITEM RMI ON (RMI.PK_RMITEM = LRS.FK_RMITEM) "
            "LEFT JOIN RM ON (RM.PK_RM = RMI.FK_RM) "
            "LEFT JOIN RMSTATUS RMS ON (RMS.PK_RMSTATUS = RM.FK_RMSTATUS) "
            "LEFT JOIN RMFINALIDADE RMF ON (RMF.PK_RMFINALIDADE = RM.FK_RMFINALIDADE) "
            "LEFT JOIN FATPRODUTO PRM ON (PRM.PK_PRODUTO = RMI.FK_PRODUTO) "
            "LEFT JOIN COTACAOITEMLINKITEMPEDIDO LCP ON (LCP.FK_ITEMPEDIDONOTA = IPD.PK_ITEMPEDIDONOTA) "
            "LEFT JOIN COTACAOITEM COI ON (COI.PK_COTACAOITEM = LCP.FK_COTACAOITEM) ") +
        kCotacao +
        QStringLiteral(
            "LEFT JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_COTACAOITEM = COI.PK_COTACAOITEM) "
            "LEFT JOIN SCITEM SCI2 ON (SCI2.PK_SCITEM = LSC.FK_SCITEM) "
            "LEFT JOIN SC SC2 ON (SC2.PK_SC = SCI2.FK_SC) "
            "LEFT JOIN SCSTATUS SCS2 ON (SCS2.PK_SCSTATUS = SC2.FK_SCSTATUS) "
            "LEFT JOIN FATPRODUTO PSC2 ON (PSC2.PK_PRODUTO = SCI2.FK_PRODUTO) "
            "LEFT JOIN RMITEMLINKSCITEM LRS2 ON (LRS2.FK_SCITEM = SCI2.PK_SCITEM) "
            "LEFT JOIN RMITEM RMI2 ON (RMI2.PK_RMITEM = LRS2.FK_RMITEM) "
            "LEFT JOIN RM RM2 ON (RM2.PK_RM = RMI2.FK_RM) "
            "LEFT JOIN RMSTATUS RMS2 ON (RMS2.PK_RMSTATUS = RM2.FK_RMSTATUS) "
            "LEFT JOIN RMFINALIDADE RMF2 ON (RMF2.PK_RMFINALIDADE = RM2.FK_RMFINALIDADE) "
            "LEFT JOIN FATPRODUTO PRM2 ON (PRM2.PK_PRODUTO = RMI2.FK_PRODUTO) "
            "LEFT JOIN RMITEMPROGENTREGA RPE ON (RPE.FK_RMITEM = COALESCE(RMI.PK_RMITEM, RMI2.PK_RMITEM)) "
            "LEFT JOIN SCITEMPROGENTREGA SPE ON (SPE.FK_SCITEM = COALESCE(SCI.PK_SCITEM, SCI2.PK_SCITEM)) ") +
        kNotas + QStringLiteral("WHERE RM.FK_EMPRESA = :EMPRESA AND PN.PK_PEDIDONOTA = :CHAVE");
    return Comando(sql, empresa, chave);
}

// Walks from the note item to the order item and then back only through the quotation link LCP,
// not the request's direct order link. The shared fragments follow in an order where each finds
// its alias already joined: Requisicao reads LRS, kSolicitacao SCI, kCotacao COI and kPedido IPD.
// kNotas is not used, since the note is the anchor.
TSqlComando TMapaComprasDAO::SqlMapaNota(int empresa, qint64 chave)
{
    // Only note items traced through order, quotation and request items to a
    // requisition of the company.
    const QString sql =
        Selecao(TLista::Nota) +
        QStringLiteral(
            "FROM PEDIDONOTA NT "
            "INNER JOIN ITEMPEDIDONOTA ITN ON (ITN.FK_PEDIDONOTA = NT.PK_PEDIDONOTA) "
            "INNER JOIN FATPRODUTO PNT ON (PNT.PK_PRODUTO = ITN.FK_PRODUTO) "
            "INNER JOIN ITEMPEDIDONOTALINK LPN ON (LPN.FK_ITEMNOTA = ITN.PK_ITEMPEDIDONOTA) "
            "INNER JOIN ITEMPEDIDONOTA IPD ON (IPD.PK_ITEMPEDIDONOTA = LPN.FK_ITEMPEDIDO) "
            "INNER JOIN COTACAOITEMLINKITEMPEDIDO LCP ON (LCP.FK_ITEMPEDIDONOTA = IPD.PK_ITEMPEDIDONOTA) "
            "INNER JOIN COTACAOITEM COI ON (COI.PK_COTACAOITEM = LCP.FK_COTACAOITEM) "
            "INNER JOIN SCITEMLINKCOTACAOITEM LSC ON (LSC.FK_COTACAOITEM = COI.PK_COTACAOITEM) "
            "INNER JOIN SCITEM SCI ON (SCI.PK_SCITEM = LSC.FK_SCITEM) "
            "INNER JOIN RMITEMLINKSCITEM LRS ON (LRS.FK_SCITEM = SCI.PK_SCITEM) ") +
        Requisicao("INNER") + kSolicitacao + kCotacao + kPedido +
        QStringLiteral("WHERE RM.FK_EMPRESA = :EMPRESA AND NT.PK_PEDIDONOTA = :CHAVE");
    return Comando(sql, empresa, chave);
}

QStringList TMapaComprasDAO::TitulosMapaCotacao()
{
    // Positional: "Status" appears four times and "Produto" five, so a title cannot identify its
    // column by name.
    return {QStringLiteral("Rm"),           QStringLiteral("Data Rm"),         QStringLiteral("Aprovação"),
            QStringLiteral("Finalidade"),   QStringLiteral("Status"),          QStringLiteral("Solicitante"),
            QStringLiteral("Item Rm"),      QStringLiteral("Produto"),         QStringLiteral("UN"),
            QStringLiteral("Qtde Atendida"), QStringLiteral("Quantidade Requerida"), QStringLiteral("Prev. de Entrega"),
            QStringLiteral("Qtde Programada"), QStringLiteral("Qtde Entrega"), QStringLiteral("Qtde em Trâmite"),
            QStringLiteral("SC"),           QStringLiteral("Data"),            QStringLiteral("Status"),
            QStringLiteral("Item SC"),      QStringLiteral("Produto"),         QStringLiteral("UN"),
            QStringLiteral("Quantidade"),   QStringLiteral("Prev. Entregue"),  QStringLiteral("Qtde Programada"),
            QStringLiteral("Qtde Entregue"), QStringLiteral("Qtde em Trâmite"), QStringLiteral("Cotação"),
            QStringLiteral("Status"),       QStringLiteral("Data Cotação"),
            QStringLiteral("Item Cotação"), QStringLiteral("Produto"),         QStringLiteral("Id Pedido"),
            QStringLiteral("Data Pedido"),  QStringLiteral("Hora Pedido"),     QStringLiteral("Status"),
            QStringLiteral("Item Pedido"),  QStringLiteral("Produto"),         QStringLiteral("Id Nota"),
            QStringLiteral("Data Geração"), QStringLiteral("Hora Geração"),    QStringLiteral("Número"),
            QStringLiteral("Item Nota"),    QStringLiteral("Produto")};
}

// Codes compare exactly and case-sensitively; "RM", a blank text, "sc" or any unknown code all
// give the requisition map.
TSqlComando TMapaComprasFacade::SqlMapa(const QString& tipo, int empresa, qint64 chave)
{
    if (tipo == QLatin1String("SC"))
        return TMapaComprasDAO::SqlMapaSC(empresa, chave);
    if (tipo == QLatin1String("CO"))
        return TMapaComprasDAO::SqlMapaCotacao(empresa, chave);
    if (tipo == QLatin1String("PE"))
        return TMapaComprasDAO::SqlMapaPedido(empresa, chave);
    if (tipo == QLatin1String("NF"))
        return TMapaComprasDAO::SqlMapaNota(empresa, chave);
    return TMapaComprasDAO::SqlMapaRM(empresa, chave);
}

QString TMapaComprasFacade::Titulo(const QString& tipo)
{
    // Same fallback as SqlMapa, so the title and the query agree for any code.
    if (tipo == QLatin1String("SC"))
        return QStringLiteral("Mapa de Compras da SC ");
    if (tipo == QLatin1String("CO"))
        return QStringLiteral("Mapa de Compras da Cotação ");
    if (tipo == QLatin1String("PE"))
        return QStringLiteral("Mapa de Compras do Pedido ");
    if (tipo == QLatin1String("NF"))
        return QStringLiteral("Mapa de Compras da Nota ");
    return QStringLiteral("Mapa de Compras da RM ");
}

// chave must point to a qint64; it is left untouched whenever false is returned.
bool TMapaComprasFacade::Chave(const QString& texto, qint64* chave)
{
    const QString t = texto.trimmed();
    // Every character must be a digit before parsing, so "-5" and "+5", which toLongLong alone
    // would take as signed numbers, are refused, as is "1 2".
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    bool ok = false;
    const qint64 valor = t.toLongLong(&ok);
    // An empty text passes the loop but fails here, as does a number beyond the qint64 range;
    // "007" gives 7.
    if (!ok)
        return false;
    *chave = valor;
    return true;
}
