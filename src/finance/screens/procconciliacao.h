#pragma once

#include "mainprocess.h"
#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TLabelDBEdit;
class TfinMovCtaCorr;

// "Conciliação": one account of the session company against the bank's
// statement. Page 0 takes the period, the account and the balance the
// statement shows; page 1 lists the account's open (and reconciled)
// movements with the opening balances, reconciles or un-reconciles the
// selected ones, and corrects the value or account of one typed by hand.
class TprocConciliacao : public TmainProcess {
    Q_OBJECT
public:
    explicit TprocConciliacao(QWidget* parent = nullptr);
    ~TprocConciliacao() override;

    static constexpr int LimiteSelecao = 1000;

    // Page 0.
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    TKxLocateCode* FK_CONTACORRENTECONCILIACAO;
    TLabelDBEdit* VALORESPERADO;
    QCheckBox* chkVisualizaDataRetroativa;
    QCheckBox* chkVisualizaMovimentoConciliado;
    QCheckBox* chkIncideNoSaldoTitulosPrevisao;
    // Page 1.
    TKxDataSet* qValorEsperado;
    TKxDataSet* qMovimento;
    TKxDbGrid* dbg;
    QPushButton* btMarcarTodos;
    QPushButton* DesmarcarTodos;
    QComboBox* cbLocalizar;
    QLineEdit* EdtBusca;
    TKxEdit* edtDataMovimento;
    TKxEdit* edtContaCorrente;
    QStatusBar* StatusBar1;
    QLabel* Painel[3];
    QTabWidget* pgcDados;
    QWidget* tsConciliacao;
    QWidget* tsIndividual;
    TKxLocateCode* FK_CONTACORRENTECONCILIACAO2;
    QCheckBox* ChkEditarContaCorrente;
    TLabelDBEdit* DtConciliacao;
    TKxEdit* SaldoInicial;
    TKxEdit* SaldoObter;
    TKxEdit* SaldoInicialItensSel;
    TKxEdit* Diferenca;
    TKxEdit* SaldoInicialConc;
    TKxEdit* SaldoObterConc;
    TKxEdit* SaldoInicialItensSelConc;
    TKxEdit* DiferencaConc;
    QPushButton* btnNovaBaixa;
    QPushButton* btnGravaAlteracaoValor;
    TLabelDBEdit* NUMDOCTO;
    TLabelDBEdit* DTMOVTO;
    TLabelDBEdit* VALORMOVTO;
    TKxLocateCode* FK_ContaCorrenteMovtoIndividual;
    TKxEdit* edtTipo;
    TKxEdit* edtCodigo;
    TKxEdit* edtNome;
    QPushButton* btnNovo;
    QPushButton* btnConciliar;
    QPushButton* btnCancelarConciliacao;

    // Loads the movement list and refreshes the balances.
    virtual void CarregaMovimento();
    void SelecionaTodos(bool marca);
    // The selected keys whose situation is the one given.
    QList<qint64> ListaSelecionados(int situacao);
    TKxDecimal TotalConciliados();
    void MarcaSituacao();
    void AtualizaBotoes();
    void ConciliaSelecionados(const QDate& data);
    bool CancelaSelecionados();
    static qint64 CliForDoMovimento(const QString& tipo, qint64 origemDocId);
    void MostraDadosMovimento();
    // The text of the "Cheque/Borderô" column for a movement.
    static QString ChequeBordero(qint64 movimento);

    void btMarcarTodosClick();
    void DesmarcarTodosClick();
    void btnConciliarClick();
    void btnCancelarConciliacaoClick();
    void btnNovaBaixaClick();
    void btnGravaAlteracaoValorClick();
    void btnNovoClick();
    void dbgDblClick();
    void EdtBuscaChange();
    void ChkClick();
    void AtualizaSaldos();

    TKxDecimal TotalSelecionado() const { return m_totalSelecionado; }
    void SetConta(qint64 conta);
    qint64 Conta() const;

protected:
    void FormShow() override;
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;

private:
    void AtualizaPaineis();
    void LinhaSelecionada();
    void AbreMovimentoNaTela(qint64 chave);
    QDate DataConciliacao() const;
    TKxDecimal Esperado() const;

    TKxDataSource* m_dsValorEsperado;
    TKxDataSource* m_dsMovimento;
    std::unique_ptr<TfinMovCtaCorr> m_movimento;
    QMap<int, QString> m_situacoes;
    TKxDecimal m_totalSelecionado;
    bool m_abertoVisto = false;
    bool m_conciliadoVisto = false;
    bool m_percorrendo = false;
};
