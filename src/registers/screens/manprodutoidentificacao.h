#pragma once

#include <QVector>

class QGroupBox;
class QWidget;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TManProduto;

// The product's identification tabs: "Informações Cadastrais" (units, group,
// inventory group, active flag, barcode, measures), "&Filtros" with the ten
// numbered filters, and "Observações do Produto".
class TManProdutoIdentificacao final {
public:
    explicit TManProdutoIdentificacao(TManProduto* form);

    void Habilita(bool value);
    // Captions of the filters from the registered kinds.
    void AtualizaLegendasFiltros();
    // The service code only for services, the inventory group only for products.
    void AplicaTipo();
    void MostraObservacoes(bool value);
    // The inactivation date only while the product is not active.
    void HabilitaDataInativacao();

    QWidget* pnlInformacoes = nullptr;
    QWidget* pnlFiltros = nullptr;
    TLabelDBEdit* ldbCodigoBarra = nullptr;
    TKxLocateCode* lcUnidadeEstoque = nullptr;
    TKxLocateCode* lcUnidadeCompra = nullptr;
    TKxLocateCode* lcUnidadeVenda = nullptr;
    TKxLocateCode* lcUnidadeTrib = nullptr;
    TLabelDbCheckBox* ldbckbAtivo = nullptr;
    TLabelDBEdit* ldbDataInativado = nullptr;
    TLabelDBComboBox* ldbcbGrupoInventario = nullptr;
    TKxLocateCode* lcGrupoProd = nullptr;
    TLabelDBMemo* ldbmDescricao = nullptr;
    TLabelDBMemo* ldbmObservacoes = nullptr;
    QVector<TKxLocateCode*> lcFiltros;

private:
    TManProduto* m_form;
};
