#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TComissoes;
class TComissoesEstabelecerHandel;
class TfinCPag;
class TKxDataSet;
class TPrefComercial;

// Turns the issued outgoing notes of a period and their receivable titles into
// salesman commission lines, per note or per note item as the general
// configuration says, and bonus lines from a bonus rule. Every row is kept in
// the handle's cached sets until Grava writes them in the caller's transaction,
// so a screen can show what would be saved and drop it.
class TComissoesHandle final {
public:
    // The mode comes from "ComissaoPorNotaFiscal" of the general configuration.
    TComissoesHandle();
    explicit TComissoesHandle(bool porNotaFiscal);
    ~TComissoesHandle();
    TComissoesHandle(const TComissoesHandle&) = delete;
    TComissoesHandle& operator=(const TComissoesHandle&) = delete;

    bool PorNotaFiscal() const { return m_porNotaFiscal; }
    // Read before every source line: a set flag stops the walk there, keeping
    // what was made so far in the cached sets.
    void SetCancelar(bool valor) { m_cancelar = valor; }
    bool Cancelar() const { return m_cancelar; }
    void SetEmpresa(int empresa) { m_empresa = empresa; }
    int Empresa() const { return m_empresa; }
    // Above 0: only the lines of this note.
    void SetPedidoNota(qint64 pedidoNota) { m_pedidoNota = pedidoNota; }
    qint64 PedidoNota() const { return m_pedidoNota; }

    TKxDataSet* Comissoes() const { return m_comissoes.get(); }
    TKxDataSet* LinksCRec() const { return m_linksCRec.get(); }
    TKxDataSet* LinksItemNota() const { return m_linksItemNota.get(); }
    TKxDataSet* LinksNota() const { return m_linksNota.get(); }
    TKxDataSet* HistoricoBonus() const { return m_historicoBonus.get(); }

    // The commissions of the notes issued between the dates (both included),
    // of the sellers from VendedorIni to VendedorFim (VendedorIni 0: all).
    void GeraComissoes(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni, const QDate& DataFim);
    // Writes the commission rows, their title links, the bonus history and the
    // note or item links, in the caller's transaction.
    void Grava();
    void GravaComissoes();
    // Recomputes the rate and value of every commission of value 0 and saves
    // each at once.
    void GeraComissoesPDV();

    // The bonus lines of a rule for the period; a period that overlaps one
    // already generated for the rule (and seller range) is refused with a
    // message and nothing is generated.
    void GeraBonificacao(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni, const QDate& DataFim,
                         qint64 RegraBonus);
    // Reopens the commission rows with the columns and captions of bonuses.
    void PreparaGradeBonificacao();

    // Consultation: the commission per seller and note of the period, and the
    // lines of one note and seller.
    std::unique_ptr<TKxDataSet> ConsultaPorNota(bool FiltraVendedor, qint64 Vendedor, const QDate& DataIni,
                                                const QDate& DataFim) const;
    std::unique_ptr<TKxDataSet> ConsultaItensNota(qint64 PkNota, qint64 Vendedor) const;

    // Contract readjustment: the contract commissions into the caller's data
    // set; a new rate on one commission; a new rate on a contract item's seller.
    void CarregaComissoesReajuste(qint64 VendedorIni, qint64 VendedorFim, bool CobrancaUnica, TKxDataSet* DataSet,
                                  const QDate& DataIni, const QDate& DataFim);
    void ReajustaComissao(qint64 PkComissao, QStringList& Relatorio, double NovoPerc);
    void ReajustaPercentualContrato(qint64 PkContratoItemVendedor, QStringList& Relatorio, double NovoPerc);
    // The statements the contract readjustment runs on CONTRATOITEMVENDEDOR.
    static QString SqlContratoItemVendedor();
    static QString SqlAtualizaPercContrato();

    // The instalment written after the first "/" of a title number; 1 when
    // there is none.
    static int ParcelaDoDocumento(const QString& numeroDocumento);
    // Day `dia` of the month after `referencia`; the month's last day when it
    // is shorter.
    static QDate VencimentoDiaBase(const QDate& referencia, int dia);

