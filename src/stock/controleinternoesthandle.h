#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The stock side of one internal stock control document (entries, exits and
// returns without a fiscal note, opening balances, rotating counts): posting
// its items into stock, recording their average cost, and the checks and
// proposals of its items. It works on the document's saved rows, by key, in
// the caller's transaction unless said otherwise; it shows nothing, so a
// service may post a document without any screen.
class TControleInternoEstHandle final {
public:
    enum class TModo { Ordinario, Implantacao, InventarioRotativo };

    explicit TControleInternoEstHandle(qint64 documento, TModo modo = TModo::Ordinario);

    qint64 Documento() const { return m_documento; }
    TModo Modo() const { return m_modo; }
    // The current item enters a product with a tree through a tree-exit operation.
    void SetUsaOperacaoArvore(bool usa) { m_usaOperacaoArvore = usa; }

    // The item on screen when it enters a product that has a tree: saving
    // also moves the components out through the tree-exit operation.
    struct TItemArvore {
        int OperacaoSaida = 0;
        QString Produto;
        QString Unidade;
        TKxDecimal Quantidade;  // the requested quantity
        TKxDecimal Unitario;
        QString Documento;
    };
    void SetItemArvore(const TItemArvore& item)
    {
        m_itemArvore = item;
        m_usaOperacaoArvore = true;
    }
    // Applies the tree-exit movements of that item, in the caller's transaction.
    void LancaArvore() const;

    // The commercial preference of the document's company; empty when none.
    QString PreferenciaEmpresa() const;
    // The stock method (METODOESTOQUE) of that preference.
    QString MetodoEstoque() const;
    // Whether the product is in any internal control item, of any document.
    static bool ProdutoJaImplantado(const QString& produto);

    // Replaces the movements of every item of the document; refuses a
    // company without commercial preference and an item left without any
    // movement. In the caller's transaction.
    void LancaEstoque();
    // Recalculates (when asked) and records the average cost of every item.
    void AtualizaPrecoMedio(bool recalcula);
    void RecalculaPrecoMedio();
    void GravaPrecoMedioItens();
    void ExecutaPrecoMedio(int empresa, qint64 nota, qint64 notaOrigem, qint64 item, qint64 movimento,
                           const TKxDecimal& unitario, const TKxDecimal& quantidade, const QString& tipo,
                           const QString& produto, const QDate& data);

    // What saving the document posts, after its rows were applied, in the
    // saving transaction: the items and their cost when the document waits
    // for no guide and no protocol (the cost is left alone in rotating
    // counts), then the lots of lot-controlled items. A lot failure raises
    // and the caller rolls the whole save back.
    void LancaAoGravar(bool comGuia);
    // Posting before the guide or the protocol is printed: every item and its
    // average cost in one transaction of its own, committed before anything
    // reaches the printer, so a failed print leaves the posting whole and
    // can be repeated; a refused posting leaves nothing.
    void LancaParaImpressao();

    // An item as its save checks see it.
    struct TItem {
        QString Produto;
        int Operacao = 0;
        TKxDecimal QtdeSolicitada;
        TKxDecimal QtdeEntregue;
        // The requested quantity stored before this edit (0 for a new item).
        TKxDecimal QtdeSolicitadaAnterior;
        int CentroCusto = 0;
        bool Novo = true;
    };
    // The checks of an item's save, in order; raises the refusal. Fills the
    // delivered quantity: entries take the requested one, other documents
    // keep a typed delivered quantity unless it is 0.
    static void ValidaItem(TItem& item, const QString& tipoMovimento, TModo modo, bool centroCustoPorProduto);
    // The quantity an entry posts in the balance modes: the count itself, or
    // in rotating counts the count less the free balance at the place of the
    // operation's first line on the date.
    static TKxDecimal QuantidadeBalanco(TModo modo, const QString& produto, int operacao, const TKxDecimal& contada,
                                        const QDate& data);
    // The cost centre proposed for a product's item in the company: the only
    // default one, else the first one, else 0.
    static int CentroCustoProposto(const QString& produto, int empresa);
    // The product's stock unit; empty for an unknown product.
    static QString UnidadeProduto(const QString& produto);
    // The unit price proposed for a return: the product's average unit cost
    // in the company; when that is 0 and the user agrees, its last purchase
    // price instead.
    static TKxDecimal PrecoDevolucao(const QString& produto, int empresa);
    // TOTAL from the unit price, rounded to the money mask: over the
    // delivered quantity, or the requested one while nothing was delivered.
    static TKxDecimal TotalDoUnitario(const TKxDecimal& unitario, const TKxDecimal& entregue,
                                      const TKxDecimal& solicitada);
    // UNITARIO from a total above 0, rounded to the money mask: over the
    // requested quantity for entries, else over the delivered one. A zero
    // quantity proposes 0.
    static TKxDecimal UnitarioDoTotal(const TKxDecimal& total, const QString& tipoMovimento,
                                      const TKxDecimal& entregue, const TKxDecimal& solicitada);
    static const QString PerguntaUltimaCompra;

    // One line of a collector file: "document|operation|product|count|price",
    // the price read in balance implantation only.
    struct TLinhaColetor {
        QString Documento;
        int Operacao = 0;
        QString Produto;
        TKxDecimal Contada;
        TKxDecimal Unitario;
    };
    // The product a collector names: by bar code (the newest product with
    // it), else as a product key, else by the key's digits; empty when none.
    static QString ProdutoColetor(const QString& identificador);
    // The collector file's lines that name a known product; an unknown
    // product or a line that cannot be read goes to avisos and the next
    // line is read.
    static QVector<TLinhaColetor> LeColetor(const QStringList& linhas, bool implantacao, QStringList& avisos);

    static const QString MsgSemPreferencia;
    static const QString MsgFalhaAtendimento;
    static const QString MsgFalhaLotes;
    static const QString MsgJaImplantado;
    static const QString MsgProdutoDesativado;
    static const QString MsgLancamentoItem;

private:
    struct TCabecalho {
        int Empresa = 0;
        QDate Data;
        QString TipoMovimento;
    };
    TCabecalho Cabecalho() const;

    qint64 m_documento;
    TModo m_modo;
    bool m_usaOperacaoArvore = false;
    std::optional<TItemArvore> m_itemArvore;
};
