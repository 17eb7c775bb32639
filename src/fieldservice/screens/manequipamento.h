/*
 * Declares the machine register form on top of TFormPadraoSql. It has public widget and dataset
 * members that the constructor builds, handlers for controls and for the picker, and overrides of
 * the page and tool-navigator hooks. The validation object is owned through a unique_ptr whose
 * deleter calls Free.
 */
#pragma once

#include "formpadraosql.h"

#include <QWidget>

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QPushButton;
class TClassEquipamento;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;
class TmanConsEquipamentos;
class TmanEquipamentoItem;

// "Equipamentos": the register of the rental and maintenance machines.
class TmanEquipamento final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanEquipamento(QWidget* parent = nullptr);
    ~TmanEquipamento() override;

    TKxDataSet* qManEquipamento;
    TKxDataSet* qSituacaoEquipamento;
    // A memory dataset holding at most one row: the last product group, which Novo copies into a
    // new machine.
    TKxDataSet* qGrupoEquipamento;
    TKxDataSource* dsManEquipamento;
    TLookUpForm* lkfEquipamento;
    QWidget* pnlDados;
    QGroupBox* gbGrupo;
    TKxLocateCode* FK_PRODUTO;
    QGroupBox* gbDados;
    TLabelDBEdit* PK_EQUIPAMENTO;
    TLabelDBEdit* DESCRICAO;
    TLabelDBComboBox* FK_SITUACAOEQUIPAMENTO;
    TLabelDBEdit* MODELOMAQUINA;
    TLabelDBEdit* SERIE;
    TLabelDBEdit* FABRICANTE;
    TLabelDBEdit* POTENCIA;
    TLabelDBEdit* MODELOMOTOR;
    TLabelDBEdit* DIMENSAO;
    TLabelDBEdit* TIPO;
    TLabelDBEdit* IDENTIFICACAOINTERNA;
    TLabelDBEdit* DATAFABRICACAO;
    QDateEdit* dtpFabricacao;
    TLabelDBComboBox* UNIDADECONTROLE;
    TLabelDBComboBox* MEDIDOR;
    TLabelDBEdit* VALORBASICO;
    TLabelDbCheckBox* PADRAOVALORBASICO;
    TLabelDbCheckBox* ATIVO;
    TLabelDbCheckBox* GERAOSSERVICO;
    TLabelDbCheckBox* CONTROLAHORIMETRO;
    TLabelDBEdit* HORIMETROATUAL;
    QGroupBox* gbItensPreventiva;
    TmanEquipamentoItem* fraItens;
    QPushButton* btnConsulta;

    // Null until FormCreate has run.
    TClassEquipamento* Equipamento() const { return m_equipamento.get(); }
    // The number the data page loads, or loaded last.
    QString Numero() const { return m_numero; }
    void HabilitaEdicao(bool sim);
    // Leaving a control: the check of its field; false when it stops there.
    bool ValidaCampo(const QString& campo);
    void SaiNumero();
    void SaiProduto();
    void AtualizaProduto();
    void Consulta();
    // The picker beside the date of manufacture, kept in step with it.
    void PickerMudou(const QDate& data);
    void EntraPicker();
    void EntraData();
    void SaiData();
    // Opens the query modally; tests put their own runner.
    std::function<void(TmanConsEquipamentos*)> ExecutaConsulta;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool Grava();
    void LembraGrupo(const QString& produto);

    struct TLiberaEquipamento {
        void operator()(TClassEquipamento* e) const;
    };
    // Created in FormCreate and bound to qManEquipamento for field and record checks.
    std::unique_ptr<TClassEquipamento, TLiberaEquipamento> m_equipamento;
    QString m_numero;
    // The product as loaded or last saved; empty for a new machine, which skips the situation
    // check in Grava.
    QString m_grupoAbertura;
    // Set on the first activation, so the search SQL is built only once.
    bool m_pesquisaCriada = false;
    // True only between a confirmed delete and its after hook.
    bool m_excluindo = false;
};
