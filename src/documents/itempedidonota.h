#pragma once

#include "business.h"
#include "filhoguardado.h"
#include "relacionadosdocumento.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class TAutomacaoFiscal;
class TClassifFiscal;
class TCliForEndereco;
class TFatCfop;
class TFormulaFiscal;
class TItemCentroCusto;
class TOperFisica;
class TProduto;
class TUnidadeFisica;
class TItemPedidoNotaVendedor;
class TPedidoNota;
class TPedidoNotaImposto;
class TUnitarioEstado;

// The columns of TItemPedidoNota in their order; one list yields both the
// position constants and the names.
#define KOVA_ITEMPEDIDONOTA_COLUMNS(FIRST, NEXT)                                                                \
    FIRST(pk_itemPedidoNota) NEXT(fk_pedidoNota) NEXT(fk_produto) NEXT(fk_operNota) NEXT(fk_macro) NEXT(fk_cfop) \
    NEXT(fk_unidadeFisica) NEXT(fk_pedidoNotaImposto) NEXT(Fk_OperFisica) NEXT(numeroItem) NEXT(sitTributaria) \
    NEXT(consumo) NEXT(quantidade) NEXT(pesoBrutoTotal) NEXT(pesoLiquidoTotal) NEXT(descricao)                  \
    NEXT(descricaoRed) NEXT(percDesconto) NEXT(vlrUnitario) NEXT(totalBruto) NEXT(totalLiquido) NEXT(aliqIR)    \
    NEXT(aliqISS) NEXT(aliqICMS) NEXT(aliqIPI) NEXT(aliqINSS) NEXT(aliqCOFINS) NEXT(aliqPIS) NEXT(aliqCSLL)     \
    NEXT(aliqRedICMS) NEXT(fk_clasFiscal) NEXT(grupoImpressao) NEXT(statusCalc) NEXT(descZfm)                  \
    NEXT(valorContabil) NEXT(ReservaProduto) NEXT(fk_Os) NEXT(VlrManutencao) NEXT(fk_GrupoProd)                \
    NEXT(Fk_CondicaoComercialStatus) NEXT(Fk_CSOSN) NEXT(Licenca) NEXT(DescBeneficiamento) NEXT(MotivoDesIcms) \
    NEXT(Fk_CstPis) NEXT(Fk_CstCofins) NEXT(Fk_CstIPI) NEXT(VlrFrete) NEXT(VlrSeguro) NEXT(VlrOutrasDesp)       \
    NEXT(NumItemPed) NEXT(Obs) NEXT(AliqDif) NEXT(AliqIpbtaxFed) NEXT(AliqIpbtaxEst) NEXT(AliqIpbtaxImport)    \
    NEXT(AliqNBS) NEXT(QtdeCalc) NEXT(VlrSubstCalc) NEXT(AliqSubst) NEXT(MargemLucro) NEXT(Altura)              \
    NEXT(Largura) NEXT(Comprimento) NEXT(AliqRedSubst) NEXT(Fk_ApropFinan) NEXT(AliqPartilhaIcms)             \
    NEXT(AliqInternaIcms) NEXT(AliqFcp) NEXT(Cest) NEXT(TxSiscomex) NEXT(VlrDeducaoIss) NEXT(Fk_Embalagem)      \
    NEXT(pST)

