#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "kxvalues.h"

class TArquivoExclusivo;
class TEntidadeCustom;
class TItemNota;
class TItemNotaLink;
class TItemPedido;
class TKxDataSet;
class TMovEstoque;
class TNota;
class TParcelaFinanceiraList;

// Processes shared by outgoing and incoming notes, as class methods. The
// outgoing and incoming handles derive from it; none of these starts or
// commits a transaction: the caller's transaction holds them.
class TNotaHandle {
public:
    TNotaHandle() = delete;

    // --- Instalments and apportionment -----------------------------------

    // The note's instalments: from its payment condition, or from the
    // instalments typed on the note when the condition says so or there are
    // any.
    static std::unique_ptr<TParcelaFinanceiraList> GeraParcelas(TNota* nota);
    // The instalments from the note's custom instalment rows.
    static std::unique_ptr<TParcelaFinanceiraList> GeraParcelasCustomizadas(TNota* nota);
    // Spreads `valor` (a title's value) over financial appropriations and
    // cost centres by the note's items and inserts one row per pair in
    // `rateio` (the title's apportionment child, ready for inserts). `imposto`
    // is the tax of a tax title, 0 for an ordinary one. Nothing is written
    // when no item generates finance.
    static void GeraRateioApropriacao(TNota* nota, TEntidadeCustom* rateio, const TKxDecimal& valor, int imposto);
    // The financial appropriation configured for a tax; 0 when none.
    static int GetApropFinanImposto(int imposto);

    // --- Stock ------------------------------------------------------------

    // Posts the note's goods to stock (movements, their links to the items,
    // the average cost), or reverses them with movements the other way.
    static void MovimentaEstoque(TNota* nota);
    static void EstornaEstoque(TNota* nota);
    static void ProcessaEstoque(TNota* nota, bool estorno);
    // The unit cost in the stock unit that the current goods item carries
    // into the average cost under the price kind ("VE", "CO", "DC"); a
    // purchase item also rewrites the product's cost. A zero converted
    // quantity or apportionment base is refused naming note and item.
    static TKxDecimal CustoUnitarioItem(TNota* nota, const QString& tipo);
    // One ItemNotaMovEstoqueLink row per movement row, for the current item.
    static void GravaLinkMovEstoque(TItemNota* itens, TMovEstoque* movimentos);
    // Moves the current item from its origin place to its destination at the
    // average cost; a reversal moves it back.
    static void TransfereLocalEstoque(TNota* nota, const TKxDecimal& valorUnitario, bool estorno = false);
    static void AtualizaSaldoTerceiros(TNota* nota);
    static void EstornaSaldoTerceiros(TNota* nota);
    // The transformed material of the referenced item (of the link) comes
    // back from the processor, for the own note's current item.
    static void EstornaEstoqueTerceiros(TItemNota* referenciados, TItemNota* itens, TNota* nota, TItemNotaLink* link);
    // Deletes the note's movements and recomputes the average costs.
    static void ExcluiMovimentosEstoque(TNota* nota);
    // Exclusive lock of a note series in the session company, held while the
    // answer lives and freed by the system if the program dies; null when
    // the user gave up waiting.
    static std::unique_ptr<TArquivoExclusivo> AbreArquivoExclusivo(const QString& serie);
    // ModeloDocto of the series; 0 when absent (55: NF-e).
    static int GetModeloDocto(const QString& serie);
    // textoretorno, numerorecibo, numprotocolorec, Contingencia of the note's NF-e, open.
    static std::unique_ptr<TKxDataSet> GetDadosNFe(int nota);

    // --- Billed and returned quantities ----------------------------------

    using TNotasReferenciadas = std::vector<std::unique_ptr<TNota>>;
    using TClasseNota = std::function<std::unique_ptr<TNota>()>;

    static void AtualizaPedidos(TNota* nota);
    static void EstornaPedidos(TNota* nota, bool atualizaQtdFaturada);
    static void ProcessaPedidos(TNota* nota, bool estorno, bool atualizaQtdFaturada);
    // Gives back what the note delivered of the current order item's schedule.
    static void EstornaProgramacaoEntrega(TItemPedido* itens, int nota);
    // Appends, each once, the notes whose items the note's ItemNotaLink rows
    // name, made by classeNota and loaded.
    static void GetNotasReferenciadas(TNota* nota, const TClasseNota& classeNota, TNotasReferenciadas& lista);
    static void AtualizaQtdDevolvida(TNota* nota, TNotasReferenciadas& lista, bool estorno);
    static void LiberaNotasReferenciadas(TNotasReferenciadas& lista);
    static TKxDecimal QuantidadeReferenciada(int item, TNota* nota);
    static void DistribuiQuantidadeReferenciada(TItemNota* itens, int item, const TKxDecimal& quantidade);
    static void RenumeraItens(TItemNota* itens);
    static TKxDecimal ConverteQuantidadeItem(TItemNota* item, const TKxDecimal& quantidade);

    // --- Retained service taxes -------------------------------------------

    // Deletes the note's ImpostoAcum and ImpostoRetido rows.
    static void ExcluiImpostosRetidos(TNota* nota);
};
