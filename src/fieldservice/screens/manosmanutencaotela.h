#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;
class TManOSManutencao;

// "Ordem de Serviço" of equipment maintenance: the order a technical call
// opened, the notification of the technician and the attendance of the order
// (start, interruptions, end, meter readings) with the history of its events.
// The order and its attendance are kept by TManOSManutencao, which stores
// them in one transaction; saving a finished attendance closes the order.
class TmanOSManutencao final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanOSManutencao(QWidget* parent = nullptr);
    ~TmanOSManutencao() override;

    TManOSManutencao* Ordem() const { return m_os.get(); }
    TKxDataSource* dsOS;
    TKxDataSource* dsAtend;
    TLookUpForm* LookUpForm;
    QTabWidget* pcDados;
    QWidget* tsChamado;
    QWidget* tsNotificacao;
    QWidget* tsAtendimento;
    QTabWidget* pcAtendimento;
    QWidget* tsDados;
    QWidget* tsInterrupcao;
    QWidget* tsHistorico;
    TLabelDBEdit* PK_OS;
    TLabelDBEdit* TIPOOS;
    TLabelDBEdit* OSINTERNAEXTERNA;
    TLabelDBEdit* DATAABERTURA;
    TLabelDBEdit* HORAABERTURA;
    TLabelDBEdit* DATAFECHAMENTO;
    TLabelDBEdit* HORAFECHAMENTO;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* FK_CONTRATOSERVICO;
    TLabelDBEdit* SOLICITANTE;
    TLabelDBEdit* LOCALSERVICO;
    TLabelDBEdit* CONTATO;
    TLabelDBEdit* DESCRICAODEFEITO;
    TLabelDBEdit* FK_EQUIPAMENTO;
    TLabelDBEdit* ERROCODIGO;
    QLineEdit* edTelefone;
    QLineEdit* edRamal;
    QLineEdit* edFax;
    QLineEdit* edTipo;
    QLineEdit* edModelo;
    QLineEdit* edSerie;
    QLineEdit* edIdentificacao;
    QPushButton* btnAtendimento;
    QPushButton* btnTecnico;
    QPushButton* btnControleInterno;
    TLabelDBEdit* FK_TECNICO;
    TLabelDBEdit* DATANOTIFICAOTEC;
    TLabelDBEdit* HORANOTIFICAOTEC;
    QLabel* lbSituacao;
    QPushButton* btnAtender;
    QPushButton* btnInterromper;
    QPushButton* btnContinuar;
    QPushButton* btnFinalizar;
    QPushButton* btnCancelar;
    TLabelDBEdit* DATAINIATEND;
    TLabelDBEdit* HORAINIATEND;
    TLabelDBEdit* QTDEMEDICAOINI;
    TLabelDBEdit* DATAFIMATEND;
    TLabelDBEdit* HORAFIMATEND;
    TLabelDBEdit* QTDEMEDICAOFIM;
    TLabelDBEdit* RELATORIOTECNICO;
    QLineEdit* edDataInterrupcao;
    QLineEdit* edHoraInterrupcao;
    TLabelDBEdit* FK_OSATENDINTERRUPMOT;
    QPushButton* btnConfirmaInterrupcao;
    QPushButton* btnCancelaInterrupcao;
    QTableWidget* dbgHistorico;

    void AbreOrdem(qint64 os);
    void AplicaSituacao();
    void CarregaOcorrencias();
    void MostraEquipamento();
    void MostraContatoCliente();
    // The internal stock control of the order (replaced by the tests).
    std::function<void(qint64 os)> AbreControleInterno;

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Protegido(const std::function<void()>& acao);
    void HabilitaEdicao(bool sim);
    void Botao(void (TManOSManutencao::*acao)());

    std::unique_ptr<TManOSManutencao> m_os;
    qint64 m_chave = -1;
    bool m_pesquisaCriada = false;
};
