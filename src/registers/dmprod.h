#pragma once

#include <QObject>

class TKxDataSet;
class TKxDataSource;

// The data sets of the product register and of the screens around it (units,
// packagings, groups, fiscal-formula automation, stock places), each with its
// data source, on the default connection. The product's detail sets follow
// qFatProduto and are saved with it. Rows of groups and of the product's
// details take the next key of their table; products, units and packagings
// keep the code typed. Only the lists edited freely start edits on typing; the
// others wait for a record navigator.
class TDmProd final : public QObject {
    Q_OBJECT
public:
    explicit TDmProd(QObject* owner = nullptr);
    ~TDmProd() override;

    TKxDataSet* qFatUnidadeFisica;
    TKxDataSet* qFatGrupoProd;
    TKxDataSet* qFatEmbalagens;
    TKxDataSet* qSelUnidadeFisica;
    TKxDataSet* qSelProduto;
    TKxDataSet* qFatProduto;
    TKxDataSet* qSelFatGrupoProd;
    TKxDataSet* qFatArvoreProd;
    TKxDataSet* qFatOperNotaProd;
    // Its master is the fiscal-formula set of the fiscal data module, which sets it.
    TKxDataSet* qClassifGrupoProd;
    TKxDataSet* qFatProdLocalEst;
    TKxDataSet* qFatFornecedorProduto;
    TKxDataSet* qSelProdutoAutomacaoMacro;
    TKxDataSet* qSelProdAutomacao;
    TKxDataSet* qFatComissaoVendedorProduto;
    TKxDataSet* qFatComissaoUFProduto;
    TKxDataSet* qCentroCustoProduto;
    TKxDataSet* qClassProduto;
    TKxDataSet* qProdEquivalente;
    TKxDataSet* qModelos;

    TKxDataSource* dsFatUnidadeFisica;
    TKxDataSource* dsFatGrupoProd;
    TKxDataSource* dsFatEmbalagens;
    TKxDataSource* dsSelUnidadeFisica;
    TKxDataSource* dsSelProduto;
    TKxDataSource* dsFatProduto;
    TKxDataSource* dsSelFatGrupoProd;
    TKxDataSource* dsFatArvoreProd;
    TKxDataSource* dsFatOperNotaProd;
    TKxDataSource* dsClassifGrupoProd;
    TKxDataSource* dsFatProdLocalEst;
    TKxDataSource* dsFatFornecedorProduto;
    TKxDataSource* dsSelProdutoAutomacaoMacro;
    TKxDataSource* dsSelProdAutomacao;
    TKxDataSource* dsFatComissaoVendedorProduto;
    TKxDataSource* dsFatComissaoUFProduto;
    TKxDataSource* dsCentroCustoProduto;
    TKxDataSource* dsClassProduto;
    TKxDataSource* DsProdEquivalente;
    TKxDataSource* DsModelos;

private:
    TKxDataSet* Cria(const char* nome, const QString& sql, bool chaveGerada, TKxDataSet* master = nullptr);
    TKxDataSource* Fonte(const char* nome, TKxDataSet* dataSet, bool autoEdit);
};

// The program-wide instance, made on first use.
TDmProd* DmProd();
