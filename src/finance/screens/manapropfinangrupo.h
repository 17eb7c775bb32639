#pragma once

#include "formpadraosql.h"

#include <QVariant>

#include <functional>

class QGroupBox;
class TKxDataSet;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The appropriation groups ("Grupo de Apropriação Financeira"), shared by
// every company; a code belongs to one group only. The file buttons show
// only for a program started with -IMPORT (or -DESENV).
class TmanApropFinanGrupo : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanApropFinanGrupo(QWidget* parent = nullptr);
    ~TmanApropFinanGrupo() override;

    TKxDataSet* qSelFinApropFinanGrupo;
    TLookUpForm* lkfGrupo;
    QGroupBox* PanelEdit;
    TLabelDBEdit* Codigo;
    TLabelDBEdit* Descricao;
    TLabelDbCheckBox* Ativo;
    QAction* Salvar;
    QAction* Carregar;

    std::function<QString(bool salvar, const QString& titulo, const QString& sugerido)> EscolheArquivo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The group's checks; `campo` names the one edit left, the whole row when null.
    bool ValidaDados(QWidget* campo = nullptr);
    void FormActivate() override;
    void SalvarClick();
    void CarregarClick();

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetModoEdicao(bool ligado);

    bool m_pesquisaCriada = false;
    QVariant m_chaveLembrada;
};
