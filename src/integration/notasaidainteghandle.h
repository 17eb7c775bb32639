#pragma once

#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TNotaSaida;

// Orders of the outside order system become outgoing notes: the waiting
// orders of its staging table are listed, the chosen one is built into a note
// that the user confirms on the note screen, the confirmed note is saved in
// one transaction and only then its staging row is marked read.
class TNotaSaidaIntegHandle final {
public:
    // One order document, as read from its XML.
    struct TItemPedido {
        QString Produto;
        QString Quantidade;
    };
    struct TPedido {
        QString Referencia;   // pedido/codref/@value: the client's reference
        QString OrdemVenda;   // pedido/ordemVenda/@value: the outside order number
        QVector<TItemPedido> Itens;
    };

    // Runs the note screen on the prepared note; -1 when the user confirmed
    // it. Installed by the screens library.
    using TTelaNota = std::function<int(TNotaSaida* nota)>;
    static TTelaNota TelaNota;

    // Largest order document read.
    static constexpr int TamanhoMaximoXml = 4 * 1024 * 1024;

    TNotaSaidaIntegHandle();
    ~TNotaSaidaIntegHandle();

    // Reads the waiting orders into the local table: pk_Cmp, dtPostagem,
    // origem (the order number once read), contrato, leitura, xml, codref,
    // nome; ordered by the order number.
    void CarregaPendentes();
    TKxDataSet* Pendentes() const { return m_pendentes.get(); }
    void SetDataSource(TKxDataSource* fonte);

    // Builds the note of the order, runs the note screen and, when confirmed,
    // saves it and marks the order read. Answers whether it was saved.
    bool Importa(const QString& xml);
    // Deletes the waiting order of this exact text from the staging table and
    // from the local table.
    void Exclui(const QString& xml);
    // Marks the waiting order of this exact text read.
    void MarcaLido(const QString& xml);
    // Rows marked in the grid, by their local key.
    void MarcaSelecao(qint64 chave, bool marcado);
    const QSet<qint64>& Selecionados() const { return m_selecionados; }

    // The order of a document; refuses a document that is not one.
    static TPedido LePedido(const QString& xml);
    // The note of an order, new and unsaved, with the complement's defaults.
    static std::unique_ptr<TNotaSaida> GeraNotaSaida(const QString& xml);

private:
    std::unique_ptr<TKxDataSet> m_pendentes;
    QSet<qint64> m_selecionados;
};
