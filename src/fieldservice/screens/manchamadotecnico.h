#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;
class TManChamadoTecnico;

// "Chamado Técnico": a client's call on a rented machine. Saving the call
// creates its service order and puts the machine under maintenance; the
// button "Ordem de Serviço" opens the order on the maintenance screen.
class TmanChamadoTecnico final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanChamadoTecnico(QWidget* parent = nullptr);
    ~TmanChamadoTecnico() override;

    TManChamadoTecnico* Chamado() const { return m_chamado.get(); }
    TKxDataSource* dsOS;
    TLookUpForm* lkfChamadoTecnico;
    QWidget* pnlEdicao;
    TLabelDBEdit* PK_OS;
    TLabelDBEdit* DATAABERTURA;
    TLabelDBEdit* HORAABERTURA;
    TLabelDBEdit* DATAFECHAMENTO;
    TLabelDBEdit* HORAFECHAMENTO;
    TLabelDBEdit* FK_EQUIPAMENTO;
    TLabelDBEdit* ERROCODIGO;
    TLabelDBEdit* DESCRICAODEFEITO;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* SOLICITANTE;
    TLabelDBEdit* LOCALSERVICO;
    TLabelDBEdit* FK_CONTRATOSERVICO;
    TLabelDBEdit* CONTATO;
    QLineEdit* edTipo;
    QLineEdit* edModelo;
    QLineEdit* edSerie;
    QLineEdit* edIdentificacao;
    QLineEdit* edTelefone;
    QLineEdit* edRamal;
    QLineEdit* edFax;
    QPushButton* btnOrdemServico;
    QPushButton* btnEnderecos;

    void AbreChamado(qint64 os);
    void MostraEquipamento();
    void MostraContato();
    void AbreOrdemServico();
    // Opens the maintenance screen on the call's order (replaced by the tests).
    std::function<void(qint64 os)> AbreManutencao;
    // Another address of the client (0: none chosen).
    std::function<qint64(qint64 cliente)> EscolheEndereco;
    void OutrosEnderecos();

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
    void LimpaExibicao();

    std::unique_ptr<TManChamadoTecnico> m_chamado;
    qint64 m_numero = -1;
    bool m_pesquisaCriada = false;
};
