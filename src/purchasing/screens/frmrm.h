#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"
#include "grfrmpadraowizard.h"

#include <QList>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class TEnvironmentPesist;
class TFraRmItem;
class TKxDataSet;
class TKxDataSource;
class TKxDbCheckBox;
class TKxDbGrid;
class TKxDBEdit;
class TKxDBMemo;
class TKxLocateCode;
class TRm;
class TRmFinalidade;

// "Requisição de Materiais": the requisitions of the session company by
// status, with their items, delivery lines and cost-centre split, and the
// processes release, cancel, reversal of the release, close, service,
// manual reservation and its reversal, and the purchase requests and stock
// documents a requisition produced. Another screen hands a requisition over
// through the opening action's data.
class TFrmRm final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRm(QWidget* parent = nullptr);
    ~TFrmRm() override;

    TRm* Requisicao() const { return m_rm; }
    TFraRmItem* FrameItem() const { return fraItem; }
    // " AND (REQ.FK_RMSTATUS = a OR ...)" of the ticked statuses; empty when none.
    QString CondicaoStatus() const { return m_condicaoStatus; }
    QList<int> StatusMarcados() const;
    void AtualizaSQLPesquisa();
    void LoadEnvaiomentPersist();
    void SaveEnvaiomentPersist();

    // --- handlers, also for tests
    void cbStatusClick();
    void DSStateChange();
    void actAtendimentoExecute();
    void actLiberarExecute();
    void actCancelarExecute();
    void actEstornaLiberacaoExecute();
    void actFinalizarExecute();
    void actReservarExecute();
    void actEstornarReservaExecute();
    void actConsultaSolicitacoesExecute();
    void actConsultaCIExecute();
    void actImportarExcelExecute();
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    QList<QCheckBox*> cbStatus;
    QTabWidget* pcDados = nullptr;
    QWidget* tsRm = nullptr;
    QWidget* tsItem = nullptr;
    QWidget* tsOperacoes = nullptr;
    QGroupBox* gbRm = nullptr;
    QGroupBox* gbTransferencia = nullptr;
    TKxDBEdit* PK_RM = nullptr;
    TKxLocateCode* FK_CENTROCUSTO = nullptr;
    TKxDBEdit* DATA = nullptr;
    TKxDBEdit* SOLICITANTE = nullptr;
    TKxLocateCode* FK_RMSTATUS = nullptr;
    TKxDBEdit* DATAAPROVACAO = nullptr;
    TKxLocateCode* FK_RMFINALIDADE = nullptr;
    TKxDbCheckBox* EMPROCESSOCOMPRA = nullptr;
    TKxDbCheckBox* EMPROCESSOPRODUCAO = nullptr;
    TKxDBEdit* FK_OS = nullptr;
    TKxDBMemo* OBSERVACAO = nullptr;
    TKxLocateCode* FK_OF = nullptr;
    TKxLocateCode* FK_ROMANEIO = nullptr;
    TKxDBEdit* FK_PEDIDONOTA = nullptr;
    TKxLocateCode* FK_LOCALESTOQUEORIGEM = nullptr;
    TKxLocateCode* FK_LOCALESTOQUEDESTINO = nullptr;
    TKxLocateCode* FK_TRANSP = nullptr;
    TKxLocateCode* FK_TIPOVEICULO = nullptr;
    TFraRmItem* fraItem = nullptr;
    QAction* actAtendimento = nullptr;
    QAction* actLiberar = nullptr;
    QAction* actReservar = nullptr;
    QAction* actEstornarReserva = nullptr;
    QAction* actCancelar = nullptr;
    QAction* actConsultaSolicitacoes = nullptr;
    QAction* actEstornaLiberacao = nullptr;
    QAction* actFinalizar = nullptr;
    QAction* actConsultaCI = nullptr;
    QAction* actImportarExcel = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void KxPagDadosShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreConsulta();
    void AbreFiltro();
    int StatusAtual() const;
    bool Editando() const;
    qint64 Chave() const;

    TRm* m_rm;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    QString m_condicaoStatus;
    bool m_recebida = false;
    bool m_somenteLeitura = false;
    bool m_inserindo = false;
    bool m_filtroCarregado = false;
};

// "Pesquisa Solicitações Geradas": the purchase requests made from a requisition.
class TFrmRMConsultaSCNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmRMConsultaSCNNF(qint64 rm, QWidget* parent = nullptr);
    ~TFrmRMConsultaSCNNF() override;
    static void Executa(qint64 rm);
    void Abre();
    TKxDbGrid* dbgSolicitacoes = nullptr;

protected:
    void FormActivate() override;

private:
    qint64 m_rm;
    TKxDataSource* m_ds;
    std::unique_ptr<TKxDataSet> m_dados;
};

// "Controle(s) Interno(s) gerados pela RM.": the stock documents that served
// a requisition; a double click opens one on its screen.
class TFrmRmConsultaCI : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmRmConsultaCI(qint64 rm, QWidget* parent = nullptr);
    ~TFrmRmConsultaCI() override;
    static void Executa(qint64 rm);
    void Abre();
    void dbgControlesDblClick();
    TKxDbGrid* dbgControles = nullptr;

protected:
    void FormActivate() override;

private:
    qint64 m_rm;
    TKxDataSource* m_ds;
    std::unique_ptr<TKxDataSet> m_dados;
};

// "Finalidades para RM": the purposes of the requisitions.
class TFrmRmFinalidade final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRmFinalidade(QWidget* parent = nullptr);
    ~TFrmRmFinalidade() override;

    TRmFinalidade* Finalidade() const { return m_finalidade; }
    QGroupBox* gbFinalidade = nullptr;
    TKxDBEdit* PK_RMFINALIDADE = nullptr;
    TKxDBEdit* DESCRICAO = nullptr;
    TKxDbCheckBox* ATENDRMNADATARM = nullptr;

protected:
    void FormCreate() override;

private:
    void DSStateChange();
    TRmFinalidade* m_finalidade;
};