// The items of an order or note: one object is the "Items" child of a header
// and holds all the document's items, standing on one of them. Each item has
// its own tax row (kept in one tax object for all items), its cost-centre
// split (child "CentroCustos"), its salesmen's shares (child
// "ComissaoVendedor") and its unit prices per state (child "UnitarioEstado").
// Its taxes come from the tax engine the tax area installs.
class TCotacaoItemLinkItemPedido;
class TItemPedidoNota : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_ITEMPEDIDONOTA_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TItemPedidoNota(QObject* owner = nullptr);
    ~TItemPedidoNota() override;

    // The header the items belong to; refused when they have none.
    TPedidoNota* GetPedidoNota() const;
    // Outgoing documents: sales orders and outgoing notes.
    bool IsSaida() const;
    TItemCentroCusto* GetCentroCustos() const;
    // The quotation item the order item came from (child "CotacaoItemLinkItemPedido").
    TCotacaoItemLinkItemPedido* GetCotacaoItemLinkItemPedido() const;
    TItemPedidoNotaVendedor* GetComissaoVendedor() const;
    TUnitarioEstado* GetUnitarioEstado() const;
    TPedidoNotaImposto* GetImposto() const { return m_imposto; }
    TAutomacaoFiscal* GetAutomacaoFiscal();
    // The objects the item's keys point to, loaded again when a key changes;
    // nil while the key is null.
    TFormulaFiscal* GetFormulaFiscal();
    TProduto* GetProduto();
    TClassifFiscal* GetClassifFiscal();
    TFatCfop* GetCfop();
    TOperFisica* GetOperFisica();
    TUnidadeFisica* GetUnidadeFisica();
    // A document built from another (a note from its order) takes the product
    // and fiscal formula of the other's current item, and shares the other's
    // look-ups below (configuration, product at its stock place, unit factors,
    // cost centres) while the other keeps them, instead of reading the same
    // rows again.
    void UsaRelacionadosDe(TItemPedidoNota& origem);

    // --- fiscal context: which operations and formulas the automation allows
    // the current item, and the ones it takes by itself.
    void AtualizaAutomacao();
    void CarregaOperacoes();
    void CarregaMacros();
    // Takes the operation and then the formula when exactly one is allowed.
    void AplicaAutomacaoFiscal();
    void AtualizaClassifFiscal();

    // --- values of the current item
    // Puts the item in edit and brings its gross and net totals and weights
    // up to its quantity, price, discount and product.
    void CalculaTotaisItem();
    // As CalculaTotaisItem, but writes only the totals that move and leaves an
    // item whose totals already agree as it stands (not put in edit). True
    // when a total was written.
    bool AtualizaTotaisItem();
    // The unit discount of the percent, six decimals.
    TKxDecimal GetDescontoUnitario();
    // The percent of a unit discount value. Refused while the unit price is 0.
    void SetDescontoUnitario(const TKxDecimal& valor);
    // The item's discount in cents: what totalLiquido lacks of totalBruto.
    TKxDecimal GetValorDescontoItem();
    TKxDecimal GetValorDespesasItem();
    TKxDecimal GetValorEncargoFinanItem();
    // Posts the current item, then sums the quantities of the goods items.
    TKxDecimal GetQuantidadeProdutos();
    // What the header's totals weigh one item by.
    struct TPesoItem {
        TKxDecimal pesoBruto;
        TKxDecimal quantidade;
        TKxDecimal totalBruto;
        bool servico = false;
    };
    // The weights of every item read where the rows stand, when every item
    // already holds the totals AtualizaTotaisItem gives and a status the
    // totals keep ("C", or "R" or "D" trimmed): the totals then need not move
    // the list to each item. False, with nothing read, when an item would
    // change or holds a value in a form only its field reads.
    bool PesosSemMover(QVector<TPesoItem>& pesos);
    // The product group of the item's product (0 without one).
    int GetGrupoProduto();
    // Every item whose taxes were edited by hand is computed again.
    void LiberaImpostosManuais();

    // What the items of one document share is read once while it is open:
    // general configuration values, the objects of their keys, the fiscal
    // automation's lists, whether a product is active at a stock place and
    // the unit factors. Forgotten when the document is read again and when
    // a save starts, so that a save never runs on values read long before.
    void EsqueceCacheDocumento();
    // The factor of a physical unit: 1 when blank, unknown or not above 0.
    TKxDecimal FatorUnidade(const QString& unidade);
    // The weight the item's package adds to a quantity, its package row read
    // once while the document is open.
    TKxDecimal PesoEmbalagemLocal(const QString& embalagem, const TKxDecimal& quantidade);
    // Whether the financial appropriation allows the cost centre, asked of
    // the database once per pair while the document is open.
    bool CentroCustoPermitidoLocal(int apropFinan, int centroCusto);

    // A new item filled field by field from another document's item (a note
    // item from its order's): while one lives, each change that asks for the
    // item's totals (and, on notes, its converted quantity) has them worked
    // out from the values of that moment only when the fill ends, instead of
    // at every field the fill sets. The same values result as long as nothing
    // reads or writes those columns before Conclui, which comes before the
    // item is posted (a post during the fill writes them first). Inert on an
    // item that is not being inserted.
    class TPreenchimento final {
    public:
        explicit TPreenchimento(TItemPedidoNota& itens);
        // Concludes a fill an error cut short; that error is the one the
        // caller sees.
        ~TPreenchimento();
        TPreenchimento(const TPreenchimento&) = delete;
        TPreenchimento& operator=(const TPreenchimento&) = delete;
        // Writes what the fill left to work out and ends it.
        void Conclui();
        // The fill is a copy that sets, after the product, every column the
        // product's change fills (unit price, descriptions, unit, operation,
        // formula, physical operation, fiscal class, ICMS rate), then the
        // consumption flag, whose change applies the fiscal automation over
        // them, and last the quantity and unit price. What the product's
        // change fills, and the totals and converted quantity a note item's
        // operation change works out, are replaced before anything reads
        // them: both changes are spared. Only for a document without a price
        // table (an operation's change would take the table's price, which
        // the product's change clears).
        void DerivadosPelaCopia();

    private:
        QPointer<TItemPedidoNota> m_itens;
    };

    // Has the tax engine compute the current item's rates, tax situations and
    // tax row, given its free-zone discount.
    virtual void CalculaImpostos(const TKxDecimal& descontoZfm);
    // numeroItem := 1, 2, 3... in row order; ends on the first row.
    virtual void Renumera();

    // The header must recompute its totals at its next save.
    bool RecalcularTotais = false;
    // After each item post the header may recompute at once.
    bool CalculoOnLine = true;
    // A product change appends the price table's description.
    bool DescricaoComTabela = false;
    // Each item post recomputes the header whatever the company's preference
    // (the editor of transformed material of a return sets it).
    bool CalculaTotaisAoGravar = false;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    // Number of a new row, and the client's item number when blank.
    void NumeraItem();
    // The steps that complete and check an item before it is posted.
    virtual void AntesGravar();

    virtual void VerificaContextoFiscal();
    virtual bool ValidaMacro();
    virtual bool ValidaQuantidade();
    virtual bool ValidaProduto();
    virtual bool ValidaGrupoImpressao();
    virtual bool ValidaPercDesconto();
    virtual void ConsumoChange();
    virtual void ProdutoChange();
    virtual void QuantidadeChange();
    virtual void TotaisChange();
    virtual void PercDescontoChange();
    virtual void MacroChange();
    virtual void OperNotaChange();

    // The header's operation has the flag on.
    bool OperacaoCabecalho(int coluna);
    // The product object of a product key, as GetProduto gives the item's.
    TProduto* GetProdutoDaChave(const QVariant& chave);
    // A TPreenchimento is filling the item being inserted.
    bool EmPreenchimento() const { return m_preenchendo; }
    // The fill is a copy that sets the product's derived columns, and the
    // quantity and price last, itself (TPreenchimento::DerivadosPelaCopia),
    // on the row being inserted.
    bool DerivadosPelaCopia() const;
    // Writes what a fill left to work out while its row is still being
    // inserted, and forgets it (a row cancelled meanwhile needs none).
    virtual void GravaPendentes();
    // A fill starts on the item being inserted.
    virtual void IniciaPreenchimento();
    // The owner is an incoming note made from a supplier's XML.
    virtual bool ImportadoXml() { return false; }
    // A general configuration parameter read as text ("" when null).
    QString ParametroGeral(const QString& nome);
    // Whether the product is active at the stock place of the physical operation.
    bool ProdutoAtivoLocal(int operFisica, const QString& produto);

