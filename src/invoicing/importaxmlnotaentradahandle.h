#pragma once

#include "kxvalues.h"
#include "nfeassinatura.h"
#include "nfexml.h"

#include <QHash>
#include <QString>

#include <memory>

class TKxDataSet;
class TNotaEntrada;
class TPedidoEntrada;

// Turns a supplier's NF-e XML into an incoming note of the session company:
// the header, the supplier and carrier found by their CNPJ/CPF, the items
// matched to products by the supplier's codes (or by a product of the same
// key), their taxes as the supplier stated them, the instalments and the
// messages. A file is used only once its key, signature and protocol show it
// is the note the authority authorised (a note without a protocol only when
// the user says so) and its amounts add up. The note reaches the database
// only in GravaNota, in one transaction, and an NF-e already on a live
// incoming note of the company is refused before anything is read and, when
// two imports of it save at once, by the key's row that only one can write.
class TImportaXMLNotaEntradaHandle final {
public:
    TImportaXMLNotaEntradaHandle();
    ~TImportaXMLNotaEntradaHandle();
    TImportaXMLNotaEntradaHandle(const TImportaXMLNotaEntradaHandle&) = delete;
    TImportaXMLNotaEntradaHandle& operator=(const TImportaXMLNotaEntradaHandle&) = delete;

    // What the chosen note complement gives the note.
    struct TComplemento {
        int fk_condPagto = 0;
        QString fk_serieNota;
        int fk_operNota = 0;
        QString fk_macro;
        int fk_operFisica = 0;
    };
    TComplemento Complemento;
    // The complement of the key (its condition, operation, formula and
    // physical operation); the series stays.
    void CarregaComplemento(int chave);

    // Whether a note of this freight kind (the note's TIPOFRETE) must name its carrier.
    static bool ExigeTransportadora(const QString& tipoFrete);
    static const QString MsgOutraEmpresa;
    static const QString MsgJaImportada;
    static const QString MsgCodigosRepetidos;
    static const QString MsgValorDifereDoPedido;

    // Authenticity and amounts, company check, re-import check, header,
    // supplier and carrier.
    void CarregaNota(const QByteArray& conteudo);
    // One row per item with its matched product (Fk_Produto empty when none).
    void CarregaProdutos();
    // A product whose key is the supplier's code takes the rows of that code.
    void LocalizaProdutosPorCodigo();
    // Registers the product of the items of the supplier's code under that
    // code, with its unit and classification when missing; nothing when a
    // product already has the code. The equivalent code, when given, is
    // linked to it.
    void CadastraProduto(const QString& codigo, const QString& equivalente);
    // The current row takes the product chosen; a product with a bath also
    // gives the row its bath, layer and the supplier's price of it.
    void EscolheProduto(const QString& produto);
    // The product's price in the supplier's price table; 0 when none.
    static TKxDecimal PrecoFornecedor(qint64 fornecedor, const QString& produto);
    // The supplier's code and unit of every row's product, and the
    // equivalent links; nothing when the supplier codes repeat.
    void GravaFornecedorProduto(qint64 fornecedor);
    // Every row's price into the supplier's price table.
    void GravaPrecos();
    // The conversion factor of a row from the weight or pieces the user
    // typed (a text that is no number counts as 1): pieces over quantity in
    // "PC", quantity over weight in "KG", 0 in any other unit.
    static double FatorConversao(const QString& unidade, double quantidade, const QString& informado);
    // The note items with their taxes; every row needs its product.
    void CarregaItens();
    // The instalments of the "dup" groups, then the totals and messages.
    void CarregaTitulos();
    void CarregaTotais();
    // A note without instalments takes those of its payment condition, to be
    // edited by the user.
    void PreparaParcelas();
    // Saves the note whole with the XML in one transaction; returns its key.
    qint64 GravaNota();
    // Offers the physical and then the fiscal receipt of the saved note, each
    // to a user with its right. With centralised purchasing the items are
    // first tied to their orders and the received quantities spread over the
    // orders' delivery schedules, in one transaction.
    void ProcessaRecebimentos();
    // The processing service orders of the saved note's items, each once.
    void GeraOSBeneficiamento();

    TNotaEntrada* GetNota() const { return m_nota.get(); }
    TKxDataSet* Itens() const { return m_itens.get(); }
    bool CodigosRepetidos() const { return m_codigosRepetidos; }
    const TNFeXml& Xml() const { return m_xml; }
    // Who signed the file loaded, as its certificate says (chain not checked).
    const TNfeAssinatura::TVerificacao& Assinatura() const { return m_assinatura; }

private:
    qint64 BuscaFornecedor();
    qint64 BuscaTransportadora();
    // A price table of the supplier's name, saved in the caller's transaction; its key.
    static int CriaTabelaPreco(const QString& nome);
    // The classification of the NCM, registered when missing.
    static int BuscaClassificacaoFiscal(const QString& ncm);
    // The group whose description holds the first word of the text.
    static int BuscaGrupoProduto(const QString& descricao);
    static void GravaProdutoEquivalente(const QString& produto, const QString& equivalente);
    static void CriaUnidade(const QString& unidade);
    static bool PedidoCompraCentralizado();
    // The current note item of the order the supplier named (xPed): it takes
    // the order's key when the order has the product priced for the
    // company's state; false when the user refuses a price apart from it.
    bool ItemDoPedido(const QString& seuPedido, const QString& produto, const TKxDecimal& quantidade,
                      const TKxDecimal& vlrIpi);
    void VinculaPedidos();

    std::unique_ptr<TNotaEntrada> m_nota;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TPedidoEntrada> m_pedido;
    qint64 m_chavePedido = 0;
    // The order each note item was tied to, by the item's key.
    QHash<qint64, qint64> m_pedidoDoItem;
    TNFeXml m_xml;
    TNfeAssinatura::TVerificacao m_assinatura;
    bool m_codigosRepetidos = false;
};
