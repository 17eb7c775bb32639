#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class TKxClientDataSet;

// The pre-invoicing of the equipment contracts ("Pré-Faturamento"): the due
// contracts of a company processed, for a billing date, into a proposal of
// what to bill. It owns the three working sets the screen shows and edits:
//   Resumo()    one row per billable line as the processing computed it;
//   Contratos() one row per contract to bill (index NumeroContrato);
//   Itens()     the lines of the contracts (index NumeroItem).
// Processing reads only; the billing marks (exits, returns, service orders,
// contract closing) and the stored billed lines are written by the
// operations below, each inside the caller's transaction when there is one.
//
// Quantities and money are exact decimals of four places: every product and
// quotient of the computation is rounded to 0,0001, half away from zero.
class TPreFaturamentoEquipamentos {
public:
    TPreFaturamentoEquipamentos();
    ~TPreFaturamentoEquipamentos();
    TPreFaturamentoEquipamentos(const TPreFaturamentoEquipamentos&) = delete;
    TPreFaturamentoEquipamentos& operator=(const TPreFaturamentoEquipamentos&) = delete;

    TKxClientDataSet* Resumo() const { return m_resumo.get(); }
    TKxClientDataSet* Contratos() const { return m_contratos.get(); }
    TKxClientDataSet* Itens() const { return m_itens.get(); }

    // What the header of the screen chooses: the company, the billing kind
    // ("P" período, "F" dia fixo, "D" qtde dias, "O" outros), the day typed
    // for the first three, the billing date and, optionally, one client.
    struct TFiltro {
        qint64 Empresa = 0;
        QString TipoFaturamento = QStringLiteral("P");
        QString Dia;
        QDate DataFaturamento;
        qint64 Cliente = 0;
    };
    // Empties the three sets, computes the lines of every due contract into
    // Resumo and builds Contratos and Itens from it. The number of contracts.
    int Processa(const TFiltro& filtro);
    void MontaPreFaturamento(const TFiltro& filtro);
    void MontaTelaPreFaturamento();
    QDate DataFaturamento() const { return m_filtro.DataFaturamento; }
    // The billing date and company a generation uses (a stored pre-invoicing
    // read back takes them from the screen's header).
    void DefineFaturamento(const QDate& data, qint64 empresa)
    {
        m_filtro.DataFaturamento = data;
        m_filtro.Empresa = empresa;
    }

    // ---- the rules of one machine line
    // What the return lookup of an exit line finds (situation "S" when none).
    struct TEntrada {
        QDate Data;
        QString Motivo = QStringLiteral("S");
        QString Situacao = QStringLiteral("S");
        qint64 Entrada = 0;
        TKxDecimal QtdeControleEntrada;
        QDate DataFaturamento;
    };
    struct TMaquina {
        QString TipoCalculo;       // "M": the factor once per billing
        QDate Dfat, Dsai, Dult;    // billing date, exit date, exit's last billing
        QString MotivoSaida = QStringLiteral("S");
        TKxDecimal Fator, QtdeContrato, PercDev, Usado, Acumulado;
        TKxDecimal ConsumoOS, ConsumoEntrada;
        TEntrada R;
    };
    struct TQuantidade {
        TKxDecimal Quantidade;
        TKxDecimal HorasXDias;
        QString Periodo = QStringLiteral("TODAS");
        int Faturado = 0;
        QDate DataFaturado;
    };
    static TQuantidade CalculaMaquina(const TMaquina& m);

    // ---- the accessory rules: quantity to bill (pieces are the caller's)
    static TKxDecimal CalculaAcessorioEmUso(const QDate& dfat, const QDate& dsai, const QDate& dult,
                                            const QString& motivoSaida, const QString& tipoCalculo,
                                            const TKxDecimal& fator, const TKxDecimal& pecas);
    static TKxDecimal CalculaAcessorioDevolvido(const QDate& dsai, const QDate& dult, const QDate& dent,
                                                const QString& motivoEntrada, int qtdeDias,
                                                const TKxDecimal& percDev, const QString& tipoCalculo,
                                                const TKxDecimal& fator, const TKxDecimal& pecas);
    static TKxDecimal CalculaAcessorioTrocado(const QDate& dsai, const QDate& dult, const QDate& dent,
                                              const QString& tipoCalculo, const TKxDecimal& fator,
                                              const TKxDecimal& pecas);

