#pragma once

#include "formpadraosql.h"

#include "kxvalues.h"

#include <QSet>
#include <QString>

class QGroupBox;
class QPushButton;
class TKxDataSet;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The price tables ("Listas de preço") and their product prices, with the
// adjustment of every price by a percentage, by product group, and the copy
// of a table into a new one with a factor. A price changed or deleted on a
// saved table asks why and keeps the former value in the price history, in
// the same transaction as the price and the product's change date.
class TManListaPreco : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManListaPreco(QWidget* parent = nullptr);
    ~TManListaPreco() override;

    TKxDataSet* qTabPreco;
    TKxDataSet* qFatPrecoVenda;
    TLookUpForm* LookUpForm1;
    QWidget* pnlTabela;
    TLabelDBEdit* ldbCodigo;
    TLabelDBEdit* ldbDescricao;
    TKxLocateCode* ldbIndice;
    TLabelDBEdit* ldbVlrFixoMoeda;
    TLabelDbCheckBox* ckIcmsIncluso;
    TLabelDbCheckBox* ckCustoInstalacao;
    TLabelDbCheckBox* ckAtivo;
    TLabelDbCheckBox* ckJurosCondPagto;
    QGroupBox* grpCalculada;
    TLabelDBEdit* ldbMargemTabela;
    TLabelDbCheckBox* ckCalculado;
    TLabelDbCheckBox* ckCalcPrecoCompra;
    QPushButton* btnReajuste;
    QPushButton* btnAjusteGrupo;
    QPushButton* btnCopiar;
    QPushButton* btnComissoes;
    TKxEdit* edtLocalizar;
    QPushButton* btnLocalizar;
    TKxToolNavigator* tnPrecos;
    TKxDbGrid* grdPrecos;
    QGroupBox* grpPreco;
    TKxLocateCode* ldbProduto;
    TLabelDBEdit* ldbPreco;
    TLabelDBEdit* ldbToleranciaMin;
    TLabelDBEdit* ldbToleranciaMax;
    TLabelDBEdit* ldbDescontoMaximo;
    TLabelDBEdit* ldbPrecoComImpostos;
    TLabelDBEdit* ldbMargemItem;

    // Asks a percentage and applies it to every price of the table being edited.
    void AplicaReajuste();
    // First press remembers the open table; the second makes the copy.
    void CopiarColar();
    // Finds a price by product code, else by part of a product's description.
    void LocalizaProduto();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnPrecosBeforeManagerRec(int operation, bool& trap);
    void tnPrecosAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaTabela();
    void CriaPrecos();
    void AbreTabela(int chave);
    void ListaProdutos();
    void AjustaBotoes();
    int ChaveEscolhida() const;
    int ChaveAberta() const;

    QSet<QString> m_produtos;
    TKxDecimal m_precoAnterior{0, 4};
    QString m_produtoAnterior;
    int m_tabelaCopiada = 0;
    bool m_pesquisaFeita = false;
};
