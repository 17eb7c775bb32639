#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TLeitorPlanilha;
class TNotaEntrada;
class TPedidoNotaComplemento;

// Builds a new incoming note, with its items and their import-declaration
// values, from the first worksheet of an import-declaration workbook (.xlsx,
// or .csv saved from it): B2 the emission date, Z2 the supplier's name, then
// one item per row from row 2 (a row whose column A is empty is skipped).
// Series, operation, payment condition and the items' formula, physical
// operation and fiscal class come from the default complement. The note is
// left unsaved in insert state for the user to review and save; its taxes
// and totals stand as the sheet has them.
//
// Every cell is checked before the note is touched: the first bad one stops
// the import naming its column and row, and the note is left empty.
class TImportarNotaExcelHandle final {
public:
    TImportarNotaExcelHandle();
    ~TImportarNotaExcelHandle();
    TImportarNotaExcelHandle(const TImportarNotaExcelHandle&) = delete;
    TImportarNotaExcelHandle& operator=(const TImportarNotaExcelHandle&) = delete;

    void SetNota(TNotaEntrada* nota) { m_nota = nota; }
    void SetArquivo(const QString& arquivo) { m_arquivo = arquivo; }

    // Fills the note and says so ("Processo concluido, ..."); a failure shows
    // MsgErro + the reason + CR LF + "Verifique linha: " + the row instead.
    void Importa();

    static const QString MsgErro;
    static const QString MsgConcluido;

    // One item row as the sheet has it, checked.
    struct TLinhaItem {
        int Linha = 0;
        QString Produto;      // D
        QString Descricao;    // E
        TKxDecimal Quantidade;  // G
        TKxDecimal Frete;     // I
        TKxDecimal Seguro;    // J
        TKxDecimal Aduaneiro; // K
        TKxDecimal ValorII;   // L
        TKxDecimal Outras;    // N
        TKxDecimal AliqIPI;   // P
        TKxDecimal ValorIPI;  // Q
        TKxDecimal AliqICMS;  // R
        TKxDecimal ValorICMS; // S
        TKxDecimal AliqPIS;   // T
        TKxDecimal ValorPIS;  // U
        TKxDecimal AliqCOFINS;  // V
        TKxDecimal ValorCOFINS; // W
        TKxDecimal BasePISCOFINS; // X
        TKxDecimal Siscomex;  // Y
        TKxDecimal BaseICMS;  // AA
        QString NumeroDI;     // AD
        TKxDecimal PesoBruto; // AE
        TKxDecimal PesoLiquido; // AF
        TKxDecimal DespAduaneira; // AH
        TKxDecimal Marinha;   // AI
        TKxDecimal BaseIPI;   // AK
    };

private:
    void CarregaComplemento();
    // Reads and checks the whole sheet; `linha` follows the row being read.
    QVector<TLinhaItem> LePlanilha(const TLeitorPlanilha& planilha, QDate& emissao, QString& fornecedor, int& linha);
    static qint64 Fornecedor(const QString& nome);
    void MontaNota(const QVector<TLinhaItem>& itens, const QDate& emissao, const QString& fornecedor, int& linha);

    std::unique_ptr<TPedidoNotaComplemento> m_complemento;
    TNotaEntrada* m_nota = nullptr;
    QString m_arquivo;
};
