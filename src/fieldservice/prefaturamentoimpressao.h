#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantHash>

#include <functional>

class TKxPrinterText;
class TPreFaturamentoEquipamentos;

// The two text-printer reports of the pre-invoicing in hand, read from its
// working sets (nothing is read back from stored billing):
//   the summary ("Resumo"): one document per contract, 80 columns by 65
//   lines, with the client's billing, collection and note-delivery
//   addresses, two lines per pre-invoiced line with the period it bills,
//   the contract total and remark, and the company's address at the foot of
//   every page; pages are numbered on across the contracts of one print;
//   the synthetic list ("Sintético"): the contracts one after the other on
//   pages of 66 lines broken at 62, each with its lines and, when not 0, its
//   total, and the grand total once at the end.
// Each print takes either the contracts marked to bill (Selecionado "1"), in
// the list's order, leaving the list on its first row, or the contract in
// hand only. The caller chooses where the pages go (FileName, Local).
class TPreFaturamentoImpressao final {
public:
    explicit TPreFaturamentoImpressao(TPreFaturamentoEquipamentos& pre);

    static constexpr int kLinhasResumo = 65;
    static constexpr int kLimiteResumo = kLinhasResumo - 4;
    static constexpr int kLinhasSintetico = 66;
    static constexpr int kLimiteSintetico = 62;

    // What the screen's header holds: the company chosen (its key and the
    // name the list shows) and the billing date typed.
    qint64 Empresa = 0;
    QString NomeEmpresa;
    QDate DataFaturamento;

    // The contract's addresses and contact, by column name in upper case
    // (ENDERECOFAT, CPFFAT, ...); the company row for the foot (ENDERECO,
    // NUMERO, BAIRRO, MUNICIPIO, FK_UF, TELEFONE, RAMAL, FAX); the server's
    // date and time. The database unless replaced.
    std::function<QVariantHash(qint64 cliFor, qint64 contrato)> DadosContrato;
    std::function<QVariantHash(qint64 empresa)> DadosEmpresa;
    std::function<QDateTime()> DataHora;

    // Whether any contract is marked to bill.
    bool TemMarcados() const;

    void ImprimeResumo(TKxPrinterText& impressora, bool marcados);
    void ImprimeSintetico(TKxPrinterText& impressora, bool marcados);

    // The summary's note under a line: the period it bills, or "" when the
    // line bills nothing (quantity to bill 0 and not billed already). A
    // period whose end comes before its start (a machine returned before
    // its last billing) reads from the return to the day before the start.
    static QString NotaPeriodo(const QDate& faturamento, const QDate& saida, const QDate& entrada,
                               const QDate& ultimo, const TKxDecimal& qtdeControleFaturar, int faturado);

private:
    void PercorreContratos(bool marcados, const std::function<void()>& imprimeContrato);

    void ResumoCabecalho();
    void ResumoContrato();
    void ResumoLinha();
    void ResumoTotal();
    void ResumoObservacao();
    void ResumoRodape();
    void ResumoDocumento();

    void SinteticoCabecalho();
    void SinteticoEspaco(int linhas);
    void SinteticoContrato();

    void Escreve(int linha, int coluna, const QString& texto);

    TPreFaturamentoEquipamentos& m_pre;
    TKxPrinterText* m_impressora = nullptr;
    QVariantHash m_empresa;
    int m_pagina = 0;
    int m_linha = 0;
    bool m_primeiraPagina = true;
    TKxDecimal m_totalContrato;
    TKxDecimal m_totalGeral;
};
