#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <memory>

class TKxDataSet;

// The sellers who earn commission on each item of an order, note or contract
// (rows of ItemPedidoNotaVendedor or ContratoItemVendedor): each seller holds
// a share of single items, with its own parameters and instalment marks. The
// dialog edits working sets kept here in memory; Grava stores them in the
// caller's transaction. GeraAutomatico proposes shares when a note is saved.
class TComissaoPorItemNotaFiscalHandle final {
public:
    TComissaoPorItemNotaFiscalHandle();
    ~TComissaoPorItemNotaFiscalHandle();
    TComissaoPorItemNotaFiscalHandle(const TComissaoPorItemNotaFiscalHandle&) = delete;
    TComissaoPorItemNotaFiscalHandle& operator=(const TComissaoPorItemNotaFiscalHandle&) = delete;

    // The sellers already holding item shares of the document, or else the
    // client's proposal (as per note); each of them gets a share of every
    // item it has none of yet.
    void GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data);

    bool Contrato() const { return m_contrato; }
    void SetContrato(bool contrato) { m_contrato = contrato; }

    // The dialog's opening: the sellers holding shares of the document, or
    // else the client's proposal; the items, shares and marks.
    void Abre(qint64 cliente, qint64 documento, const QDate& data, bool contrato);
    // The items page shown: the first seller's shares and the items he lacks;
    // with automatiza and no share of his yet, every seller gets every item.
    void MostraItens(const QDate& data, bool automatiza);

    void CarregaVendedoresDisponiveis(const QString& lista);
    void CarregaVendedoresSelecionados(qint64 documento);
    void CarregaRelacionamentos(const QDate& data);
    void CarregaItensDisponiveis(qint64 documento, const QString& lista);
    void CarregaItensSelecionados(qint64 documento);
    void CarregaParcelas(qint64 documento);

    // "12,40,7," of the selected sellers; the set is left on its first row.
    QString ListaVendedoresSelecionados();
    // "3,9," of the items in the shares as currently filtered.
    QString ListaItensSelecionados();
    void AdicionaVendedor();
    void AdicionaRelacionados(qint64 vendedor);
    // Only while no seller holds a share: the client's active sellers, then
    // the sellers related to every seller of the client.
    void AdicionaVendedoresCliente(qint64 cliente);
    // The seller leaves the list only: his shares stay and are stored.
    void RemoveVendedor();

    // The shares show only the current seller's (none when no seller is selected).
    void FiltraVendedorAtual();
    qint64 VendedorAtual() const;
    // Reopens the available items without those the current seller holds.
    void AtualizaItensDisponiveis();

    // A share of the current available item for the current seller; its
    // percentage comes from the cost ranges when the company asks for it.
    void AdicionaItem(const QDate& data);
    // The current share goes, with its marks.
    void RemoveItem();
    // ">>": every selected seller gets a share of every item he lacks.
    void MarcaTodos(const QDate& data);
    // "<<": every share of the current seller goes.
    void DesmarcaTodos();

    void MarcaParcela(int parcela);
    void DesmarcaParcela(int parcela);
    QSet<int> ParcelasMarcadas() const;

    // With more than one share of the current seller, asks whether the
    // current share's parameters and marks go to all of them, and copies
    // them when the answer is Yes. True when copied.
    bool CopiaValores();

    // The commission of the current available item by its markup over the
    // product's average cost on the date (0 when no range holds it or the
    // product has no cost). Every lookup is logged in LOGPRECOMEDIO at once.
    TKxDecimal PercentualFaixaCusto(const QDate& data);

    void Grava(qint64 documento);

    TKxDataSet* VendedoresDisponiveis() const { return m_disponiveis.get(); }
    TKxDataSet* VendedoresSelecionados() const { return m_selecionados.get(); }
    TKxDataSet* Relacionamentos() const { return m_relacionamentos.get(); }
    TKxDataSet* ItensDisponiveis() const { return m_itensDisponiveis.get(); }
    TKxDataSet* ItensSelecionados() const { return m_itens.get(); }
    TKxDataSet* Parcelas() const { return m_parcelas.get(); }

private:
    void InsereVendedor(qint64 vendedor, const QString& nome);
    bool Selecionado(qint64 vendedor) const;
    qint64 CotaAtual() const;
    void ExcluiMarcas(qint64 cota);

    bool m_contrato = false;
    qint64 m_documento = 0;
    std::unique_ptr<TKxDataSet> m_disponiveis;
    std::unique_ptr<TKxDataSet> m_selecionados;
    std::unique_ptr<TKxDataSet> m_relacionamentos;
    std::unique_ptr<TKxDataSet> m_itensDisponiveis;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_parcelas;
};
