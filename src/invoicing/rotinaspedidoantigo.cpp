/*
 * Routines that run straight against the database through kxsql. One spreads a delivered quantity
 * over an item's delivery deadlines, one posts average cost again through SP_PRECOMEDIO for each
 * item of an order, and one counts a cost centre's appropriations. The namespace helpers read
 * loosely typed column values: Decimal gives a TKxDecimal, while Marcado and Preenchido test flag
 * text. Each routine selects rows, works on them in memory and writes back with plain statements.
 */
#include "rotinaspedidoantigo.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "movestoquedao.h"
#include "kxsql.h"

namespace rotinaspedidoantigo {

// Null or invalid values give a default TKxDecimal, and a TKxDecimal variant is taken as it is.
// Anything else goes through its text, and text that does not parse leaves the default.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal();
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

// True only for text that is exactly "1" once trimmed, so "S" or "true" count as unmarked.
bool Marcado(const QVariant& valor)
{
    return kxsql::Text(valor).trimmed() == QLatin1String("1");
}

// Any non-blank text other than "0" counts, so "1", "S" and "N" are all filled; null or blank is
// not.
bool Preenchido(const QVariant& valor)
{
    const QString texto = kxsql::Text(valor).trimmed();
    return !texto.isEmpty() && texto != QLatin1String("0");
}

} // namespace rotinaspedidoantigo

void AtualizaPrazoEntregaItem(int itemPedido, const QDate& dataFinalizado, const TKxDecimal& quantidade)
{
    using namespace rotinaspedidoantigo;
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT PK_PRAZOENTREGAITEM, DATA, QTDPREVISTA, QTDENTREGUE, FINALIZADO "
                       "FROM FATPRAZOENTREGAITEM WHERE FK_PEDIDOITEM = :ITEM ORDER BY DATA, PK_PRAZOENTREGAITEM"),
        {{QStringLiteral("ITEM"), itemPedido}});
    if (linhas.isEmpty())
        return;
    // One deadline in memory. Alterada marks the rows to write back, and Finalizacao stays invalid
    // unless this call finishes the row.
    struct TLinha {
        QVariant Chave;
        QDate Data;
        TKxDecimal Prevista, Entregue;
        bool Finalizado = false;
        QDate Finalizacao = {};
        bool Alterada = false;
    };
    QVector<TLinha> prazos;
    for (const kxsql::TRow& linha : linhas)
        prazos.append({linha[0], linha[1].toDate(), Decimal(linha[2]), Decimal(linha[3]), Marcado(linha[4])});

    TKxDecimal resto = quantidade;
    for (TLinha& prazo : prazos) {
        // A zero or negative quantity, or one already used up, stops the spread; nothing is
        // written for a quantity that is not positive.
        if (resto <= TKxDecimal() )
            break;
        // Rows finished before this call take nothing here.
        if (prazo.Finalizado)
            continue;
        // Example: quantity 9 over A (planned 10, delivered 4) and B (planned 5, delivered 0). A
        // needs 6, so it is filled and finished and 3 remain. Then 3 + 0 is less than 5, so B gets
        // 3 and stays open.
        if (resto + prazo.Entregue >= prazo.Prevista) {
            resto -= prazo.Prevista - prazo.Entregue;
            prazo.Entregue = prazo.Prevista;
            prazo.Finalizacao = dataFinalizado.isValid() ? dataFinalizado : prazo.Data;
            prazo.Finalizado = true;
        } else {
            prazo.Entregue += resto;
            resto = TKxDecimal();
        }
        prazo.Alterada = true;
    }
    // Reached only when every open row was filled. The surplus is added to the last row by date,
    // even one already finished, and its finished flag is left as it was.
    if (resto > TKxDecimal()) {
        prazos.last().Entregue += resto;
        prazos.last().Alterada = true;
    }
    for (const TLinha& prazo : prazos) {
        if (!prazo.Alterada)
            continue;
        // COALESCE keeps the stored finishing date when this call did not finish the row, as with
        // a partial delivery.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATPRAZOENTREGAITEM SET QTDENTREGUE = :ENTREGUE, FINALIZADO = :FINALIZADO, "
                                   "DATAFINALIZADO = COALESCE(:DATAFINAL, DATAFINALIZADO) "
                                   "WHERE PK_PRAZOENTREGAITEM = :PK"),
                    {{QStringLiteral("ENTREGUE"), QVariant::fromValue(prazo.Entregue)},
                     {QStringLiteral("FINALIZADO"), prazo.Finalizado ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("DATAFINAL"), prazo.Finalizacao.isValid() ? QVariant(prazo.Finalizacao)
                                                                               : QVariant(QMetaType::fromType<QDate>())},
                     {QStringLiteral("PK"), prazo.Chave}});
    }
}

