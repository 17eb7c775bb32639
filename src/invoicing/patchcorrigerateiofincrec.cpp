/*
 * Rebuilds the apportionment rows of the receivable titles created from outgoing-order notes. Each
 * note is processed from its order's items and their cost centres. For each note, Executa sums a
 * value per (appropriation, cost centre) pair over the order's items. Then, for each of the note's
 * titles, it deletes the old rows and writes new ones that split the title's amount in proportion
 * to those sums. The pair whose row is written last absorbs the rounding, so the rows add up to
 * the title.
 */
#include "patchcorrigerateiofincrec.h"

#include "kxconnection.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "patchvalor.h"

#include <QMap>
#include <QPair>

TPatchCorrigeRateioFinCRec::TPatchCorrigeRateioFinCRec()
    : TCustomPatch(12, QStringLiteral("Corrigir o rateio gerado pelo fatur. no contas a rec. (a partir de 01/08/04)"))
{
}

void TPatchCorrigeRateioFinCRec::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    // Returns columns in this order: note key, note number for the progress text, order key for
    // the item query.
    const QVector<kxsql::TRow> notas = kxsql::Select(
        conexao, QStringLiteral("SELECT N.PK_NOTAFISCAL, N.NUMERO, N.FK_PEDIDO FROM FATNOTAFISCAL N "
                                "JOIN FATPEDIDO P ON P.PK_PEDIDO = N.FK_PEDIDO "
                                "WHERE P.TIPOPEDIDO = 'S' AND N.EMISSAO >= :INICIO ORDER BY N.PK_NOTAFISCAL"),
        {{QStringLiteral("INICIO"), QDate(2004, 8, 1)}});
    IniciaProgresso(notas.size());
    for (const kxsql::TRow& nota : notas) {
        EnviaMensagem(QStringLiteral("Processando a nota fiscal ") + kxsql::Text(nota[1]).trimmed());
        // (appropriation, cost centre) -> amount, in the order first met.
        using TPar = QPair<QVariant, QVariant>;
        // pares and valores are parallel lists: valores[i] is the running sum of pares[i]. The
        // list order is the order in which pairs first appear, and that order decides which pair
        // is written last and takes the remainder.
        QVector<TPar> pares;
        QVector<TKxDecimal> valores;
        TKxDecimal total;
        const QVector<kxsql::TRow> centros = kxsql::Select(
            conexao, QStringLiteral("SELECT M.FK_APROPFINAN, C.FK_CENTROCUSTO, I.TOTALITEMLIQUIDO, C.QUANTIDADE, "
                                    "I.QTDERESERVA FROM FATPEDIDOITEM I "
                                    "JOIN FATPEDIDOCENTROCUSTO C ON C.FK_PEDIDOITEM = I.PK_PEDIDOITEM "
                                    "LEFT JOIN FATMACRO M ON M.PK_MACRO = I.FK_MACRO "
                                    "WHERE I.FK_PEDIDO = :PEDIDO ORDER BY I.PK_PEDIDOITEM, C.PK_PEDIDOCENTROCUSTO"),
            {{QStringLiteral("PEDIDO"), nota[2]}});
        for (const kxsql::TRow& centro : centros) {
            const TKxDecimal reservada = PatchDecimal(centro[4]);
            // An item whose reserved quantity is zero adds nothing, which keeps the division below
            // from dividing by zero.
            if (reservada.IsZero())
                continue;
            // The item's net total is spread over its cost centres by quantity. Example: net total
            // 300, centre quantity 2, reserved 3 gives 200.0000.
            const TKxDecimal valor =
                RoundDecimals(PatchDecimal(centro[2]) * PatchDecimal(centro[3]) / reservada, 4);
            const TPar par{centro[0], centro[1]};
            int indice = -1;
            // Pairs are matched by the kxsql::Key of both fields, not by comparing the QVariants
            // directly. The first match found ends the search.
            for (int i = 0; i < pares.size() && indice < 0; ++i)
                if (kxsql::Key(pares[i].first) == kxsql::Key(par.first) &&
                    kxsql::Key(pares[i].second) == kxsql::Key(par.second))
                    indice = i;
            if (indice < 0) {
                pares.append(par);
                valores.append(TKxDecimal());
                indice = pares.size() - 1;
            }
            valores[indice] += valor;
            total += valor;
        }
        const QVector<kxsql::TRow> titulos = kxsql::Select(
            conexao, QStringLiteral("SELECT PK_CREC, VALORPARCELA FROM FINCREC WHERE FK_ORIGEMDOC = 20 "
                                    "AND FK_ORIGEMDOCID = :NOTA ORDER BY PK_CREC"),
            {{QStringLiteral("NOTA"), nota[0]}});
        for (const kxsql::TRow& titulo : titulos) {
            // The old rows are deleted before anything is written, so running again replaces the
            // rows instead of adding to them. When total is zero the title is left with no
            // apportionment rows at all.
            kxsql::Exec(conexao, QStringLiteral("DELETE FROM FINCRECAPROPRATEIO WHERE FK_CREC = :T"),
                        {{QStringLiteral("T"), titulo[0]}});
            if (total.IsZero())
                continue;
            // Each pair's share of the title; the last takes what rounding
            // leaves, so the rows add up to the title.
            const TKxDecimal parcela = PatchDecimal(titulo[1]);
            TKxDecimal distribuido;
            for (int i = 0; i < pares.size(); ++i) {
                // Example: parcela 100 and two pairs with sums 1 and 2 (total 3). If RoundValue
                // gives 33.33 for the first pair, the last pair gets 100 − 33.33 = 66.67.
                const TKxDecimal valor =
                    i + 1 < pares.size() ? RoundValue(parcela * valores[i] / total) : parcela - distribuido;
                distribuido += valor;
                kxsql::Exec(conexao,
                            QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, "
                                           "FK_CENTROCUSTO, VALORRATEIO) VALUES (GEN_ID(FINCRECAPROPRATEIO, 1), :T, "
                                           ":APROP, :CC, :V)"),
                            {{QStringLiteral("T"), titulo[0]},
                             {QStringLiteral("APROP"), pares[i].first},
                             {QStringLiteral("CC"), pares[i].second},
                             {QStringLiteral("V"), QVariant::fromValue(valor.Rescaled(4))}});
            }
        }
        // Advances once per note, after all of the note's titles are rebuilt.
        Avanca();
    }
}
