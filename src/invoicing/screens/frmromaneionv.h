#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QAction;
class QGroupBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TfraRomaneioNotas;
class TKxDBEdit;
class TKxLabel;
class TKxLocateCode;
class TRomaneio;

// "Romaneios": the shipping manifests and their notes. Opened through
// "actOrdemColeta" the same screen keeps the collection orders.
class TfrmRomaneioNV final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRomaneioNV(QWidget* parent = nullptr);
    ~TfrmRomaneioNV() override;

    TRomaneio* Romaneio() const { return m_romaneio; }
    bool ModoColeta() const { return m_coleta; }

    QTabWidget* tbsRomaneio;
    QWidget* tbsPaginaRomaneio;
    QWidget* tbsOperacoes;
    QGroupBox* grbedit;
    QWidget* PnlItens;
    TKxDBEdit* ldbPk_Romaneio;
    TKxDBEdit* ldbData;
    TKxDBEdit* ldbHora;
    TKxLocateCode* ldb_TRANSP;
    TKxDBEdit* ldbMotorista;
    TKxDBEdit* ldbPlaca;
    TKxLocateCode* ldbEstado;
    TKxDBEdit* LabelDBEdit1;
    TKxLocateCode* kxlctcdTipoVeiculo;
    TKxLocateCode* UFFK_RegiaoOrigem;
    TKxLocateCode* UFFK_RegiaoDestino;
    TKxDBEdit* caracVolumes;
    TKxLocateCode* FK_UNIDADEFISICA;
    QAction* actRomaneioPersonalizado;
    QToolButton* btnRomaneioPersonalizado;
    TfraRomaneioNotas* fraNotas = nullptr;

    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void actRomaneioPersonalizadoExecute();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormShow() override;

private:
    void CriaFrameNotas();
    void AplicaModo();
    void DSStateChange();
    void PassaTransportadora();
    void Recusa(const QString& texto, QWidget* controle);

    TRomaneio* m_romaneio;
    bool m_coleta = false;
};
