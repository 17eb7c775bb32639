#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// "Técnicos": the people named on service orders and attendances, with the
// machines each one looks after when the company associates them.
class TmanTecnicos final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanTecnicos(QWidget* parent = nullptr);
    ~TmanTecnicos() override;

    TKxDataSet* qManTecnico;
    TKxDataSet* qManTecnicoEquipamento;
    TKxDataSource* dsManTecnico;
    TKxDataSource* DsManTecnicoEquipamento;
    TLookUpForm* lkfTecnico;
    QGroupBox* PanelEdit;
    TLabelDBEdit* PK_TECNICO;
    TLabelDBEdit* NOME;
    TLabelDBEdit* CPF;
    TLabelDBEdit* RG;
    TLabelDBEdit* FUNCAO;
    TLabelDBEdit* DEPTO;
    TLabelDBEdit* FONE;
    TLabelDBEdit* FONECEL;
    TLabelDBEdit* EMAIL;
    TLabelDbCheckBox* ATIVO;
    QGroupBox* gbEquipamentos;
    TKxToolNavigator* ToolNavigator_Equipamentos;
    TKxDbGrid* dbgEquipamentos;
    TKxLocateCode* FK_EQUIPAMENTO;

    // The technician's checks in the save's order; false stops the save. With
    // a field named, only that field's check.
    bool ValidaDados(const QString& campo = QString());
    void HabilitaEdicao(bool sim);
    QString Chave() const { return m_chave; }

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EquipamentosBeforeManagerRec(int operation, bool& trap);
    void EquipamentosAfterManagerRec(int operation, bool erroTrans);

    QString m_chave;
    bool m_pesquisaCriada = false;
    bool m_excluindoLinha = false;
};
