#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"
#include "frmpadraobusiness.h"

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TFinApropPlano;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxLocateCode;

// "Adicionar Faixas": two appropriations bounding a range of codes.
class TFrmFinApropPlanoApropAdicionarFaixas final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFinApropPlanoApropAdicionarFaixas(QWidget* parent = nullptr);
    ~TFrmFinApropPlanoApropAdicionarFaixas() override;

    TKxLocateCode* Fk_ApropFinanIni;
    TKxLocateCode* Fk_ApropFinanFin;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    TKxDataSet* Faixa() const { return m_faixa.get(); }

    // The codes of the two appropriations, once "&Ok" was confirmed.
    QString Inicial;
    QString Final;

    void btnOkClick();

private:
    std::unique_ptr<TKxDataSet> m_faixa;
    TKxDataSource* m_ds = nullptr;
};

// The appropriations a plan group places one by one.
class TfraFinApropPlanoAprop final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraFinApropPlanoAprop(QWidget* owner = nullptr);
    ~TfraFinApropPlanoAprop() override;

    TKxLocateCode* Fk_ApropFinan;
    QPushButton* btnAdicionarFaixas;
    // The range bounds the dialog gave (codes).
    QString FaixaInicial;
    QString FaixaFinal;

    // Shows the dialog and leaves the bounds in FaixaInicial/FaixaFinal; tests put their own.
    static std::function<void(TfraFinApropPlanoAprop* frame)> PedeFaixa;

    void btnAdicionarFaixasClick();
    // Adds, in code order, the appropriations whose code lies between the bounds.
    void AdicionaFaixa(const QString& inicial, const QString& final);

private:
    void dsStateChange();
};

// The appropriation groups a plan group places whole.
class TfraFinApropPlanoApropGrupo final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraFinApropPlanoApropGrupo(QWidget* owner = nullptr);
    ~TfraFinApropPlanoApropGrupo() override;

    TKxLocateCode* Fk_ApropFinanGrupo;

private:
    void dsStateChange();
};

// The groups of a plan, each with its appropriations and appropriation groups.
class TfraFinApropPlanoGrupo final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraFinApropPlanoGrupo(QWidget* owner = nullptr);
    ~TfraFinApropPlanoGrupo() override;

    TKxDBEdit* Codigo;
    TKxDBEdit* Descricao;
    QTabWidget* pcItens;
    QWidget* tsGrupos;
    QWidget* tsAprops;
    TfraFinApropPlanoAprop* fraAprop = nullptr;
    TfraFinApropPlanoApropGrupo* fraApropGrupo = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    void dsStateChange();
};

// "Plano": the alternative appropriation plans.
class TFrmFinPlano final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmFinPlano(QWidget* parent = nullptr);
    ~TFrmFinPlano() override;

    TFinApropPlano* Plano() const { return m_plano; }

    QGroupBox* gbPlano;
    TKxDBEdit* Pk_ApropPlano;
    TKxDBEdit* Descricao;
    QTabWidget* PCDadosPlano;
    QWidget* pnGrupo;
    TfraFinApropPlanoGrupo* fraGrupo = nullptr;

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    void DSStateChange();

    TFinApropPlano* m_plano = nullptr;
};
