#pragma once

#include "kxvalues.h"
#include "mainprocess.h"

#include <QDate>
#include <QHash>
#include <QStringList>

class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TdmFlx;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxDbGridColumn;
class TKxField;
class TKxEdit;
class TKxLocateCode;

// "Emissão do Fluxo de Caixa": the user picks companies, accounts, period,
// sources and filters on the first page and a presentation on the second;
// the cash-flow engine then fills the result of that presentation, shown on
// its own page with its balances and totals. Nothing is written.
class TprocFluxo final : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocFluxo(QWidget* parent = nullptr);
    ~TprocFluxo() override;

    enum TPagina {
        PagInformacoes = 0, PagTipoFluxo, PagAnalitico, PagSintetico, PagSinteticoBanco, PagSinteticoDiario,
        PagFiltroMensal, PagAnaliticoMensal, PagDistribuicaoLucros
    };

    TdmFlx* dmFlx;
    TKxDataSet* qFiltro;
    TKxDataSource* dsFiltro;
    TKxDataSet* qSelContaCorrente;
    TKxDataSource* dsSelContaCorrente;
    TKxDataSource* dsSelEmpresas;
    QStringList ContasSelecionadas;

    bool ApenasConciliado = false;
    QString TipoFluxo;
    QString SituacoesMovCtaCorr = QStringLiteral("1,2");
    QDate DataBaseSaldo;
    TKxDecimal SaldoInicial{0, 4};
    TKxDecimal SaldoAnteriorPagar{0, 4};
    TKxDecimal SaldoAnteriorReceber{0, 4};
    TKxDecimal SaldoAnteriorTotal{0, 4};
    TKxDecimal PercInadimplencia{0, 4};
    TKxDecimal Aplicacao{0, 4};

    // Page 0.
    TKxDBEdit* dbeValorSaldoInicial;
    QCheckBox* chkConsiderarApenasSaldoConciliado;
    TKxEdit* edDataBaseSaldo;
    QCheckBox* chkIncideNoSaldoTitulosPrevisao;
    TKxEdit* DataInicialMovto;
    QDateEdit* DTPDataInicialMovto;
    TKxEdit* DataFinalMovto;
    QDateEdit* DTPDataFinalMovto;
    QCheckBox* ChkCRecCPag;
    QCheckBox* ChkMovCtaCorr;
    QCheckBox* ChkConsiderarLanctosFixos;
    QCheckBox* ChkConsiderarInadimplencia;
    TKxDBEdit* dbeInadimplencia;
    QCheckBox* ChkInadimplenciaDiaria;
    QCheckBox* ChkConsiderarAplicacoes;
    TKxDBEdit* dbeAplicacao;
    QGroupBox* RGrpOpcaoTipoMovCtaCorr;
    QRadioButton* rbMovAmbos;
    QRadioButton* rbMovConciliado;
    QRadioButton* rbMovNaoConciliado;
    TKxDbGrid* dbgEmpresas;
    QPushButton* btMarcarTodasEmpresas;
    QPushButton* LimparMarcacaoEmpresas;
    TKxDbGrid* dbgContasCorrentes;
    QPushButton* MarcarTodasContas;
    QPushButton* LimparMarcacaoContas;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    // Page 1.
    QLineEdit* edPeriodoTipo;
    QRadioButton* rbAnalitico;
    QRadioButton* rbAnaliticoMensal;
    QRadioButton* rbDistribuicaoLucros;
    QRadioButton* rbSintetico;
    QRadioButton* rbSinteticoGrupo;
    QRadioButton* rbSinteticoBanco;
    QRadioButton* rbSinteticoDiario;
    // Result pages.
    TKxDbGrid* dbgAnalitico;
    TKxDbGrid* dbgSintetico;
    TKxDbGrid* dbgSinteticoBanco;
    TKxDbGrid* dbgSinteticoDiario;
    TKxDbGrid* dbgAnaliticoMensal;
    TKxDbGrid* dbgDistribuicaoLucros;
    QLineEdit* edSaldoInicial[3];
    QLineEdit* edSaldoFinal[3];
    QLabel* lblSaldoInicial[3];
    QLabel* lblSaldoFinal[3];
    QLineEdit* Total_Pagar;
    QLineEdit* Total_Pago;
    QLineEdit* Total_Receber;
    QLineEdit* Total_Recebido;
    QLineEdit* Total_Pagar_Diario;
    QLineEdit* Total_Pago_Diario;
    QLineEdit* Total_Receber_Diario;
    QLineEdit* Total_Recebido_Diario;
    QLineEdit* edSaldoAnteriorPagar;
    QLineEdit* edSaldoAnteriorReceber;
    QLineEdit* edSaldoAnteriorTotal;
    QLabel* lblPeriodoBanco;
    // Page 6.
    QComboBox* cmbMesFluxo;
    QDateEdit* dtpAnoFluxo;
    QRadioButton* rbMensalAmbos;
    QRadioButton* rbMensalProvisao;
    QRadioButton* rbMensalBaixados;
    // Pages 7 and 8.
    QLineEdit* edPeriodoMensal;
    QLineEdit* edPeriodoDistribuicao;
    // Print buttons of the result pages.
    QPushButton* btnImprimirAnalitico;
    QPushButton* btnImprimirSintetico;
    QPushButton* btnImprimirSintetico2;
    QPushButton* btnImprimirRelDiario;
    QPushButton* btnImprimirReAnaliticoMensal;
    QPushButton* btnImprimirRelDistribLucros;

    // Cell texts of the result grids (the cell's own row is the grid's MaskRow).
    void DbGridAnaliticoBeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                                   const TKxDbGridColumn& column);
    void KxDbGrid_SinteticoBeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                                      const TKxDbGridColumn& column);
    void KxDbGrid3BeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                             const TKxDbGridColumn& column);
    void KxDbGrid4BeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                             const TKxDbGridColumn& column);
    void KxDbGrid_AnaliticoMensalBeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                                            const TKxDbGridColumn& column);
    void KxDbGrid_Analitico_DLBeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                                         const TKxDbGridColumn& column);
    // The text colour of "$ à Pagar" and "$ à Receber" on the analytic, by-bank
    // and daily grids: navy for forecasts that do not count in the balances.
    QColor CorPrevisao(TKxDbGrid* grade, int linha, const TKxDbGridColumn& column) const;

    // The receivables and payables of the current line's date, of every bank.
    void KxDbGrid3DblClick();
    void KxDbGrid4DblClick();

    void btnImprimirAnaliticoClick();
    void btnImprimirSinteticoClick();
    void btnImprimirSintetico2Click();
    void btnImprimirRelDiarioClick();
    void btnImprimirReAnaliticoMensalClick();
    void btnImprimirRelDistribLucrosClick();
    // Builds the report of TipoFluxo over a copy of the engine's result and
    // previews it (or prints it at once); AM has none.
    void ImprimeRelatorio(bool printDirectly);

    // The date an edit holds; invalid when blank or not a date.
    static QDate Data(const TKxEdit* campo);
    void SetData(TKxEdit* campo, const QDate& data);

    QString FiltraContasEmpresas();
    void AtualizaContasSelecionadas();
    void MarcaEmpresas(bool selecionado);
    void MarcaContas(bool selecionado);
    void CalculaSaldoInicial(const QStringList& contas);
    void AtualizaParametrosFluxo(bool recalcula, const QDate& dataBase);
    void ZeraSaldoAnteriorPeriodo();
    void FormataDataFinal();
    void AtualizaTextosPeriodo();
    void MostraTotais();
    void AjustaFontesDados();

    void DataInicialMovtoExit();
    void ChkConsiderarInadimplenciaClick();
    void ChkConsiderarAplicacoesClick();
    void ChkMovCtaCorrClick();
    void cmbMesFluxoClick();
    void btMarcarTodasEmpresasClick();
    void LimparMarcacaoEmpresasClick();
    void MarcarTodasContasClick();
    void LimparMarcacaoContasClick();

    void btContinuarClick() override;
    void btVoltarClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    QWidget* CriaPaginaInformacoes();
    void CriaPaginaTipo(QWidget* pagina);
    void CriaPaginasResultado();
    QStringList ChavesMarcadas(TKxDbGrid* grade, const QString& campo) const;
    bool LeValores();
    void MostraPagina(int indice);
    void PaginaDoTipo();
    QString TipoMarcado() const;
    void SetaFiltro(const QString& campo, const QVariant& valor);
    TKxDecimal ValorFiltro(const QString& campo) const;

    void AbreDetalhes(TKxDbGrid* grade);
    QString TextoContas(int tamanho) const;
    QString DescricaoCache(const QString& tabela, const QString& chave, const QVariant& valor);

    QHash<QString, QString> m_descricoes;
    bool m_sincronizando = false;
};
