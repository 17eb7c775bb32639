#pragma once

#include "frmnotasaidaacoes.h"
#include "frmpadraobusiness.h"

#include <QPointer>
#include <QString>

#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TEnvironmentPesist;
class TfraMensagensCfop;
class TfraNotaSaidaDados;
class TfraNotaSaidaItem;
class TfraNotaSaidaTotais;
class TfraPedidoNotaImposto;
class TKxCheckList;
class TKxDataSource;
class TmanFollowUp;
class TNotaSaida;
class TNotaSaidaPesquisa;

// The clerk's screen of outgoing notes: searched by status (kept per user),
// typed with their items, messages and follow-ups, saved in one transaction
// with their automatic commissions, and driven through issue, reprint,
// cancelling and the NF-e steps on "&Operações". Another screen may hand it a
// prepared note through the opening action (consultation only, a note to
// complete and issue, or the return to a client's goods).
class TfrmNotaSaida final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmNotaSaida(QWidget* parent = nullptr);
    ~TfrmNotaSaida() override;

    TNotaSaida* Nota() const { return m_nota; }
    TNotaSaidaAcoes* Acoes() const { return m_acoes; }
    bool NotaGerada() const { return m_notaGerada; }
    bool RetornoCliente() const { return m_retornoCliente; }
    bool NotaAtiva() const;
    bool Editando() const;
    // The note's series is an NF-e one (document model 55).
    bool SerieNFe() const;

    // Reloads the shown note from the database and refreshes the screen.
    void RecarregaNota();
    // The state refresh: groups, totals and every operation action.
    void AtualizaEstado();
    // "-Não é possível desdobramento com IPI zerado!" when the note splits an
    // IPI of 0 into its own instalment (the first pages shown).
    void ValidaDesdobramentoIPI();
    void FocaAjuste(bool numero);
    void MontaPesquisa();

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    // --- handlers
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void DSDataChange();
    void FK_CLIFORExit();
    void FK_TABPRECOExit();
    void vlrDescontoExit();
    void vlrEncargoFinanExit();
    void pnlTotGeralDblClick();
    void ItemAlterando();
    void ItemGravado();
    void tsbTotalImpostosShow();
    void tbsFollowUpShow();
    void BtnCopiaNotaClick();
    void SpeedButton2Click();

    // --- controls
    QPushButton* impNFarquivo;
    QPushButton* BtnCopiaNota;
    QPushButton* btnInfoNFe;
    TNotaSaidaPesquisa* fraPesquisa;
    TKxCheckList* cbStatus;
    QTabWidget* PagePedido;
    QWidget* tbsNota;
    QWidget* tsItens;
    QWidget* tsbTotalImpostos;
    QWidget* tbsFollowUp;
    QWidget* TabSheet1;
    QToolBar* tbOperacoes;
    QWidget* pnlAjusteReprocessamento;
    QPushButton* SpeedButton2;
    QLineEdit* Edit1;
    QDateEdit* JvDateEdit1;
    QPushButton* spCancelarFinanceiro;
    QPushButton* spRefazerFinanceiro;
    TfraNotaSaidaDados* fraDados;
    TfraNotaSaidaTotais* fraTotais;
    TfraNotaSaidaItem* fraItens;
    TfraPedidoNotaImposto* fraImpostos;
    TfraMensagensCfop* fraMensagens;
    TmanFollowUp* fraFollowUp;
    TKxDataSource* dsImpTot;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LigaNota(TNotaSaida* nota);
    void RecebeNota();
    void AtualizaValores();
    TEstadoNotaSaida Estado() const;
    void TravaAguardandoFaturamento();

    TNotaSaida* m_nota = nullptr;     // the screen's own, or the one it was handed
    TNotaSaida* m_propria = nullptr;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    TNotaSaidaAcoes* m_acoes = nullptr;
    bool m_notaGerada = false;
    bool m_retornoCliente = false;
    bool m_recebida = false;
    bool m_followUpLigado = false;
    QString m_tabPrecoAnterior;
};
