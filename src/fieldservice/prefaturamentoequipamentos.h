#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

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
};
