#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class TComissoesHandle;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Reajuste de Comissão": a new commission rate on the contract commissions
// of a range of salesmen in a period and, for external salesmen, on the
// contract items' salesman rows, so that the contracts' next commissions
// follow it.
class TFrmReajustaComissaoNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmReajustaComissaoNNF(QWidget* parent = nullptr);
    ~TFrmReajustaComissaoNNF() override;

    TKxClientDataSet* Parametros() const { return m_parametros.get(); }
    TKxDataSet* Comissoes() const { return m_comissoes.get(); }

    void CarregaComissoes();
    void TodosClick();
    // "Novo Perc. Comissão" as a number; refused when it is not one.
    double NovoPercentual() const;
    void ReajustaComissoes();
    void ReajustaContratos();

    QWidget* tsComissoes;
    QWidget* tsReajComissoes;
    QWidget* tsReajContratos;
    TKxLocateCode* fk_VendedorInicial;
    TKxLocateCode* fk_VendedorFinal;
    QDateEdit* edtDataIni;
    QDateEdit* edtDataFim;
    QLineEdit* edtNovoPerc;
    QRadioButton* rbInterno;
    QRadioButton* rbExterno;
    TKxDbGrid* grdComissoes;
    QCheckBox* chkTodos;
    QPlainTextEdit* memComissoes;
    QPlainTextEdit* memContratos;

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    // The keys of a column of the ticked rows, in list order.
    QVector<qint64> Marcadas(const QString& campo) const;

    std::unique_ptr<TComissoesHandle> m_comissoesHandle;
    std::unique_ptr<TKxClientDataSet> m_parametros;
    std::unique_ptr<TKxDataSet> m_comissoes;
    TKxDataSource* m_dsParametros;
    TKxDataSource* m_dsComissoes;
};
