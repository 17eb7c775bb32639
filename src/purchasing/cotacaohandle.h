#pragma once

#include "kxvalues.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TCotacao;
class TCotacaoItem;
class TCotacaoTomada;
class TItemPedido;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;

// The processes of quotations: the rules the quotation objects call from
// their events, the award of each item, the end of a quotation, the
// booking of awards into orders and receipts, and the suppliers' sheets.
// A screen keeps one handle for the working sets; the rest needs none.
class TCotacaoHandle final {
public:
    TCotacaoHandle();
    ~TCotacaoHandle();
    TCotacaoHandle(const TCotacaoHandle&) = delete;
    TCotacaoHandle& operator=(const TCotacaoHandle&) = delete;

    // (fk_cotacaoItemProgEntrega, quantidade): the item schedule rows the
    // last booking touched.
    TKxClientDataSet* ProgramacaoTemp() const;
    TKxDataSet* QryCotacoes() const;
    // (fk_clifor, VlrTotal, VlrTotalIpi) of the last TotalizaFornecedor.
    TKxClientDataSet* TotaisFornecedor() const;

    void ConsultaCotacoesProduto(int empresa, qint64 cotacao, int fornecedor, const QString& produto,
                                 bool qualquerFornecedor);
    void LigaConsultaCotacoes(TKxDataSource* fonte);
    void TotalizaFornecedor(TCotacao& cotacao, int fornecedor);
    void LigaTotaisFornecedor(TKxDataSource* fonte);

    // Books the quantity against the current offer's schedule and the
    // item's (taken back with estorno); with geraProgramacao it only writes
    // the order item's schedule rows and their links. Saves the item.
    void AtenderTomada(TCotacaoItem& item, TItemPedido* itemPedido, const QDateTime& data,
                       const TKxDecimal& quantidade, bool estorno, bool geraProgramacao, TCotacao& cotacao);
    // What the note received (or, with estorno, what its undoing takes back)
    // of the order's items that came from quotations moves between in
    // process and delivered on those items' schedules; every quotation
    // touched gets its status again. Runs in the caller's transaction.
    void AtualizaEntregaPedido(qint64 pedido, qint64 nota, bool estorno);

    // The first active default buyer; 0 when there is none.
    static int CompradorPadrao();
    // An item without schedule rows gets one of its whole quantity due today.
    static void GeraEntregaItem(TCotacaoItem& item);
    // An offer without schedule rows gets one of its whole quantity due today.
    static void GeraEntregaTomada(TCotacaoTomada& tomada);
    // The offer's supplier joins the quotation's suppliers when not among them.
    static void IncluiFornecedorCotacao(TCotacaoTomada& tomada);
    // Each supplier's financial charge is shared equally by its offers, which
    // are saved.
    static void RateiaEncargos(TCotacao& cotacao);

    // Unit price less discount plus the charge per unit, four decimals.
    static TKxDecimal PrecoLiquido(TCotacaoTomada& tomada);
    // The priced offer of the lowest net price wins the current item (the
    // first of equals); without prices, the first offer.
    static void ApuraVencedorItem(TCotacao& cotacao);
    static void ApuraVencedores(TCotacao& cotacao);
    // The current offer wins its item.
    static void MarcaVencedor(TCotacaoTomada& tomada);
    static void ExcluiFornecedorCotacao(TCotacao& cotacao, int fornecedor);
    // Gives the purchase requests their quantities back, then status 5.
    // Runs in the caller's transaction: the requests are saved first.
    static void CancelaCotacao(TCotacao& cotacao);
    // Closes every schedule row, status 4, saved; only an open quotation.
    static void FinalizaCotacao(TCotacao& cotacao);
    // "1,2;A,B": the status keys, then their descriptions.
    static QString ListaStatus();
    static bool ItemSemTramite(qint64 cotacaoItem);

    // Item status from what its schedule received.
    static void AtualizaStatusItem(TCotacaoItem& item);
    // Saves the item, then the quotation's status from its items' statuses.
    static void AtualizaStatusCotacao(TCotacao& cotacao, TCotacaoItem& item);
    static void AtualizaStatusCotacao(qint64 cotacao);

    // A supplier's filled sheet into its offers of the quotation the sheet
    // names; a quotation of another company is not found, an unknown CNPJ
    // is refused, both before anything is written. False when not imported.
    static bool ImportaPlanilhaFornecedor(const QString& arquivo);

    // Report preparation, on the rows of the quotation report in order.
    // "Item" counts 1, 2, ... within each quotation and supplier.
    static void NumeraItensRelatorio(TKxClientDataSet* dados);
    static void DefineTipoRelatorio(bool tipo, TKxClientDataSet* dados);
    // Row values and, on every row of a quotation and supplier, the group's
    // totals; the data set ends on its first row.
    static void CalculaValoresRelatorio(TKxClientDataSet* dados);

private:
    void DistribuiItem(TCotacaoItem& item, const QDateTime& data, const TKxDecimal& quantidade, bool estorno);

    std::unique_ptr<TKxClientDataSet> m_programacaoTemp;
    std::unique_ptr<TKxDataSet> m_qryCotacoes;
    std::unique_ptr<TKxClientDataSet> m_totaisFornecedor;
};
