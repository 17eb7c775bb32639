#pragma once

#include "formpadraosql.h"

#include <QString>

class QAction;
class QGroupBox;
class QTabWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// The ICMS classes ("Classificação de ICMS"): the class, its rate per
// destination state and its origin/destination exceptions. The rates and the
// exceptions are saved with the class. A class a product uses is never
// deleted. The list file is offered only where the program was started for it
// and loads only for a user who may insert here.
class TManClasseIcms : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManClasseIcms(QWidget* parent = nullptr);
    ~TManClasseIcms() override;

    // The class the search page has chosen, -1 when none.
    int ChaveEscolhida() const;

    TKxDataSet* qClasseIcms;
    TKxDataSet* qClasseIcmsAliq;
    TKxDataSet* qClasseIcmsOrigDest;

    TLookUpForm* lkfClasseIcms;
    QGroupBox* grpClasse;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDbCheckBox* ckbReducaoSaida;
    TLabelDbCheckBox* ckbReducaoEntrada;
    QTabWidget* pgcDetalhes;
    TToolNavigator* tnAliquotas;
    TKxDbGrid* grdAliquotas;
    QGroupBox* grpAliquota;
    TKxLocateCode* edtUF;
    TLabelDBEdit* edtAliqIcms;
    TLabelDBEdit* edtCst2Digito;
    TLabelDBEdit* edtAliqReducao;
    TLabelDBEdit* edtAliqDif;
    TLabelDBEdit* edtAliqInternaIcms;
    TToolNavigator* tnOrigDest;
    TKxDbGrid* grdOrigDest;
    QGroupBox* grpFiltros;
    QGroupBox* grpAplicados;
    TKxLocateCode* edtUFOrigem;
    TLabelDBEdit* edtCstPrimDig;
    TLabelDBEdit* edtAliqOrigem;
    TKxLocateCode* edtUFDestino;
    TLabelDBEdit* edtAliqDestino;
    TLabelDBEdit* edtCstSegDig;
    TLabelDBEdit* edtOrigDestReducao;
    TLabelDBEdit* edtOrigDestDif;
    QAction* btnSalvar;
    QAction* btnCarregar;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnAliquotasBeforeManagerRec(int operation, bool& trap);
    void tnAliquotasAfterManagerRec(int operation, bool erroTrans);
    void tnOrigDestBeforeManagerRec(int operation, bool& trap);
    void tnOrigDestAfterManagerRec(int operation, bool erroTrans);
    void btnSalvarClick();
    void btnCarregarClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaClasse();
    void CriaAliquotas();
    void CriaOrigDest();
    void AbreClasse();
    void AbreDetalhes(const QVariant& chave);
    void FechaClasse();
    void AtualizaBotoesLista();
    void DesabilitaPaineis();
    bool ValidaAliquota();
    bool ValidaOrigDest();
    // The field checks run on leaving a field; false after showing the failure.
    bool ChecaNaoNegativo(TLabelDBEdit* edit);
    bool ChecaPreenchido(TLabelDBEdit* edit, const QString& caption);
    bool ChecaCst(TLabelDBEdit* edit, const QString& caption);
    bool ChecaOrigemProduto();

    bool m_pesquisaFeita = false;
};
