/*
 * Declares the interruption-reason screen, with its dataset, data source, search and two edit
 * fields public. m_chave holds the key text of the record the data page opens; when it is empty,
 * the key comes from the search row. m_pesquisaCriada is handed to TFinRegistro::AbrePesquisa.
 */
#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

// "Motivo de Interrupção no Atendimento": why an attendance of a service
// order stopped.
class TManOSAtendInterrupMot final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManOSAtendInterrupMot(QWidget* parent = nullptr);
    ~TManOSAtendInterrupMot() override;

    TKxDataSet* qManOSAtendInterrupMot;
    TKxDataSource* DsManOSAtendInterrupMot;
    TLookUpForm* LookUpForm;
    QGroupBox* PanelEdit;
    TLabelDBEdit* PK_OSATENDINTERRUPMOT;
    TLabelDBEdit* DESCRICAO;

    void HabilitaEdicao(bool sim);
    bool ValidaDados();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_chave;
    bool m_pesquisaCriada = false;
};