    // The freight of a line: type "1" and 0 unless the exit was never billed
    // (exit freight of types 1 and 2) or a returned machine's entry freight
    // of type "2" applies.
    struct TFrete {
        QString Tipo = QStringLiteral("1");
        TKxDecimal Valor;
    };
    static TFrete CalculaFrete(const QString& tipoFreteSaida, const TKxDecimal& valorFreteSaida,
                               const QString& tipoFreteEntrada, const TKxDecimal& valorFreteEntrada,
                               const QString& situacao, const QDate& dult);
    // Whether an expense of this billing period is charged in a billing of
    // the contract's kind ("TODAS", "PRIMEIRA" or "ULTIMA").
    static bool CobraDespesa(const QString& periodoDespesa, const QString& periodoContrato);

    // ---- readings
    static TKxDecimal BuscaQtdeControleOS(qint64 contrato, const QString& equipamento, const QDate& dfat);
    static QPair<TKxDecimal, int> OrdensAbertas(qint64 contrato, const QString& equipamento, const QDate& dfat);
    static TEntrada BuscaEntradaEquipamento(qint64 saidaItem, const QString& motivoSaida,
                                            const QString& situacaoSaida, const QDate& dsai, const QDate& dult,
                                            const QDate& dfat);
    static QDate DataSaidaOrigemEquipamento(qint64 entradaItem);
    static QDate DataSaidaOrigemAcessorio(qint64 entradaAcessorioItem);

    // ---- last billing and freight lines
    // True when any exit of the contract, machine or accessory, was billed.
    static bool TemUltimoFaturamentoSaidas(qint64 contrato);
    // The later of the last billings of the contract's machine and accessory
    // exits that exist; invalid when none was billed.
    static QDate DataUltimoFaturamentoContrato(qint64 contrato);
    static TKxDecimal ValorFreteContrato(qint64 contrato, const QString& tipo);
    // Adds the entry and exit freight lines of the contract to Itens, from
    // the summary line in hand; a freight whose product is missing is refused.
    void IncluiFretesContrato(qint64 contrato);
    // The text right-aligned in the width; a longer text stays whole.
    static QString AlinhaDireita(const QString& texto, int largura);

    // ---- billing marks
    static void AtualizaSaidaFaturada(qint64 saida, qint64 saidaItem, const TKxDecimal& quantidade,
                                      const QDate& data);
    static void AtualizaEntradaFaturada(qint64 entrada, const QDate& data);
    static void MarcaOSFaturadas(qint64 contrato, const QDate& data);
    // Closes (status 3) a contract with no machine and no accessory piece out.
    static void EncerraContrato(qint64 contrato);
    // Stores the line in hand (with the contract row's remark) and keeps its
    // key for the next link; the key.
    qint64 GravaResumoPreFaturamento(const QDateTime& dataFaturamento);
    void VinculaPreFaturamentoItemNota(qint64 itemNota);
    const QVector<qint64>& Pendentes() const { return m_pendentes; }

    // ---- billing the marked contracts
    // The period a line bills: from the day after its last billing (else
    // its exit, else the billing date) to its return (else the billing date).
    struct TPeriodo {
        QDate Inicio, Fim;
    };
    static TPeriodo PeriodoFaturamento(const QDate& dfat, const QDate& saida, const QDate& entrada,
                                       const QDate& ultimo);
    // The product's short description; "" when there is no such product.
    static QString BuscaDescricaoProduto(const QString& produto);