// Reads the order with its note and operation and derives the movement type. For returns it
// resolves the origin note. Then, for each qualifying item, it works out a unit cost and calls
// SP_PRECOMEDIO once.
void RecalculaPrecoMedio(int pedido, const QString& tipoMovimento, int notaOrigem, const QString& tipoOrigem,
                         int recebimentoFiscal, const QDate& data)
{
    using namespace rotinaspedidoantigo;
    TKxConnection* conexao = GetDefaultConnection();
    const QVariantMap chavePedido{{QStringLiteral("PEDIDO"), pedido}};
    const QVector<kxsql::TRow> cabecalho = kxsql::Select(
        conexao,
        QStringLiteral("SELECT OP.COMPLIPI, OP.COMPLICMS, OP.COMPLFRETE, OP.COMPLDESPESA, OP.DEVOLUCAO, "
                       "OP.BENEFICIAMENTO, P.FK_CLIFOR, P.TIPOPEDIDO, NF.FK_EMPRESAS, NF.PK_NOTAFISCAL, "
                       "NF.EMISSAO AS EMISSAONOTA FROM FATPEDIDO P "
                       "INNER JOIN FATNOTAFISCAL NF ON (NF.FK_PEDIDO = P.PK_PEDIDO) "
                       "INNER JOIN FATOPERNOTA OP ON (OP.PK_OPERNOTA = P.FK_OPERNOTA) "
                       "WHERE P.PK_PEDIDO = :PEDIDO"),
        chavePedido);
    // The inner joins give no row when the order lacks a note or an operation, and then nothing is
    // posted. With several notes, only the first row is used.
    if (cabecalho.isEmpty())
        return;
    const kxsql::TRow& ordem = cabecalho.first();
    // A complement changes values, never goods: there is no cost to post.
    if (Marcado(ordem[0]) || Marcado(ordem[1]) || Marcado(ordem[2]) || Marcado(ordem[3]))
        return;
    // Column 10 is the note's EMISSAONOTA.
    const QDate dataLancamento = data.isValid() ? data : ordem[10].toDate();
    const QString tipoPedido = kxsql::Text(ordem[7]).trimmed();
    const bool devolucao = Preenchido(ordem[4]);

    // An empty type is derived. Order kind "S" gives DC for a return and VE otherwise, and kinds
    // "E" and "I" give DV or CO. Any other kind leaves it empty.
    QString tipo = tipoMovimento.trimmed();
    if (tipo.isEmpty()) {
        if (tipoPedido == QLatin1String("S"))
            tipo = devolucao ? QStringLiteral("DC") : QStringLiteral("VE");
        else if (tipoPedido == QLatin1String("E") || tipoPedido == QLatin1String("I"))
            tipo = devolucao ? QStringLiteral("DV") : QStringLiteral("CO");
    }
    // Without a movement type the cost procedure has nothing to post.
    if (tipo.isEmpty())
        return;

    // A null of type int, the value sent when no origin note is found.
    QVariant notaFiscalOrigem(QMetaType::fromType<int>());
    if (tipo == QLatin1String("DC") || tipo == QLatin1String("DV")) {
        const QVariant notaDoPedido = ordem[9];
        const QVector<kxsql::TRow> origem = kxsql::Select(
            conexao, QStringLiteral("SELECT FK_NOTAORIGEM FROM FATPEDIDONOTA WHERE FK_NOTAFISCAL = :NOTA"),
            {{QStringLiteral("NOTA"), notaDoPedido}});
        // A given origin note is written to FATPEDIDONOTA, inserted or updated depending on
        // whether the link exists, and then used. When none is given, the stored link's origin is
        // used if there is one.
        if (notaOrigem != 0) {
            const QVariantMap valores{{QStringLiteral("NOTA"), notaDoPedido}, {QStringLiteral("ORIGEM"), notaOrigem}};
            if (origem.isEmpty())
                kxsql::Exec(conexao,
                            QStringLiteral("INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_NOTAORIGEM) "
                                           "VALUES (:NOTA, :ORIGEM)"),
                            valores);
            else
                kxsql::Exec(conexao,
                            QStringLiteral("UPDATE FATPEDIDONOTA SET FK_NOTAORIGEM = :ORIGEM WHERE FK_NOTAFISCAL = :NOTA"),
                            valores);
            notaFiscalOrigem = notaOrigem;
        } else if (!origem.isEmpty()) {
            notaFiscalOrigem = origem.first()[0];
        }
    }

    const QString tipoTabela = TMovEstoqueDAO::TipoTabela();
    // Unlike ordem[9], which may be a cancelled note, this takes the first row returned among the
    // order's notes that are not cancelled; NOTA is null when all are cancelled.
    const QVector<kxsql::TRow> notaValida = kxsql::Select(
        conexao, QStringLiteral("SELECT PK_NOTAFISCAL FROM FATNOTAFISCAL WHERE FK_PEDIDO = :PEDIDO AND "
                                "COALESCE(CANCELADA, 0) <> 1"),
        chavePedido);
    const QVariant nota = notaValida.isEmpty() ? QVariant(QMetaType::fromType<int>()) : notaValida.first()[0];

    const QVector<kxsql::TRow> itens = kxsql::Select(
        conexao,
        QStringLiteral("SELECT A.FK_PRODUTO, A.QTDERESERVA, A.PRUNITARIOREAL, A.TOTALITEMLIQUIDO, A.FK_PEDIDO, "
                       "A.PK_PEDIDOITEM, A.FK_ITEMORIGEM, A.VALORICMS, A.VALORIPI, B.ATUALIZAPRECOMEDIO, "
                       "B.PRMEDIODESCICMS, B.PRMEDIODESCIPI, A.QTDECONV, A.VRLSISCOMEX, A.VLRRATBENEF, A.TIPOITEM "
                       "FROM FATPEDIDOITEM A, FATCFOP B WHERE A.FK_PEDIDO = :PEDIDO AND A.FK_CFOP = B.PK_CFOP "
                       "ORDER BY A.PK_PEDIDOITEM"),
        chavePedido);
    // Every qualifying item is posted, not only the first.
    for (const kxsql::TRow& item : itens) {
        // Skips items whose CFOP does not have ATUALIZAPRECOMEDIO filled, and items whose TIPOITEM
        // is "S".
        if (!Preenchido(item[9]) || kxsql::Text(item[15]).trimmed() == QLatin1String("S"))
            continue;
        const TKxDecimal reserva = Decimal(item[1]);
        // A zero quantity aborts the whole call with an error; items already posted earlier in
        // this loop are not undone here.
        if (reserva.IsZero())
            throw EKxError(QStringLiteral("-Pedido %1, item %2: quantidade zero, o custo médio não pode ser "
                                          "recalculado.")
                               .arg(pedido)
                               .arg(item[5].toLongLong()));
        // Example: a net total of 1000 over 8 units gives 125 per unit. With IPI of 80 and
        // PRMEDIODESCIPI marked, 10 per unit comes off, giving 115. With QTDECONV 4 the cost
        // becomes 115 × 8 / 4 = 230 per converted unit. Each division keeps 10 decimal places.
        TKxDecimal custo = Decimal(item[3]).Dividido(reserva, 10);
        // VLRRATBENEF is added as it is, not divided by the quantity.
        if (!item[14].isNull())
            custo += Decimal(item[14]);
        if (Marcado(item[11]))
            custo -= Decimal(item[8]).Dividido(reserva, 10);
        if (Marcado(item[10]))
            custo -= Decimal(item[7]).Dividido(reserva, 10);
        const TKxDecimal conv = Decimal(item[12]);
        // A zero or absent conversion leaves the cost per reserved unit, though QTDE still sends
        // the conversion value.
        if (conv > TKxDecimal())
            custo = (custo * reserva).Dividido(conv, 10);
        // Import orders add VRLSISCOMEX after the conversion.
        if (tipoPedido == QLatin1String("I"))
            custo += Decimal(item[13]);

        QVariant movimento(QMetaType::fromType<int>());
        QVector<kxsql::TRow> mov;
        // IMP.NOTA finds the movement by the header's note and this item's key. REC.FISCAL finds
        // it by the receiving and the item's FK_ITEMORIGEM. Any other origin leaves MOVIMENTO
        // null. In each case the first movement by key is used.
        if (tipoOrigem == QLatin1String("IMP.NOTA"))
            mov = kxsql::Select(conexao,
                                QStringLiteral("SELECT PK_MOVESTOQUE FROM FATMOVESTOQUE WHERE FK_NOTAFISCAL = :NOTA "
                                               "AND FK_PEDIDOITEM = :ITEM ORDER BY PK_MOVESTOQUE"),
                                {{QStringLiteral("NOTA"), ordem[9]}, {QStringLiteral("ITEM"), item[5]}});
        else if (tipoOrigem == QLatin1String("REC.FISCAL"))
            mov = kxsql::Select(conexao,
                                QStringLiteral("SELECT M.PK_MOVESTOQUE FROM FATMOVESTOQUE M "
                                               "INNER JOIN FATRECEBIMENTOFISCALITEM R "
                                               "ON (R.PK_RECEBIMENTOFISCALITEM = M.FK_RECEBIMENTOFISCALITEM) "
                                               "WHERE R.FK_RECEBIMENTOFISCAL = :RECEBIMENTO AND R.FK_PEDIDOITEM = :ITEM "
                                               "ORDER BY M.PK_MOVESTOQUE"),
                                {{QStringLiteral("RECEBIMENTO"), recebimentoFiscal}, {QStringLiteral("ITEM"), item[6]}});
        if (!mov.isEmpty())
            movimento = mov.first()[0];

        // The tenth argument is always a literal NULL, and the price is rescaled to four decimals.
        kxsql::Exec(conexao,
                    QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO (:TABELA, :DATA, :EMPRESA, :CLIFOR, :NOTA, "
                                   ":ORIGEM, :PRODUTO, :TIPO, :QTDE, NULL, :PRECO, :MOVIMENTO)"),
                    {{QStringLiteral("TABELA"), tipoTabela},
                     {QStringLiteral("DATA"), dataLancamento},
                     {QStringLiteral("EMPRESA"), ordem[8]},
                     {QStringLiteral("CLIFOR"), ordem[6]},
                     {QStringLiteral("NOTA"), nota},
                     {QStringLiteral("ORIGEM"), notaFiscalOrigem},
                     {QStringLiteral("PRODUTO"), kxsql::Text(item[0]).trimmed()},
                     {QStringLiteral("TIPO"), tipo},
                     {QStringLiteral("QTDE"), QVariant::fromValue(conv)},
                     {QStringLiteral("PRECO"), QVariant::fromValue(custo.Rescaled(4))},
                     {QStringLiteral("MOVIMENTO"), movimento}});
    }
}

bool ExisteApropriacaoCentroCusto(int centroCusto)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT COUNT(*) AS QTDE FROM FINAPROPFINANCCUSTO WHERE FK_CENTROCUSTO = :CC"),
                      {{QStringLiteral("CC"), centroCusto}});
    // An empty result counts as no appropriation.
    return !linhas.isEmpty() && linhas.first()[0].toLongLong() > 0;
}
