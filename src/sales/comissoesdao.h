#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the commission generator, its payment step, its report and
// consultation screens, and the rate look-ups of its resolver. Every value
// travels bound; dates too, so one text serves every server. The "session
// company" is the company the user is working in.
class TComissoesDAO final {
public:
    TComissoesDAO() = delete;

    // Rate look-ups: 0 when the row is missing or its value is null.
    static TKxDecimal GetPercSQL(const TSqlComando& sql);
    static TKxDecimal GetPercProduto(const QString& Produto);
    // The product's rate in one state (FATCOMISSAOUFPRODUTO).
    static TKxDecimal GetPercProdutoUF(const QString& Produto, const QString& UF);
    static TKxDecimal GetPercProdutoVendedor(const QString& Produto, qint64 Vendedor);
    static TKxDecimal GetPercCondPagto(qint64 ComissaoCondPagto, qint64 CondPagto);
    static TKxDecimal GetPercCliente(qint64 Cliente);
    static TKxDecimal GetPercVendedor(qint64 Vendedor);
    static TKxDecimal GetPercTabPreco(qint64 Atividade, qint64 TabPreco, qint64 GrupoProd);

    static TSqlComando SqlDadosProduto(const QString& Produto);
    static TSqlComando SqlComissoesEmpresa();
    // One row per receivable title x note item x salesman share x share
    // instalment of the authorised outgoing notes issued in the period.
    // VendedorIni 0: every salesman.
    static TSqlComando SqlItensNotasComissao(int Empresa, qint64 VendedorIni, qint64 VendedorFim,
                                             const QDate& DataIni, const QDate& DataFim);
    // The same at note level: the note's salesman shares and tax totals.
    static TSqlComando SqlNotasComissao(int Empresa, qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                        const QDate& DataFim);
    // Lines of salesmen paid on issue, not yet paid by a payable title, of
    // the salesmen from VendedorIni to VendedorFim (VendedorIni 0: all; a
    // first salesman alone, with VendedorFim 0, selects nobody).
    static TSqlComando SqlComissoesEmissaoAPagar(bool PorNota, qint64 VendedorIni, qint64 VendedorFim,
                                                 const QDate& DataIni, const QDate& DataFim);
    // Lines whose receivable title was settled in the period, not yet paid;
    // the same salesman range.
    static TSqlComando SqlComissoesRecebidasAPagar(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                   const QDate& DataFim);
    // Salesmen who earn commission (payment mode not "5"); -1: all.
    static TSqlComando SqlVendedoresComissao(qint64 Vendedor);
    static TSqlComando SqlTituloLiquidado(qint64 PkCRec);
    static TSqlComando SqlRelatorioComissoes(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                             const QDate& DataFim);
    static TSqlComando SqlNomeCliFor(qint64 Pk);
    static TSqlComando SqlParcelaTitulo(qint64 PkCRec);
    static TSqlComando SqlComissoesItensGeradas(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                const QDate& DataFim);
    static TSqlComando SqlComissoesNotasGeradas(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                                const QDate& DataFim);
    // Stored bonus periods of the rule that overlap the given one in any way.
    static TSqlComando SqlRegrasBonusPeriodo(qint64 VendedorIni, qint64 VendedorFim, qint64 RegraBonus,
                                             const QDate& DataIni, const QDate& DataFim);
    // Tipo 0: all sales, 1: per product group, 2: per product.
    static TSqlComando SqlBonusVendedores(qint64 VendedorIni, qint64 VendedorFim, int Tipo, qint64 RegraBonus,
                                          const QDate& DataIni, const QDate& DataFim);
    static TSqlComando SqlComissoesZeradas();
    static TSqlComando SqlComissaoPorNota(bool FiltraVendedor, qint64 Vendedor, bool PorNota, const QDate& DataIni,
                                          const QDate& DataFim);
    static TSqlComando SqlComissoesDaNota(qint64 PkNota, qint64 Vendedor);
    // Empty selections the generator opens to append rows.
    static TSqlComando SqlNovaComissao();
    static TSqlComando SqlNovoLinkCRec();
    static TSqlComando SqlNovoLinkItemNota();
    static TSqlComando SqlNovoLinkNota();
    static TSqlComando SqlMenorParcelaVendedorNota(qint64 PkPedidoNotaVendedor);
    static TSqlComando SqlMenorParcelaVendedorItem(qint64 PkItemPedidoNotaVendedor);
    static TSqlComando SqlParcelaContrato(qint64 PkNota, qint64 PkComissao, const QDate& DataCobranca);
};
