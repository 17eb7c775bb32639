#pragma once

#include "formpadraosql.h"
#include "kxvalues.h"

#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDbCheckBox;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TfinMovCtaCorr;
class TfinPreferencia;
class TmanApropFinanRateio;
class TmanFollowUp;
class TmanLog;

// "Movimentação em Contas Correntes": the movements of the session company's
// bank accounts; one on show with its apportionment, history and follow-ups.
// Movements typed by hand can be changed or deleted while open; the advance
// document types keep the party's advance ledger with the movement.
class TmanMovCtaCorr : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanMovCtaCorr(QWidget* parent = nullptr);
    ~TmanMovCtaCorr() override;

    // Which controls a movement leaves open, by its origin, document type and situation.
    struct TRegrasCampos {
        bool editavel = false;  // account, direction, index, document type, party kind
        bool manual = false;    // description, document number, party
        bool abaGeral = false;
    };
    static TRegrasCampos Regras(int origem, int situacao, bool emEdicao);
    // The party kinds offered for a direction and document type.
    static QStringList TiposCliFor(const QString& direcao, int tipoDoc);
    // The advance row's kind and signed value for a direction and document type.
    static bool SinalAdiantamento(const QString& direcao, int tipoDoc, QString& tipo, int& sinal);

    TKxDataSet* qMovCtaCorr;
    TLookUpForm* LookUpForm1;
    QWidget* pnlEdit;
    QComboBox* TipoMovto;
    TKxLocateCode* FK_CONTACORRENTE;
    TKxLocateCode* FK_Indice;
    TLabelDBEdit* NumDoctoOrigem;
    TKxLocateCode* FK_TIPODOC;
    TLabelDBEdit* Descricao;
    TLabelDBEdit* NumDocto;
    TLabelDBEdit* DtConciliacao;
    TKxLocateCode* FK_SITUACAO;
    QComboBox* TipoReceitaDespesa;
    TKxLocateCode* FK_CliFor;
    TLabelDBEdit* ValorMovto;
    TLabelDBEdit* DtMovto;
    TLabelDBEdit* DtOcorrencia;
    TLabelDBEdit* Observacao;
    TKxDbCheckBox* DistribuicaoLucros;
    TKxLocateCode* FK_VENDEDOR;
    // The appropriation and cost centre of the apportionment's current row,
    // and the panels shown instead when the movement is split.
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_CentroCusto;
    QLabel* pnlApropFinan;
    QLabel* pnlCentroCusto;
    QTabWidget* KxPageControl2;
    QWidget* tsGeral;
    QWidget* tsRateio;
    QWidget* tsRastreabilidade;
    QWidget* tsHistorico;
    QWidget* tsFollowup;
    TmanApropFinanRateio* fraRateio;
    TmanLog* fraLog;
    TmanFollowUp* fraFollowUp;
    TKxDataSet* qRastreabilidade;
    TKxDbGrid* dbg;
    QPushButton* btnConsultaCliFor;
    QPushButton* btnConsAdiantamentos;
    QPushButton* btnConciliacao;
    QPushButton* btnImprimirCheque;
    QPushButton* SpeedButton1;

    QString Chave() const { return m_chave; }
    QString Direcao() const { return m_direcao; }

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    void HabilitaCampos();
    void MostraRateio();
    // The seller shows only while the movement names one.
    void MostraVendedor();
    // The party lookup's caption, filter and register for a party kind.
    void ConfiguraCliFor(const QString& item);
    static QString FiltroCliFor(const QString& item);
    void FK_CliForExit();
    void FK_TipoDocExit();
    void FK_ApropFinanEnter();
    void FK_CentroCustoBeforeSearch();
    bool ValidaApropriacao();
    bool ValidaCentroCusto();
    void ConfiguraTipoCliFor(const QString& direcao, bool receita);
    void TipoMovtoExit();
    void ValorMovtoExit();
    void DtMovtoExit();
    bool ValidaRateio();
    void RecalculaRateio();
    void GravaRateio();
    // Writes ("post") or removes ("delete") the party's advance row of this
    // movement in the open transaction; party 0 is the movement's own.
    void AtualizaAdiantamento(const QString& operacao, qint64 cliFor = 0);

    void btnConciliacaoClick();
    void SpeedButton1Click();
    void btnImprimirChequeClick();
    void btnConsAdiantamentosClick();
    void btnConsultaCliForClick();
    void dbgDblClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreMovimento();
    void ApontaFrames();
    void AtualizaBotoes();
    void Rastreia();
    bool ValidaMovimento();
    bool ChecaAdiantamento();
    bool EmEdicao() const;
    int Inteiro(const char* campo) const;
    TKxDecimal Valor(const char* campo) const;
    QString PalavraCliFor() const;
    void EditaLinhaRateio();
    void AtualizaBotaoAdiantamentos();

    std::unique_ptr<TfinMovCtaCorr> m_movimento;
    std::unique_ptr<TfinPreferencia> m_preferencia;
    QString m_chave = QStringLiteral("-1");
    QString m_direcao = QStringLiteral("C");
    QString m_direcaoLida;
    qint64 m_cliForLido = 0;
    bool m_receita = true;
    QString m_filtroCliFor;
    bool m_somenteMovimento = false;
    bool m_pesquisaFeita = false;
};
