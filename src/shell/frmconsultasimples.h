#pragma once

#include "formpadraogeral.h"

#include <QStringList>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TfraSelEmp;
class TKxDataSource;
class TKxDbGrid;

// The base of the query screens that show one query over one or more
// companies: a parameters page with the company chooser on top (descendants
// put their fields in the group "Parâmetros"), a results page with the grid
// over dsMaster, and the execute button. A descendant runs its query in its own
// btnResClick, building its company condition with GetEmpresasSelecionadas,
// and then calls the base.
class TFrmConsultaSimples : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmConsultaSimples(QWidget* parent = nullptr);
    ~TFrmConsultaSimples() override;

    // The chosen companies as an SQL list, "(0001, 0004)"; "()" when none.
    // Every key is checked to be an integer before it is joined: any other
    // key is refused ("-...") and never reaches the query.
    QString GetEmpresasSelecionadas() const;
    bool VariasEmpresas() const { return m_variasEmpresas; }
    // False: only one company may be chosen.
    void SetVariasEmpresas(bool value);

    // The chosen company keys; shared with the chooser, which edits it.
    QStringList EmpresasSelecionadas;

    QTabWidget* page;
    QWidget* tsParams;
    QWidget* tsResult;
    TfraSelEmp* fraSelEmp1;
    QGroupBox* gbParametros;
    TKxDbGrid* MasterGrid;
    TKxDataSource* dsMaster;
    QPushButton* btnRes;

protected:
    void FormCreate() override;
    void FormShow() override;
    // The base shows the results page.
    virtual void btnResClick();

private:
    bool m_variasEmpresas = true;
};
