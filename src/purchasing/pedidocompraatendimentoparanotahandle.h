#pragma once

#include "pedidoentradahandle.h"

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TKxDataSet;
class TKxDataSource;
class TNotaEntrada;

// One instalment of the preview of a note's payments.
struct TParcelaPrevia {
    TKxDecimal Percentual;
    QDate Pagamento;
    TKxDecimal Valor;
};

// The instalments of a note come from invoicing, which stands above
// purchasing: invoicing installs the calculation at start.
using TGeraParcelasNotaEntrada = std::function<QList<TParcelaPrevia>(TNotaEntrada& nota)>;
void InstalaParcelasNotaEntrada(TGeraParcelasNotaEntrada gerador);

// Turns the received order items handed over by the receipt working set into
// incoming notes in memory: the items of orders paid under a custom condition
// ("N") go into one note, all the others ("A") into a second one. Each note
// item is linked to its order item and, with a delivery-date limit, to the
// schedule rows it delivers. Nothing is saved here.
class TPedidoCompraAtendimentoParaNotaHandle final {
public:
    TPedidoCompraAtendimentoParaNotaHandle();
    ~TPedidoCompraAtendimentoParaNotaHandle();
    TPedidoCompraAtendimentoParaNotaHandle(const TPedidoCompraAtendimentoParaNotaHandle&) = delete;
    TPedidoCompraAtendimentoParaNotaHandle& operator=(const TPedidoCompraAtendimentoParaNotaHandle&) = delete;

    struct TLinha {
        QString Agrupar;
        qint64 fk_clifor = 0;
        TKxDecimal percDesconto;
        int fk_condPagto = 0;
        int fk_condPagtoEspec = 0;
        QString DesdobramentoIPI;
        int fk_operNota = 0;
        QString tipoFrete;
        qint64 fk_transp = 0;
        qint64 fk_transpRedesp = 0;
        qint64 fk_itemPedidoNota = 0;
        qint64 fk_PedidoNota = 0;
        TKxDecimal QuantAtender;
        TKxDecimal QuantConvertida;
        TKxDecimal QuantConvertidaReal;
        TKxDecimal vlrUnitario;
    };

    void LimpaItens() { m_linhas.clear(); }
    void AdicionaItem(const TLinha& linha) { m_linhas.append(linha); }
    const QList<TLinha>& Linhas() const { return m_linhas; }

    // Builds the notes of the rows: the "N" note first, then the "A" one.
    // The number "######" makes a note of own issue. Dates lose their time.
    void GerarNotas(const QString& serie, const QString& numero, const QDateTime& emissao,
                    const QDateTime& entrada);

    // The note the key list stands on; null when there is none.
    TNotaEntrada* NotaAtual() const;
    int QuantidadeNotas() const { return int(m_notas.size()); }
    TNotaEntrada* Nota(int indice) const;
    // Moves the key list; the index of the current note.
    void SelecionaNota(int indice);
    int IndiceAtual() const { return m_atual; }
    QList<qint64> ChavesNotas() const;
    TProgExcedenteList ProgramacoesExcedentes() const { return m_excedentes; }

    // 0 (an invalid date) when schedules are not used.
    void SetDataLimite(const QDate& data) { m_dataLimite = data; }
    QDate DataLimite() const { return m_dataLimite; }

    // Fills the preview of the note's instalments, ordered by due date.
    void CarregaParcelas(TNotaEntrada& nota);
    TKxDataSet* Parcelas() const { return m_parcelas.get(); }
    void LigaParcelas(TKxDataSource* fonte);

    void LiberaNotas();

    static const QString MsgItemNaoEncontrado;

private:
    void GeraPasse(const QString& marca, const QString& serie, const QString& numero, const QDate& emissao,
                   const QDate& entrada);

    QList<TLinha> m_linhas;
    std::vector<std::unique_ptr<TNotaEntrada>> m_notas;
    int m_atual = -1;
    QDate m_dataLimite;
    TProgExcedenteList m_excedentes;
    std::unique_ptr<TKxDataSet> m_parcelas;
};
