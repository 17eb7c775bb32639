#pragma once

#include "grfrmpadraowizard.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QGroupBox>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TEnvironmentPesist;
class TFluxoApropriacaoHandle;
class TKxDataSet;
class TKxDataSource;
class TKxField;
class TKxDbGrid;
class TKxEditNum;
class TRelatorioDocumento;
class TRelatorioProjeto;

// A box of mutually exclusive options read by position (-1: none chosen).
class TGrupoOpcoes final : public QGroupBox {
public:
    TGrupoOpcoes(const QString& nome, const QString& titulo, const QStringList& itens, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int indice);
    QString Item(int indice) const;
    void HabilitaItem(int indice, bool habilitado);
    QButtonGroup* Grupo;
};

// The line chart of the flow: one line per series in its colour, one
// labelled point per column.
class TGraficoFluxo final : public QWidget {
public:
    explicit TGraficoFluxo(QWidget* parent = nullptr);
    struct TSerie {
        QString Nome;
        QColor Cor;
        QVector<double> Valores;
    };
    QString Titulo = QStringLiteral("Fluxo de Caixa");
    QVector<TSerie> Series;
    QStringList Rotulos;
    TSerie* Serie(const QString& nome);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Avançado": the rate of default, the overdue titles left out, the
// alternative plan and the cost-centre page, kept per user.
class TFrmFluxoApropriacaoAvancadoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmFluxoApropriacaoAvancadoNNF(QWidget* parent = nullptr);
    ~TFrmFluxoApropriacaoAvancadoNNF() override;

    QLineEdit* PercInadimplencia;
    QCheckBox* chkDesconsiderarTitulosRecVencidos;
    QCheckBox* chkDesconsiderarTitulosPagVencidos;
    QCheckBox* chkPlanoApropriacaoFinanceiraAlternativo;
    QComboBox* PlanoAprop;  // item data: pk_apropplano
    QCheckBox* chkSelCentroCustoFluxo;
    QCheckBox* chkCentroCustoAtivo;

    void CarregaPlanos();
    void LeParametros();
    // "Finalizar": the seven settings written and the store saved.
    void GravaParametros();
    void AtualizaHabilitados();
    // The chosen plan's key with the alternative plan ticked, else 0.
    int PlanoEscolhido() const;

    // Shows the form modally; tests put their own.
    static std::function<void(TFrmFluxoApropriacaoAvancadoNNF&)> Mostra;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TEnvironmentPesist* m_ambiente;
};

