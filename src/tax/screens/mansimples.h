#pragma once

#include "formpadraosql.h"

#include <QString>
#include <QVector>

class QGroupBox;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

// A Simples range table: each version has a typed code and a validity date,
// and per range the upper revenue bound and its percentage. A stored
// version's validity never changes. With `encadeia`, a range (and the
// percentage beside it) is open only while the range before it has a value:
// emptying a range closes and zeroes every range after it.
class TManSimples : public TFormPadraoSql {
    Q_OBJECT
public:
    ~TManSimples() override;

    // The version the search page has chosen, -1 when none.
    int ChaveEscolhida() const;

    TKxDataSet* qSimples;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtValidade;
    QVector<TLabelDBEdit*> edtFaixa;       // "Faixa 1" ...
    QVector<TLabelDBEdit*> edtPercentual;  // the "Percentual" beside each

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // Leaving range `indice` (0-based).
    void FaixaExit(int indice);

protected:
    TManSimples(QWidget* parent, const char* nome, const QString& caption, const QString& tabela,
                const QString& chave, int faixas, bool encadeia, TKxDataSet* dataSet, TKxDataSource* dataSource);

    void FormCreate() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ValidaVersao();
    bool ChecaValidade();
    void AplicaFaixas();

    QString m_tabela;
    QString m_chave;
    bool m_encadeia;
    bool m_pesquisaFeita = false;
};

class TManSimplesPP : public TManSimples {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManSimplesPP(QWidget* parent = nullptr);
};

class TManSimplesME : public TManSimples {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManSimplesME(QWidget* parent = nullptr);
};
