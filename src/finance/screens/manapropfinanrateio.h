#pragma once

#include "kxvalues.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <array>

#include <functional>

class QGroupBox;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;

// The apportionment of a title over appropriations and cost centres, the
// "Rateio Apropriação" page of the title screens. The owner says which
// tables and columns hold the rows (names checked as identifiers), which
// title is shown and its value; the frame keeps the rows within the title's
// value: a new or edited row is checked together with every other row.
class TmanApropFinanRateio : public QWidget {
    Q_OBJECT
public:
    // `dataSetPrincipal` is the owner's main data set (whose edit allows
    // generating the client's default apportionment); may be null.
    explicit TmanApropFinanRateio(QWidget* owner, TKxDataSet* dataSetPrincipal = nullptr);
    ~TmanApropFinanRateio() override;

    QString TabelaRateio;
    QString TabelaTitulo;
    QString CampoFK;
    QString CampoPK;
    qint64 PkTitulo = 0;
    TKxDecimal ValorTitulo;
    QString TipoApropriacao;
    QString TipoMovto;
    bool GeraRateioPadrao = false;

    bool CentroCustoSemAprop() const { return m_centroCustoSemAprop; }
    TKxDecimal TotalRateio() const { return m_totalRateio; }
    TKxDecimal Diferenca() const { return m_diferenca; }
    // The pairs (appropriation, cost centre) of the rows and their sums.
    const QMap<QPair<qint64, qint64>, TKxDecimal>& Resumo() const { return m_resumo; }

    TKxDataSet* qApropRateio;
    TKxDataSource* dsApropRateio;
    TKxDbGrid* dbg;
    TKxToolNavigator* ToolNavigatorFrame;
    QWidget* PnlRateioApropriacao;
    QWidget* PnlRateioGeral;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* spGerarRateio;
    QWidget* pnlEdit2;
    TKxEdit* edtValorTitulo;
    TKxEdit* edtDiferenca;
    TKxEdit* edtPercentual;
    TKxEdit* edtPercRateio;
    TKxEdit* edtTotalGeral;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    TKxLocateCode* LocCliVinculado;
    TLabelDBEdit* ValorRateio;
    TLabelDBEdit* LabelDBEdit1;

    void SetDataSetMestre(TKxDataSet* mestre);
    void SetPkTitulo(qint64 pkTitulo) { PkTitulo = pkTitulo; }
    // Loads the rows of the current title; a failure is shown and the frame
    // keeps what it had.
    void CarregaRateio();
    void AtualizaEdicao();
    void AgrupaRateio();
    // Shows the totals for a title value and answers the total apportioned.
    TKxDecimal AtualizaTotais(const TKxDecimal& valorTitulo);
    // The value of the percentage typed in "% Percentual".
    TKxDecimal ValorPercentual();
    QString CalculaPercentual(const TKxDecimal& valorTitulo) const;
    // The condition of the cost-centre lookup for the current row.
    QString CondicaoCentroCusto() const;
    // Replaces the title's rows by those of an apportionment template; with
    // `geral` the appropriation typed in the lookup, when any, holds.
    void PreencheDoModelo(qint64 rateioCC, bool geral);
    // Leaving "% Percentual": false when refused.
    bool edtPercentualExit();
    // Leaving the appropriation, the cost centre or the client of a new row.
    bool VerificaDuplicidade(QWidget* campo);
    // The checks of the row about to be saved (navigator's Gravar).
    bool ValidaLinha();

    // Runs the template search; answers the chosen PK_RATEIOCC, 0 when cancelled.
    std::function<qint64(bool geral)> EscolheModelo;

private:
    void ChecaLinhaNova();
    void NavegadorAntes(int operation, bool& trap);
    void NavegadorDepois(int operation, bool erroTrans);
    void LigaCamposOpcionais();
    TKxDecimal ValorDaLinha() const;
    qint64 InteiroDaLinha(const char* campo) const;

    QPointer<TKxDataSet> m_principal;
    QPointer<TKxDataSet> m_mestre;
    bool m_centroCustoSemAprop = false;
    bool m_validarCliente = false;
    qint64 m_empresa = 0;
    qint64 m_matriz = 0;
    TKxDecimal m_totalRateio;
    TKxDecimal m_diferenca;
    // The sum of the rows as posted, and the value the row being edited had.
    TKxDecimal m_somaLinhas;
    TKxDecimal m_valorAntesEdicao;
    QMap<QPair<qint64, qint64>, TKxDecimal> m_resumo;
    // Appropriation, cost centre and client of each posted row.
    QVector<std::array<qint64, 3>> m_linhas;
};