    // The billing defaults of the system configuration, checked: a refusal
    // ("-" and the text) when one is switched on without a valid value.
    struct TConfigFaturamento {
        bool Somador = false;
        QString ProdutoSomador;
        QString DescricaoSomador;
        QString Formula;
        qint64 OperNota = 0;
    };
    static TConfigFaturamento ConfiguracaoNotas();
    static TConfigFaturamento ConfiguracaoPedidos();

    // What the lines of one contract bring to its note: the earliest start
    // and the latest end of their periods, and the returns and exits they bill.
    struct TMovimentos {
        QDate Inicio, Fim;
        QString Entradas, Saidas;
    };
    TMovimentos AcumulaPeriodoMovimentos(qint64 contrato);
    // One shared note of a client and payment term.
    struct TGrupoNota {
        qint64 CliFor = 0;
        qint64 CondPagto = 0;
        TKxDecimal ValorFrete;
        QString NumeroContrato;
        QDate Maior, Menor;
        QString Entradas, Saidas;
    };
    // Groups the marked contracts of "GerarNotaSeparada" "N" per client and
    // payment term.
    void AgrupaContratosNota();
    const QVector<TGrupoNota>& Agrupamento() const { return m_grupos; }
    // Bills the marked contracts into unissued outgoing notes, in one
    // transaction with the stored lines, their links and the billing marks;
    // then takes the contracts off the sets. The keys of the notes. On any
    // failure everything is rolled back, the sets stay and the error goes up.
    QVector<qint64> GeraNotas();
    // The same into sales orders, one per contract. The keys of the orders.
    QVector<qint64> GeraPedidos();
    // Takes the contracts of these numbers, with their lines, off the sets.
    void RemoveContratosGerados(const QStringList& numeros);
    // Called after each contract is billed, inside the transaction (tests
    // inject a failure here).
    std::function<void(qint64 contrato)> AposContrato;

    // ---- the screen's edits
    // Marks the exit and the return of the line in hand billed up to the
    // billing date, at once and together; the line stays.
    void RemoveItemPreFaturamento();
    // The contract row's total := the sum of its lines; Alterado "S".
    void TotalizaContrato();
    // The value of a line: the quantity to bill when above 0, else the
    // quantity, times the unit value in reais.
    static TKxDecimal TotalLinha(const TKxDecimal& qtdeControleFaturar, const TKxDecimal& qtde,
                                 const TKxDecimal& prUnitarioReal);
    // Filters the lines (and the summary) to the contract row in hand.
    void FiltraContrato();

    // ---- the stored pre-invoicing (one per company and folder)
    static QString NomeArquivo(const QString& pasta, const QString& componente, qint64 empresa);
    static QString PastaArmazenamento();
    bool ExisteArmazenado(const QString& pasta, qint64 empresa) const;
    void Grava(const QString& pasta, qint64 empresa);
    void Le(const QString& pasta, qint64 empresa);
    static void ApagaArmazenado(const QString& pasta, qint64 empresa);

private:
    struct TCabecalho;
    void CriaResumo();
    void CriaContratos();
    void CriaItens();
    void ProcessaItem(const TCabecalho& c, const QVector<QVariant>& item);
    void ProcessaAcessorios(const TCabecalho& c, const QVector<QVariant>& item);
    void ProcessaItensOS(const TCabecalho& c, const QString& equipamento);
    void ProcessaDespesas(const TCabecalho& c);
    void NumeraLinhas();
    void InsereContrato(const TCabecalho& c);

    TFiltro m_filtro;
    std::unique_ptr<TKxClientDataSet> m_resumo;
    std::unique_ptr<TKxClientDataSet> m_contratos;
    std::unique_ptr<TKxClientDataSet> m_itens;
    QHash<qint64, std::shared_ptr<TCabecalho>> m_cabecalhos;
    QString m_periodoAtual;
    // The summary rows of the contract in hand, with their machines, for
    // their numbering.
    struct TLinha {
        qint64 Marca = 0;
        QString Equipamento;
    };
    QVector<TLinha> m_linhasContrato;
    QVector<qint64> m_pendentes;
    QVector<TGrupoNota> m_grupos;
};
