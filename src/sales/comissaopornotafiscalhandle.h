#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>

class TKxDataSet;

// The sellers who earn commission on a whole order, note or contract (rows of
// PedidoNotaVendedor or ContratoVendedor) and the instalments each of them is
// paid on. The dialog edits working sets kept here in memory; Grava stores
// them in the caller's transaction. GeraAutomatico proposes the sellers when a
// note is saved.
class TComissaoPorNotaFiscalHandle final {
public:
    TComissaoPorNotaFiscalHandle();
    ~TComissaoPorNotaFiscalHandle();
    TComissaoPorNotaFiscalHandle(const TComissaoPorNotaFiscalHandle&) = delete;
    TComissaoPorNotaFiscalHandle& operator=(const TComissaoPorNotaFiscalHandle&) = delete;

    // The client's active sellers (FATVENDEDORCLIENTE, in the order read),
    // then the sellers related to any of the client's sellers (relationship
    // type 3 valid on the date), each once.
    static QVector<qint64> VendedoresCliente(qint64 cliente, const QDate& data);

    // A document that already names its sellers keeps them; otherwise it
    // receives the client's proposal, each seller on every instalment.
    void GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data);

    // False: an order or note; true: a service contract.
    bool Contrato() const { return m_contrato; }
    void SetContrato(bool contrato) { m_contrato = contrato; }

    // The dialog's opening: the stored sellers of the document, or else the
    // client's proposal, their marks and the sellers still available.
    void Abre(qint64 cliente, qint64 documento, const QDate& data, bool contrato);

    void CarregaVendedores();
    void CarregaRelacionamentos(const QDate& data);
    void CarregaVendedoresSelecionados(qint64 documento);
    void CarregaVendedoresDisponiveis(const QString& lista);
    void CarregaParcelas(qint64 documento);

    // The keys of the selected sellers, each followed by "," ("12,40,7,");
    // the selected set is left on its first row.
    QString ListaVendedoresSelecionados();
    // The current available seller joins the selection (nothing for key 0).
    void AdicionaVendedor(qint64 documento);
    // The sellers related to a seller on the date, not yet selected, join it.
    void AdicionaRelacionados(qint64 documento, qint64 vendedor);
    // Only while nothing is selected: the client's active sellers, then the
    // sellers related to every seller of the client.
    void AdicionaVendedoresCliente(qint64 cliente, qint64 documento);
    // The current selected seller leaves the selection with its marks.
    void RemoveVendedor();

    void MarcaParcela(int parcela);
    void DesmarcaParcela(int parcela);
    // The instalments marked for the current selected seller.
    QSet<int> ParcelasMarcadas() const;

    // Stores the selection and its marks over what the document holds: rows
    // of sellers no longer selected go with their marks, the others are
    // updated in place and keep their keys.
    void Grava(qint64 documento);

    // The working sets the dialog shows.
    TKxDataSet* Vendedores() const { return m_vendedores.get(); }
    TKxDataSet* Relacionamentos() const { return m_relacionamentos.get(); }
    TKxDataSet* VendedoresDisponiveis() const { return m_disponiveis.get(); }
    TKxDataSet* VendedoresSelecionados() const { return m_selecionados.get(); }
    TKxDataSet* Parcelas() const { return m_parcelas.get(); }

    // The seller's name, from the set of all sellers; empty when unknown.
    QString NomeVendedor(qint64 vendedor) const;

private:
    void InsereSelecionado(qint64 documento, qint64 vendedor);
    bool Selecionado(qint64 vendedor) const;
    qint64 ChaveSelecionadoAtual() const;

    bool m_contrato = false;
    std::unique_ptr<TKxDataSet> m_vendedores;
    std::unique_ptr<TKxDataSet> m_relacionamentos;
    std::unique_ptr<TKxDataSet> m_disponiveis;
    std::unique_ptr<TKxDataSet> m_selecionados;
    std::unique_ptr<TKxDataSet> m_parcelas;
};
