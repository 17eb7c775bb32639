#pragma once

#include "formpadraosql.h"

#include <QHash>
#include <QString>

class QGroupBox;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// The physical operations ("Operação Física de Estoque"): where and how a
// document line moves stock. Each place line says whether the quantity enters
// or leaves that place and whether the product itself, its components or the
// product at its default place moves. The code is typed once and never
// changed, nor is the company; the lines are saved with their operation.
class TManOperacaoFisica : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManOperacaoFisica(QWidget* parent = nullptr);
    ~TManOperacaoFisica() override;

    // The operation the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    // The operation and its place lines, from the stock data module.
    TKxDataSet* qFatOperFisica;
    TKxDataSet* qFatOperFisicaAdj;

    TLookUpForm* lkfOperFisica;
    QWidget* pnlCabecalho;
    TLabelDBEdit* ldbPK_OperFisica;
    TLabelDBEdit* ldbDescricao;
    TLabelDBLookupCmb* ldbFK_Empresas;
    TLabelDbCheckBox* ldbAtivo;
    QTabWidget* pgcOperacoes;
    TToolNavigator* tnOperacao;
    TKxDbGrid* KxDbGrid1;
    QGroupBox* grpDados;
    TLabelDBComboBox* cbTipoLancamento;
    TLabelDBComboBox* cbTipoBaixa;
    TKxLocateCode* lcFk_LocalEstoque;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnOperacaoBeforeManagerRec(int operation, bool& trap);
    void tnOperacaoAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaOperacoes();
    // Opens the chosen operation with its lines and the company lists, or
    // closes them all (details first).
    void AbreOperacao(bool abrir);
    // The checks of Gravar: false after showing the first failure.
    bool ValidaOperacao();
    bool ValidaLinha();
    // Whether the typed code of a new operation names another one (after saying so).
    bool CodigoRepetido();
    // The place look-up offers the chosen company's places, or every
    // company's where the installation moves stock between companies.
    void lcFk_LocalEstoqueEnter();
    QString DescricaoLocal(const QString& chave);

    QHash<QString, QString> m_locais;
    bool m_pesquisaFeita = false;
};
