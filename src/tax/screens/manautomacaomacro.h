#pragma once

#include "formpadraosql.h"

#include <QStringList>

class QGroupBox;
class QPushButton;
class QTabWidget;
class TDescricoesGrade;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;
class TToolNavigator;

// The fiscal formula automations ("Automação de Fórmulas Fiscais"): per note
// operation, origin and destination state, the formula an item of a natural
// or a legal person gets without being asked. Products point to one
// automation; the rules and the product bindings are saved with it. An
// automation a product still uses cannot be deleted.
class TManAutomacaoMacro : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManAutomacaoMacro(QWidget* parent = nullptr);
    ~TManAutomacaoMacro() override;

    // The automation the search page has chosen, -1 when none.
    int ChaveEscolhida() const;

    // Copies the current rule to each state (as origin or as destination),
    // skipping a state whose identical rule is already there. The new rows
    // are saved with the automation.
    void ReplicaRegra(bool origens, const QStringList& estados);
    // Binds the free products to the automation and saves it.
    void AdicionaProdutos(const QStringList& produtos);
    // Unbinds the ticked products (after the user confirms) and saves.
    void ExcluiProdutos();
    void AtualizaBotoes();

    TKxDataSet* qAutomacaoMacro;
    TKxDataSet* qAutomacaoMacroAdj;
    TKxDataSet* qSelProdutoAutomacaoMacro;
    TKxDataSet* qSelProdAutomacao;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpCabecalho;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    QTabWidget* pgcAutomacao;
    QWidget* tsDefinicoes;
    QWidget* tsProdutos;
    TToolNavigator* tnAdj;
    TKxDbGrid* grdRegras;
    QGroupBox* grpRegra;
    TKxLocateCode* lcOperNota;
    TKxLocateCode* lcUf;
    TKxLocateCode* lcUfDestino;
    TKxLocateCode* lcMacroPF;
    TKxLocateCode* lcMacroPJ;
    QPushButton* btnVariasOrigens;
    QPushButton* btnVariosDestinos;
    QGroupBox* grpBotoesProdutos;
    QPushButton* btnAdicionarProdutos;
    QPushButton* btnExcluirProdutos;
    TKxDbGrid* grdProdutos;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnAdjBeforeManagerRec(int operation, bool& trap);
    void tnAdjAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaDefinicoes();
    void CriaProdutos();
    void AbreAutomacao();
    void RecarregaProdutos();
    void Fecha();
    bool EditandoAutomacao() const;
    // The operation's direction, kept when the operation is left.
    void GuardaSentido();
    void FiltraFormulas(TKxLocateCode* formula);

    TDescricoesGrade* m_descricoes;
    QString m_sentido;
    bool m_pesquisaFeita = false;
};
