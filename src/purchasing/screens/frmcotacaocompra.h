#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <QList>

class QAction;
class QCloseEvent;
class QCheckBox;
class QGroupBox;
class QTabWidget;
class QToolBar;
class TCotacao;
class TEnvironmentPesist;
class TFraCotacaoItem;
class TKxDBEdit;
class TKxDBMemo;
class TKxDbCheckBox;
class TKxLocateCode;

// "Cotação de Compra": the quotations of the session company with their
// items, the suppliers' offers and schedules, the award of each item and the
// operations cancel, finish and order generation. Another screen hands a
// quotation over, to be consulted, through the opening action's data.
class TFrmCotacaoCompra final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCotacaoCompra(QWidget* parent = nullptr);
    ~TFrmCotacaoCompra() override;

    TCotacao* Cotacao() const { return m_cotacao; }
    TFraCotacaoItem* FrameItem() const { return fraItem; }
    QList<int> StatusMarcados() const;
    void AtualizaSQLPesquisa();

    static const QString MsgSemVencedor;
    static const QString MsgSemCondicao;

    // --- handlers, also for tests
    void cbStatusClick();
    void actCancelarCotacaoExecute();
    void actConsultaPedidoExecute();
    void actGerarPedidoExecute();
    void ActCotacaoEnviarImprimirExecute();
    void ActComparativoFornecedorExecute();
    void actFinalizaCotacaoExecute();
    void DSStateChange();


    QList<QCheckBox*> cbStatus;
    QTabWidget* pcDados = nullptr;
    QWidget* tsCotacao = nullptr;
    QWidget* tsTomada = nullptr;
    QWidget* tsOperacoes = nullptr;
    QGroupBox* gbCotacao = nullptr;
    TKxDBEdit* PK_COTACAO = nullptr;
    TKxLocateCode* FK_COMPRADOR = nullptr;
    TKxLocateCode* FK_COTACAOSTATUS = nullptr;
    TKxDBMemo* OBS = nullptr;
    TKxDbCheckBox* enviarobs = nullptr;
    TFraCotacaoItem* fraItem = nullptr;
    QToolBar* tbOperacoes = nullptr;
    QAction* actCancelarCotacao = nullptr;
    QAction* actConsultaPedido = nullptr;
    QAction* actGerarPedido = nullptr;
    QAction* ActCotacaoEnviarImprimir = nullptr;
    QAction* ActComparativoFornecedor = nullptr;
    QAction* actFinalizaCotacao = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void KxPagDadosShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MostraCotacaoRecebida();
    // The status boxes as the user left them, once.
    void RestauraStatus();
    int StatusAtual() const;
    bool Editando() const;

    TCotacao* m_cotacao;
    TEnvironmentPesist* m_ambiente = nullptr;
    bool m_recebida = false;
    bool m_statusRestaurado = false;
};
