#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TKxDataSource;
class TKxPrinterText;
class TLabelDBEdit;
class TLookUpForm;
class TNotaSaida;
class TSaidaEquipamento;
class TmanConsEquipamentos;
class TmanEquipamentoEntrega;

// "Saída de Equipamento": the machines and accessories that leave for the
// client of an equipment contract, with the remittance note and the delivery
// term. The exit, its lines and the machines' changes are kept by
// TSaidaEquipamento, which stores them in one transaction.
class TmanSaidaEquipamento final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanSaidaEquipamento(QWidget* parent = nullptr);
    ~TmanSaidaEquipamento() override;

    TSaidaEquipamento* Saida() const { return m_saida.get(); }
    TKxDataSource* dsSaida;
    TLookUpForm* LookUpForm;
    QGroupBox* pnlCabecalho;
    QComboBox* FK_CONTRATOSERVICO;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* DATASAIDA;
    TLabelDBEdit* HORASAIDA;
    TLabelDBEdit* DataUltimoFaturamento;
    TLabelDBEdit* MOTORISTA;
    TLabelDBEdit* OBS;
    QTableWidget* dbg;
    QTabWidget* pcItens;
    QWidget* tsEquipamentos;
    QWidget* tsAcessorios;
    QTableWidget* dbgEquipamentos;
    QLineEdit* edEquipamento;
    QLineEdit* edLeitura;
    QComboBox* cbLocalEquipamento;
    QPushButton* btIncluirEquipamento;
    QPushButton* btExcluirEquipamento;
    QPushButton* btnConsultaEquipamento;
    QTableWidget* dbgAcessorios;
    QLineEdit* edQtdeSaida;
    QComboBox* cbLocalAcessorio;
    QPushButton* btIncluirAcessorio;
    QPushButton* btExcluirAcessorio;
    TmanEquipamentoEntrega* fraEntrega;
    QPushButton* btnImprimirTET;
    QPushButton* btnGerarNota;

    void HabilitaEdicao(bool sim);
    // Loads the contract-item grid of the header's contract.
    void CarregaItensContrato();
    // The contract item of the grid's current row; 0 without one.
    qint64 ItemSelecionado() const;
    void AtualizaFrames();
    void EscolheContrato(int indice);
    void IncluiEquipamento();
    void ExcluiEquipamento();
    void IncluiAcessorio();
    void ExcluiAcessorio();
    void GeraNotaRemessa();
    // The machine query of the contract item's product, modal.
    void ConsultaEquipamento();
    // Runs the query; tests put their own runner.
    std::function<void(TmanConsEquipamentos*)> ExecutaConsulta;
    void ImprimeTET();

    // Opens the outgoing-note screen on the note (the action actgerarNotaNova,
    // modal); tests put their own.
    std::function<void(TNotaSaida*)> ExecutaNota;
    // The text printer of the delivery term; tests give it a file.
    TKxPrinterText* Impressora() const { return m_impressora.get(); }

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abre(qint64 saida);
    void MostraLinhas();
    void Protegido(const std::function<void()>& acao);

    std::unique_ptr<TSaidaEquipamento> m_saida;
    std::unique_ptr<TKxPrinterText> m_impressora;
    bool m_pesquisaCriada = false;
};
