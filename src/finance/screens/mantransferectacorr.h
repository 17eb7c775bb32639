/*
 * Declares the screen that keeps transfers between current accounts, built on TFormPadraoSql. The
 * base form drives it through the overridden hooks for messages, page changes and record saves.
 * The public widget pointers and handlers cover the data page: the two accounts, date, document,
 * value, index and situation, and an origin and a destination tab pair, each with a history field,
 * an apportionment frame and appropriation and cost centre lookups. The private helpers split the
 * checks and adjustments by side, and each call receives that side's frame and lookups.
 */
#pragma once

#include "formpadraosql.h"
#include "kxvalues.h"

#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TfinMovCtaCorr;
class TfinPreferencia;
class TfinTransCta;
class TmanApropFinanRateio;

// "Transferência entre Contas Correntes": money moved from one account of the
// session company to another. Saving writes the transfer, its two
// apportionments and its debit and credit movements together; a saved
// transfer is never changed, only cancelled (both movements reversed) or
// reconciled as a whole.
class TmanTransfereCtaCorr : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanTransfereCtaCorr(QWidget* parent = nullptr);
    ~TmanTransfereCtaCorr() override;

    TKxDataSet* qTransCta;
    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TKxLocateCode* FK_CONTACORRENTEORIG;
    TKxLocateCode* FK_CONTACORRENTEDEST;
    TLabelDBEdit* DATATRANSF;
    TLabelDBEdit* NUMDOCTO;
    TLabelDBEdit* VALORTRANSF;
    TKxLocateCode* FK_Indice;
    TKxLocateCode* FK_SITUACAO;
    QTabWidget* pgcOrigem;
    QTabWidget* pgcDestino;
    QWidget* tsDebito;
    QWidget* tsRateioOrig;
    QWidget* tsCredito;
    QWidget* tsRateioDest;
    TLabelDBEdit* HISTORICOORIG;
    TLabelDBEdit* HISTORICODEST;
    TmanApropFinanRateio* fraRateioOrig;
    TmanApropFinanRateio* fraRateioDest;
    TKxLocateCode* FK_ApropFinanOrig;
    TKxLocateCode* FK_CentroCustoOrig;
    TKxLocateCode* FK_ApropFinanDest;
    TKxLocateCode* FK_CentroCustoDest;
    QLabel* pnlApropOrig;
    QLabel* pnlApropDest;
    QPushButton* btnConciliacao;

    // Returns a copy of m_chave, which starts empty.
    QString Chave() const { return m_chave; }

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    bool KxPageControlChanging() override;
    // trap is taken by reference, so the override can hand a flag back to the base form that
    // called it.
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    void ValorTransfExit();
    void HistoricoOrigExit();
    void CopiaRateio();
    bool ValidaRateios();
    bool ValidaDados();
    void ConfiguraRateios();
    void MostraRateio();
    void HabilitaEdicao(bool sim);
    void btnConciliacaoClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreTransferencia();
    void CancelaTransferencia();
    void GravaRateios();
    // A single routine checks either side: the caller passes that side's frame and lookups, a
    // string naming the side, and whether a cost centre must be filled.
    bool ValidaLado(TmanApropFinanRateio* frame, TKxLocateCode* apropriacao, TKxLocateCode* centroCusto,
                    const QString& lado, bool centroCustoExigido);
    bool ValidaTotal(TmanApropFinanRateio* frame);
    void AjustaLado(TmanApropFinanRateio* frame, const QString& tipo, qint64 padrao);
    void EditaLinha(TmanApropFinanRateio* frame);
    bool EmEdicao() const;
    qint64 Inteiro(const char* campo) const;
    TKxDecimal Valor() const;

    // Both objects are owned by the screen and destroyed with it.
    std::unique_ptr<TfinMovCtaCorr> m_movimento;
    std::unique_ptr<TfinPreferencia> m_preferencia;
    // A plain pointer that starts null, unlike the two owned members above.
    TfinTransCta* m_transCta = nullptr;
    QString m_chave;
    // Both flags start false for each new screen.
    bool m_somenteTransferencia = false;
    bool m_pesquisaFeita = false;
};