// "Fluxo por Apropriação": companies, accounts, optionally cost centres,
// the period and options; then the flow by appropriation in a grid, a
// chart, a spreadsheet and a printed report.
class TFrmFluxoApropriacaoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmFluxoApropriacaoNNF(QWidget* parent = nullptr);
    ~TFrmFluxoApropriacaoNNF() override;

    TFluxoApropriacaoHandle* Handle() const { return m_handle.get(); }
    TFrmFluxoApropriacaoAvancadoNNF* Avancado() const { return m_avancado.get(); }

    // Pages.
    QWidget* tbContaCorrente;
    QWidget* tbsCentroCusto;
    QWidget* tbsOutrosFiltros;
    QWidget* tbsDados;
    QWidget* tbsComportamento;
    TKxDbGrid* dbgEmpresa;
    TKxDbGrid* dbgContaCorrente;
    TKxDbGrid* dbgCentroCusto;
    TKxDbGrid* dbgDados;
    QPushButton* btnMarcarContas;
    QPushButton* btnDesmarcarContas;
    QPushButton* btnAvancado;
    QPushButton* btnMarcarCentros;
    QPushButton* btnDesmarcarCentros;
    QPushButton* spExcel;
    QPushButton* SpeedButton3;
    QPlainTextEdit* EMPselecionadas;
    QPlainTextEdit* CCSelecionadas;
    TGraficoFluxo* Grafico;

    // "Outros Filtros".
    QLineEdit* diasAtrazoCortarRec;
    QLineEdit* diasAtrazoCortarPag;
    QCheckBox* chkFluxoMensal;
    QCheckBox* chkSuprimirCentavos;
    QCheckBox* chkDescTransfBanc;
    QCheckBox* chkSepararDeducoesAcrescimos;
    QCheckBox* chkDemonstrarMovNaoRealizadoDataCorrente;
    QCheckBox* chkDesconsi;
    QCheckBox* chkPedCompra;
    QCheckBox* chkPedVenda;
    QCheckBox* chkContratosServicos;
    QCheckBox* chkNaoConcApartir;
    QDateEdit* dtNaoConcApartir;
    TGrupoOpcoes* rgStilyInfo;
    TGrupoOpcoes* rgSaldos;
    TKxEditNum* EdtSaldo;
    QPushButton* btnSaldoCCusto;
    QLineEdit* dtInicio;
    QDateEdit* dtpInicio;
    QLineEdit* dtFinal;
    QDateEdit* dtpFinal;
    QCheckBox* chkSempreMesCheio;
    QCheckBox* chkConciliado;
    QCheckBox* chkMovConciliadoDataMovtoCtaCorr;
    QCheckBox* chkMovNaoConciliadoCtaCorr;
    TGrupoOpcoes* rgDemonstrarNaoConciliados;

    // Set when the cost-centre page is walked and not every cost centre is chosen.
    bool FiltroCentroCusto() const { return m_filtroCentroCusto; }

    // Event handlers, public for the tests.
    void chkConciliadoClick();
    void chkMovConciliadoDataMovtoCtaCorrClick();
    void chkMovNaoConciliadoCtaCorrClick();
    void chkFluxoMensalClick();
    void chkDescTransfBancClick();
    void chkSempreMesCheioClick();
    void chkNaoConcApartirClick();
    void rgSaldosClick();
    void rgDemonstrarNaoConciliadosClick();
    void btnSaldoCCustoClick();
    void dtInicioExit();
    void dtFinalExit();
    void dtpInicioChange();
    void dtpFinalChange();
    void btnAvancadoClick();
    void AjustaPeriodoMensal();
    void MesAtualCompleto();
    void spExcelClick();
    void SpeedButton3Click();

    // The three header lines of the spreadsheet and the print.
    QStringList LinhasCabecalho() const;
    // "codigo nome" of the first four ticked companies; the first four ticked accounts.
    static void ListaEmpresasSelecionadas(TKxDataSet* dados, TKxDbGrid* grade, QStringList& lista);
    static void ListaContasSelecionadas(TKxDataSet* dados, TKxDbGrid* grade, QStringList& lista);
    // The day columns printed: plain day columns of the period found in the result.
    QStringList ColunasImpressao() const;
    // The report over the result as the screen sets it; null when the
    // question on too many columns is answered No.
    std::unique_ptr<TRelatorioProjeto> MontaRelatorio();
    void PreencheGrafico();

    // Painting of the result grid.
    QString TextoCelula(int linha, TKxField* campo) const;
    QFont FonteCelula(int linha, const QString& campo) const;

    // The settings of the form in "PrefFluxo.ini".
    static QString ArquivoPreferencias();
    static QString PastaPreferencias;  // tests put theirs
    void LePreferencias();
    void GravaPreferencias() const;

    // The file the spreadsheet goes to (blank: cancelled) and the report's
    // preview; tests put their own.
    static std::function<QString(QWidget*)> EscolheArquivoExcel;
    static std::function<void(const TRelatorioDocumento&)> Visualiza;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tsBeginShow();
    void tbContaCorrenteShow();
    void tbsCentroCustoShow();
    void tbsOutrosFiltrosShow();
    void tbsDadosShow();
    void DefinePaginas();
    void UmaEscolha(QCheckBox* clicado);
    void MontaGradeDados();
    void AjustaDemonstrarHoje();
    QDate Hoje() const;
    QList<qint64> Marcados(TKxDbGrid* grade, const QString& campo) const;
    void Remarca(TKxDbGrid* grade, const QString& campo, const QStringList& chaves);

    std::unique_ptr<TFluxoApropriacaoHandle> m_handle;
    std::unique_ptr<TFrmFluxoApropriacaoAvancadoNNF> m_avancado;
    TKxDataSource* m_dsEmpresas;
    TKxDataSource* m_dsContas;
    TKxDataSource* m_dsCentros;
    TKxDataSource* m_dsDados;
    bool m_filtroCentroCusto = false;
};