private:
    TPedidoNotaImposto* m_imposto;
    TAutomacaoFiscal* m_automacao = nullptr;
    // The open register scope's automation, for the opening and direction it
    // was found for (the scope frees it with its outermost opening).
    TAutomacaoFiscal* m_automacaoEscopo = nullptr;
    quint64 m_automacaoEscopoGeracao = 0;
    bool m_automacaoEscopoSaida = false;
    // IsSaida's answer for the header class it was worked out for.
    mutable const QMetaObject* m_classeCabecalho = nullptr;
    mutable bool m_saida = false;
    TRelacionadosDocumento<TFormulaFiscal> m_formulaFiscal;
    TRelacionadosDocumento<TProduto> m_produto;
    TRelacionadosDocumento<TClassifFiscal> m_classifFiscal;
    TRelacionadosDocumento<TFatCfop> m_cfop;
    TRelacionadosDocumento<TOperFisica> m_operFisica;
    TRelacionadosDocumento<TUnidadeFisica> m_unidadeFisica;
    // The program's saves counted when the look-ups above were last checked
    // (KxGravacoesConfirmadas): once another save is made, the codes they
    // found no row for are read again, so that a register saved in another
    // window (a product, a formula, a unit typed here before it existed) is
    // seen at once. The rows found stay as read while the document is open.
    quint64 m_gravacoesVistas = 0;
    void ConfereGravacoes();
    QHash<QString, QString> m_parametrosGerais;
    // The same answers by the names as callers gave them.
    QHash<QString, QString> m_parametrosPorNome;
    QHash<QPair<int, QString>, bool> m_produtosAtivosLocal;
    QHash<QString, TKxDecimal> m_fatoresUnidade;
    QHash<QPair<int, int>, bool> m_centrosPermitidos;
    // Weight and capacity of each package the items use (empty: none found).
    QHash<QString, QVector<QVariant>> m_embalagens;
    // The general configuration row, read at the first parameter asked.
    std::unique_ptr<TKxDataSet> m_linhaConfigGeral;
    // The items whose look-ups these share (UsaRelacionadosDe); let go when
    // these forget theirs.
    QPointer<TItemPedidoNota> m_consultasDe;
    TItemPedidoNota& Consultas();
    // Whether the register objects come from an open TRegistrosEscopo: not
    // while the document is being saved.
    bool UsaRegistrosEscopo() const;
    // Gross and net totals and weights of a quantity, price, discount percent,
    // product and package, as AtualizaTotaisItem writes them.
    struct TTotaisItem {
        TKxDecimal bruto;
        TKxDecimal liquido;
        TKxDecimal pesoLiquido;
        TKxDecimal pesoBruto;
    };
    TTotaisItem TotaisDe(const TKxDecimal& qtd, const TKxDecimal& unitario, const TKxDecimal& percentual,
                         TProduto* produto, const QString& embalagem);
    // Writes the totals that differ from the row's; true when one was written.
    bool GravaTotais(const TTotaisItem& totais);
    // What the totals are worked out from, as the last change of a fill that
    // asked for them saw it.
    struct TEntradasTotais {
        TKxDecimal qtd;
        TKxDecimal unitario;
        TKxDecimal percentual;
        QVariant produto;
        QString embalagem;
    };
    std::optional<TEntradasTotais> m_totaisPendentes;
    bool m_preenchendo = false;
    bool m_derivadosPelaCopia = false;
    // What AtualizaAutomacao takes from the header (states, person, the
    // operation's default automation), kept for the items of one header while
    // one register scope lives: the company and client keys, client object,
    // client address row and operation it was read for must still be the
    // header's.
    struct TContextoCabecalho {
        quint64 geracao = 0;
        const QObject* cabecalho = nullptr;
        const QObject* cliFor = nullptr;
        const QObject* enderecos = nullptr;
        QVariant chaveEmpresa;
        QVariant chaveCliFor;
        QVariant chaveEndereco;
        int operacao = 0;
        bool saida = false;
        QString ufOrigem;
        QString ufDestino;
        bool juridica = false;
        bool autoFiscalPadrao = false;
    };
    TContextoCabecalho m_contexto;
    // The automation's formula list as this item last had it read, with the
    // inputs it was read for (see CarregaMacrosDe).
    struct TMacrosLidas {
        const TAutomacaoFiscal* automacao = nullptr;
        quint64 geracao = 0;
        int operNotaItem = 0;
        bool autoFiscalPadrao = false;
        bool juridica = false;
        QString produto;
        QString ufOrigem;
        QString ufDestino;
        QStringList macros;
    };
    std::optional<TMacrosLidas> m_macrosLidas;
    void CarregaMacrosDe(TAutomacaoFiscal* automacao);
    // The address list of the header's client object, as its GetEnderecos gives it.
    TFilhoGuardado<TCliForEndereco> m_enderecosCliFor;
    // The sum of GetQuantidadeProdutos read from the rows where they stand;
    // false when a row holds a quantity in a form only its field reads.
    bool QuantidadeProdutosSemMover(TKxDecimal& total);
    QVariant m_impostoRemovido;
    // The children, found once.
    TFilhoGuardado<TItemCentroCusto> m_filhoCentroCustos;
    TFilhoGuardado<TItemPedidoNotaVendedor> m_filhoComissaoVendedor;
    TFilhoGuardado<TUnitarioEstado> m_filhoUnitarioEstado;
};
