#pragma once

#include "frmpadraobusiness.h"

class QAction;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TFraConhecimentoTransporte;
class TFraPedidoNotaNaturezaExtra;
class TKxDBEdit;
class TKxLocateCode;
class TNotaEntrada;

// "Conhecimento de Transporte": a carrier's freight bill, an incoming note of
// a freight-bill operation, with the notes it carried and its nature of
// operation; its fiscal receipt (payable titles) and the cancelling of it,
// and the titles it generated.
class TFrmConhecimentoDeTransporte : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmConhecimentoDeTransporte(QWidget* parent = nullptr);
    ~TFrmConhecimentoDeTransporte() override;

    static const QString MsgSemNatureza;
    static const QString MsgSemValorContabil;

    TNotaEntrada* Nota() const { return m_nota; }

    void actProcessarRecebimentoFiscalExecute();
    void actCancelarRecebimentoFiscalExecute();
    void actConsultaFinanceiroExecute();
    void btnPagamentoCustomizadoClick();
    // The two checks of a save, in order; true when it may go on.
    bool NaturezaValida();

    QTabWidget* pcDados = nullptr;
    QWidget* tsConhecimento = nullptr;
    QWidget* tsOperacoes = nullptr;
    QGroupBox* gbNota = nullptr;
    QGroupBox* gbDatas = nullptr;
    TKxLocateCode* FK_OPERNOTA = nullptr;
    TKxLocateCode* FK_EMPRESA = nullptr;
    TKxLocateCode* FK_CLIFOR = nullptr;
    TKxDBEdit* NUMERO = nullptr;
    TKxLocateCode* FK_NOTAENTRADASTATUS = nullptr;
    TKxDBEdit* DATAEMISSAO = nullptr;
    TKxLocateCode* FK_SERIENOTA = nullptr;
    TKxDBEdit* DATAENTRADA = nullptr;
    TKxLocateCode* FK_CONDPAGTO = nullptr;
    TKxDBEdit* ID_NFE = nullptr;
    QPushButton* btnPagamentoCustomizado = nullptr;
    QTabWidget* pcNotas = nullptr;
    QWidget* tsNotasRelacionadas = nullptr;
    QWidget* tsNatureza = nullptr;
    TFraConhecimentoTransporte* fraConhecimento = nullptr;
    TFraPedidoNotaNaturezaExtra* fraNatureza = nullptr;
    QAction* actProcessarRecebimentoFiscal = nullptr;
    QAction* actCancelarRecebimentoFiscal = nullptr;
    QAction* actConsultaFinanceiro = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;

private:
    void DSStateChange();
    void AtualizaPesquisa();
    void AbreRecebido();
    bool Carregada() const;
    int Status() const;

    TNotaEntrada* m_nota;
    // Opened from a receipt wizard: no receipt of its own.
    int m_modoAbertura = 0;
};