    // Payment of the commissions: one payable title per seller.
    struct TTituloComissao {
        QString NumDocto;
        int Empresa = 0;
        qint64 CliFor = 0;
        QDate Vencimento;
        TKxDecimal Valor;
        QDate Emissao;
        qint64 OrigemDocId = 0;
    };
    // Payable titles are made by invoicing, which sits above sales; it
    // installs the routine at start-up. The title comes back inserted and
    // validated, not saved.
    using TGeraTitulo = std::function<TEntidadeCustom::Ptr<TfinCPag>(const TTituloComissao& titulo)>;
    static void InstalaGeraTitulo(TGeraTitulo servico);
    static constexpr int TipoDocComissao = 400;
    static constexpr int OrigemComissao = 90;

    // How a seller is paid (his FATCLIFORVEND row, payment mode not "5").
    struct TPagamentoVendedor {
        bool Existe = false;
        int DiaPagamento = 0;
        int PagtoComissao = 0;
    };
    struct TComissaoPagar {
        qint64 fk_comissao = 0;
        qint64 fk_linkCPag = 0;
    };

    void SetDataFinalEmissao(const QDate& data) { m_dataFinalEmissao = data; }
    QDate DataFinalEmissao() const { return m_dataFinalEmissao; }
    void SetDataFinalBaixa(const QDate& data) { m_dataFinalBaixa = data; }
    QDate DataFinalBaixa() const { return m_dataFinalBaixa; }
    const QList<TComissaoPagar>& ComissoesPagar() const { return m_comissoesPagar; }

    // Both lists of commissions due (paid on issue, paid on receipt), in the
    // caller's transaction: a refused title raises and leaves the rollback
    // of the whole run to the caller.
    void GeraFinanceiro(TKxDataSet* Emissao, TKxDataSet* Baixa);
    void GeraFinanceiroLista(TKxDataSet* Lista, TComissoes& Comissao);
    // `Comissao` is the group's last commission; nothing when it is paid already.
    void GeraTituloVendedor(TComissoes& Comissao, const TPagamentoVendedor& Vendedor, const TKxDecimal& Soma);
    void MarcaComissaoPagar(TComissoes& Comissao);
    // The seller's payment day in the current or the next month (server date).
    QDate CalculaVencimento(int DiaPagamento, int TipoPagamento) const;
    // The same on given dates. A day longer than the final month is kept for
    // the next month; when that month is shorter still, its last day.
    static QDate CalculaVencimento(int DiaPagamento, int TipoPagamento, const QDate& Servidor,
                                   const QDate& FinalEmissao, const QDate& FinalBaixa);

private:
    struct TVendedor;
    struct TLinha;

    void AbreConjuntos();
    void PreparaExibicao();
    void CarregaPreferencias();
    void ProcessaPeriodo(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni, const QDate& DataFim);
    void CalculaComissaoLinha(const TLinha& linha, int numTitulos, const TVendedor& vendedor);
    void IncluiComissao(const TLinha& linha, const TVendedor& vendedor, const QString& referencia,
                        const TKxDecimal& valor, const TKxDecimal& perc, int numTitulos,
                        const TKxDecimal& deducoes, int parcela);
    int PrimeiraParcelaMarcada(qint64 chaveVendedor);
    TKxDecimal ImpostosTitulo(qint64 pkCRec);
    void LigaNovaChave(TKxDataSet* links, const QString& campo, qint64 chave, qint64 comissao);

    bool m_porNotaFiscal = false;
    bool m_cancelar = false;
    int m_empresa = 0;
    qint64 m_pedidoNota = 0;

    std::unique_ptr<TKxDataSet> m_comissoes;
    std::unique_ptr<TKxDataSet> m_linksCRec;
    std::unique_ptr<TKxDataSet> m_linksItemNota;
    std::unique_ptr<TKxDataSet> m_linksNota;
    std::unique_ptr<TKxDataSet> m_historicoBonus;

    std::unique_ptr<TPrefComercial> m_prefComercial;
    std::unique_ptr<TComissoesEstabelecerHandel> m_resolvedor;

    TPagamentoVendedor LePagamentoVendedor(qint64 vendedor) const;
    bool TituloLiquidado(qint64 pkCRec);

    QDate m_dataFinalEmissao;
    QDate m_dataFinalBaixa;
    QList<TComissaoPagar> m_comissoesPagar;
    qint64 m_tituloLido = -1;
    bool m_tituloLiquidado = false;

    QHash<qint64, TKxDecimal> m_impostosTitulo;
    QHash<qint64, int> m_primeiraParcela;
    QDate m_dataServidor;
    QString m_horaServidor;
};
