#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;
class TTrocaEquipamento;
class TmanConsEquipamentos;

// "Troca de Equipamento": a machine or an accessory of a contract's client
// comes back and another of the same product goes out in its place, in one
// record; from the saved exchange its two orders or its two remittance notes.
// The exchange, its lines and their effects are kept by TTrocaEquipamento.
class TmanTrocaEquipamento final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanTrocaEquipamento(QWidget* parent = nullptr);
    ~TmanTrocaEquipamento() override;

    TTrocaEquipamento* Troca() const { return m_troca.get(); }
    TKxDataSource* DS;
    TLookUpForm* LookUpForm;
    QGroupBox* pnlEdit;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* DATAENTRADA;
    TLabelDBEdit* HORAENTRADA;
    TLabelDBEdit* MOTORISTA;
    TLabelDBEdit* OBS;
    QLineEdit* ldbFK_CONTRATOSERVICO;
    QTabWidget* pgcItens;
    // Machines: what comes back ("Entrada") and what goes out (" Saída ").
    QGroupBox* gbEntradaEquipamento;
    QTableWidget* dbgEntradaEquipamento;
    QLineEdit* ldbFk_EquipamentoEntrada;
    QLabel* lblQtdeControleEntrada;
    QLineEdit* QTDECONTROLEENTRADA;
    QPushButton* btIncluirEntradaEquipamento;
    QPushButton* btExcluirEntradaEquipamento;
    QGroupBox* gbSaidaEquipamento;
    QTableWidget* dbgSaidaEquipamento;
    QLineEdit* ldbFk_EquipamentoSaida;
    QLabel* lblQtdeControleSaida;
    QLineEdit* QTDECONTROLESAIDA;
    QPushButton* btIncluirSaidaEquipamento;
    QPushButton* btExcluirSaidaEquipamento;
    QPushButton* btnConsultaEquipamento;
    // Accessories.
    QGroupBox* gbEntradaAcessorio;
    QTableWidget* dbgEntradaAcessorio;
    QComboBox* ldbFK_AcessorioEntrada;
    QLineEdit* QTDEENTRADA;
    QPushButton* btIncluirEntradaAcessorio;
    QPushButton* btExcluirEntradaAcessorio;
    QGroupBox* gbSaidaAcessorio;
    QTableWidget* dbgSaidaAcessorio;
    QLineEdit* ldbFK_ACESSORIOSaida;
    QLineEdit* QTDESAIDA;
    QPushButton* btIncluirSaidaAcessorio;
    QPushButton* btExcluirSaidaAcessorio;
    QPushButton* btnGerarPedidoSaidaEntrada;
    QPushButton* btnGerarNota;
    QAction* actAtualizarTrocas;

    void HabilitaEdicao(bool editando);
    void CarregaLinhas();
    // The accessory lines still out that the exchange may take back.
    void CarregaAcessoriosSaida();
    void IncluiEntradaEquipamento();
    void IncluiSaidaEquipamento();
    void IncluiEntradaAcessorio();
    void IncluiSaidaAcessorio();
    void ExcluiLinha(QTableWidget* grade);
    void GerarPedidos();
    void GerarNota();
    void AtualizarTrocas();
    void ConsultaEquipamento();

    // Runs the machine query modally; tests put their own.
    std::function<void(TmanConsEquipamentos*)> ExecutaConsulta;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abre(qint64 entrada);
    void AtualizaBotoes();
    void AtualizaMedidores();

    std::unique_ptr<TTrocaEquipamento> m_troca;
    bool m_pesquisaCriada = false;
};
