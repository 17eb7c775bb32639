#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <QList>
#include <QPointer>

class QAction;
class QCheckBox;
class QGroupBox;
class QTabWidget;
class QToolBar;
class TFraScItem;
class TFrmGerarSC;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;
class TSC;

// "Solicitação Compra": the purchase requests of the session company, with
// their items, delivery schedules and cost-centre split, and the operations
// release, cancel, reversal of the release, finish and the consultation of
// the quotations and orders that served a request. Another screen hands a
// request over through the opening action's data.
class TFrmSc final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmSc(QWidget* parent = nullptr);
    ~TFrmSc() override;

    TSC* Solicitacao() const { return m_sc; }
    TFraScItem* FrameItem() const { return fraItem; }
    // The statuses ticked in "Somente status", in the list's order.
    QList<int> StatusMarcados() const;
    // " AND ( FK_SCSTATUS = a OR ...)" of the ticked statuses; empty when none.
    QString CondicaoStatus() const { return m_condicaoStatus; }
    void AtualizaSQLPesquisa();
    TFrmGerarSC* UltimaNecessidade() const;

    // --- handlers, also for tests
    void cbStatusClick();
    void actLiberaScExecute();
    void actCancelarSCExecute();
    void actEstornaLiberacaoExecute();
    void ActCosultaPedCotacExecute();
    void actFinalizarScExecute();
    void KxButton2Click();
    void DSStateChange();
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    QList<QCheckBox*> cbStatus;
    QTabWidget* pcDados = nullptr;
    QWidget* tsSC = nullptr;
    QWidget* tsItem = nullptr;
    QWidget* tsOperacoes = nullptr;
    QGroupBox* gbSC = nullptr;
    TKxDBEdit* data = nullptr;
    TKxLocateCode* fk_cooperador = nullptr;
    TKxDBEdit* pk_sc = nullptr;
    TKxLocateCode* FK_SCSTATUS = nullptr;
    TKxDBMemo* observacao = nullptr;
    TFraScItem* fraItem = nullptr;
    QToolBar* tbOperacoes = nullptr;
    QAction* actLiberaSc = nullptr;
    QAction* actCancelarSC = nullptr;
    QAction* actEstornaLiberacao = nullptr;
    QAction* ActCosultaPedCotac = nullptr;
    QAction* actFinalizarSc = nullptr;
    QAction* KxButton2 = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void KxPagDadosShow() override;

private:
    void CriaFrameItem();
    void LigaDataSources(TSC* sc);
    void MostraSolicitacaoRecebida();
    int StatusAtual() const;
    bool Editando() const;

    TSC* m_sc;
    QString m_condicaoStatus;
    QPointer<QWidget> m_necessidade;
    bool m_recebida = false;
    bool m_inserindo = false;
};
