#pragma once

#include "qrelfluxo.h"

#include <QVector>

class TKxDataSet;

// The printed synthetic cash flow by appropriation: a landscape table of one
// line per appropriation and one column per date with movement, entries and
// outflows apart with their sums and per-column delinquency, and each date's
// balance above its column. The engine's date columns ("VAL" + date) are
// bound at each start to the value controls numbered 1 to Colunas() by
// name, so columns beyond the report's places are not printed.
class TQRelFluxo_S : public TQRelFluxo {
public:
    TQRelFluxo_S();
    ~TQRelFluxo_S() override;

    TKxDataSet* qFluxoSintetico;
    TKxDataSet* qFluxoSaldo;

    // Places for date columns: 22 here, 25 by group.
    int Colunas() const { return m_colunas; }
    static constexpr int kMaxColunas = 50;

protected:
    TQRelFluxo_S(const QString& nome, const QString& tipo, int colunas, bool porGrupo);

    // The caption of a date column.
    virtual QString TituloData(const QDate& data) const;
    // Column k prints v on the current row: the movement type's running sum
    // of the column grows, and the column's delinquency follows it.
    void Acumula(int k, double v);

private:
    void Monta();
    void Inicia();
    void LimpaColunas();
    void LigaColunas();
    void CabecalhoTipo(TRelatorioBanda& banda);
    void CabecalhoGrupo(TRelatorioBanda& banda);
    void Detalhe(TRelatorioBanda& banda);
    void RodapeTipo(TRelatorioBanda& banda);
    // The bound field of each column, 1-based (empty: none).
    QVector<QString> m_campos;
    int m_colunas;
    bool m_porGrupo;
    int m_linha = 0;
    double m_entradas[kMaxColunas + 1] = {};
    double m_saidas[kMaxColunas + 1] = {};
    double m_inadimplencia[kMaxColunas + 1] = {};
    double m_diario[kMaxColunas + 1] = {};
};

// The same by appropriation group: the groups inside each movement type,
// 25 date columns captioned by the day alone.
class TQRelFluxo_SG final : public TQRelFluxo_S {
public:
    TQRelFluxo_SG();

    // Columns beyond the 22nd take their delinquency here, by the same rule.
    void AcumulaColuna(int k, double v) { Acumula(k, v); }

protected:
    QString TituloData(const QDate& data) const override;
};
