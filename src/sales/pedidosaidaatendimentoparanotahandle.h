#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKxDataSet;
class TNotaSaida;
class TProgramacaoPedidos;
struct TEntregaProgramacao;

// Turns the order items the billing wizard decided to bill into outgoing
// notes: one buffer row per item (and per custom instalment), grouped into
// notes by fixed keys, each note built in memory from its orders, recomputed,
// saved all together in one transaction (status 9) and then issued one by
// one through the invoicing area, which installs the issuing at start.
class TPedidoSaidaAtendimentoParaNotaHandle final {
public:
    // What the issue of a saved note needs from invoicing, which stands above
    // this area.
    class TEmissao {
    public:
        virtual ~TEmissao() = default;
        // Numbers, optionally prints, and bills the saved note in a
        // transaction of its own; false when the user cancelled its printing
        // (the note stays saved, unissued).
        virtual bool Imprimir(TNotaSaida& nota) = 0;
    };
    // Installed by invoicing; not owned; nullptr uninstalls.
    static void InstalaEmissao(TEmissao* emissao);
    static TEmissao* Emissao();

    // Screens put the NF-e sending screen here: notes of an NF-e series are
    // sent from there, never issued by this handle.
    struct THooks {
        std::function<void(qint64 nota)> AbreEnvioNFe;
    };
    static THooks Hooks;

    static const QString MsgSemNotas;
    static const QString MsgEnvioNFeIndisponivel;

    TPedidoSaidaAtendimentoParaNotaHandle();
    ~TPedidoSaidaAtendimentoParaNotaHandle();
    TPedidoSaidaAtendimentoParaNotaHandle(const TPedidoSaidaAtendimentoParaNotaHandle&) = delete;
    TPedidoSaidaAtendimentoParaNotaHandle& operator=(const TPedidoSaidaAtendimentoParaNotaHandle&) = delete;

    // Schedule date of the wizard; null when it does not serve by schedule.
    void SetDataProgramacao(const QDate& data) { m_dataProgramacao = data; }

    // One buffer row, as the wizard hands each item over.
    struct TItem {
        qint64 Cliente = 0;
        qint64 CondPagto = 0;
        TKxDecimal PercDesconto;
        int CondPagtoEspec = 0;
        QString DesdobramentoIPI;
        qint64 OperNota = 0;
        qint64 EndEntrega = 0;
        QString TipoFrete;
        qint64 Transp = 0;
        qint64 TranspRedesp = 0;
        qint64 ItemPedido = 0;
        qint64 Pedido = 0;
        TKxDecimal Quantidade;
        QString Agrupar;  // "A" may share a note with other orders, "N" not
        QString Descricao;
        TKxDecimal VlrUnitario;
        QDate DataPagto;  // of the row's custom instalment; null otherwise
        qint64 InstrucaoPagto = 0;
    };

    void LimpaItens();
    void AdicionaItem(const TItem& item);
    // Builds every note in memory, discarding those of an earlier call.
    void GerarNotas(const QString& serie);
    void RecalculaNotas();
    // All the notes, with the delivery schedules they bill, in one
    // transaction: nothing is saved when one fails.
    void SalvaNotas();
    // Note by note, each in its own transaction; a note of an NF-e series
    // opens the sending screen instead and ends the run.
    void ImprimeNotas();

    int QtdNotas() const { return int(m_notas.size()); }
    TNotaSaida* Nota(int indice) const;
    // The note of the notes set's current row; null when none.
    TNotaSaida* NotaAtual() const;
    TKxDataSet* Itens() const { return m_itens.get(); }
    TKxDataSet* Notas() const { return m_notasSet.get(); }

private:
    struct TNotaGerada;
    struct TLeituras;
    struct TPedidoLido;
    // A note item and the order item it bills: the delivery schedule is
    // booked when the notes are saved, in their transaction.
    struct TVinculo {
        qint64 ItemNota = 0;
        qint64 Pedido = 0;
        qint64 ItemPedido = 0;
        TKxDecimal Quantidade;
    };
    void GeraNotasDoTipo(const QString& tipo, const QString& serie, int modelo, TLeituras& lidos);
    void FechaNota(TNotaGerada& nota, TLeituras& lidos);
    void MostraNotas();
    // Links the note's items to the schedules they bill; `entregas` gets each
    // link made, in the order of the note's items, for the booking after the
    // note is written.
    void VinculaProgramacao(TNotaSaida& nota, const std::vector<TVinculo>& vinculos, TProgramacaoPedidos& pedidos,
                            std::vector<TEntregaProgramacao>& entregas);
    void DesfazVinculos();

    QDate m_dataProgramacao;
    std::unique_ptr<TKxDataSet> m_itens;
    std::unique_ptr<TKxDataSet> m_notasSet;
    std::vector<std::unique_ptr<TNotaSaida>> m_notas;
    std::vector<std::vector<TVinculo>> m_vinculos;  // by note, as m_notas
    // The orders the last GerarNotas read, kept for the save of its notes
    // and let go when that save ends, well or not.
    std::vector<TPedidoLido> m_pedidos;
};
