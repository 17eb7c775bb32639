#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

// The kinds of financial investment ("Tipo de Aplicação").
class TmanAplicTipo final : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanAplicTipo(QWidget* parent = nullptr);
    ~TmanAplicTipo() override;

    TKxDataSet* qAplicTipo;
    TKxDataSource* dsAplicTipo;
    TLookUpForm* lkfAplicTipo;
    QGroupBox* PanelEdit;
    TLabelDBEdit* Codigo;
    TLabelDBEdit* Descricao;

    void HabilitaEdicao(bool sim);
    // The save checks, for the navigator (sender null); false stops the save.
    bool ValidaDados(QObject* sender = nullptr);

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
