/*
 * Builds the product register's data sets and their data sources and hands out one program-wide
 * instance. Cria makes each query. Product detail queries name qFatProduto as master and filter on
 * :PK_PRODUTO, the master's key name. Fonte then wraps every set in a source whose AutoEdit flag
 * decides whether typing starts an edit. qClassProduto has no master, so a BeforePost hook stamps
 * the current product's key on each row it saves. DmProd creates the instance lazily under the
 * application object.
 */
#include "dmprod.h"

#include "kxdataset.h"
#include "kxdatasource.h"

#include <QCoreApplication>
#include <QPointer>

TDmProd::TDmProd(QObject* owner)
    : QObject(owner)
{
    // The module's own object name is "DmProd", so it can be found by name among the application's
    // children.
    setObjectName(QStringLiteral("DmProd"));
    // The third argument of each Cria call marks the sets whose new rows take the next key of
    // their table. Groups and product details pass true. Units, packagings and products pass false
    // and keep the typed code.
    qFatUnidadeFisica = Cria("qFatUnidadeFisica",
                             QStringLiteral("SELECT * FROM FATUNIDADEFISICA \r\n  WHERE PK_UNIDADEFISICA = :PK_UNIDADEFISICA"),
                             false);
    qFatGrupoProd = Cria("qFatGrupoProd", QStringLiteral("SELECT * FROM FATGRUPOPROD WHERE PK_GRUPOPROD = :PK_GRUPOPROD"),
                         true);
    qFatEmbalagens = Cria("qFatEmbalagens",
                          QStringLiteral("SELECT * FROM FATEMBALAGEM WHERE PK_EMBALAGEM = :PK_EMBALAGEM"), false);
    qSelUnidadeFisica = Cria("qSelUnidadeFisica",
                             QStringLiteral("SELECT PK_UNIDADEFISICA, NOME FROM VIEWFATUNIDADEFISICA"), false);
    qSelProduto = Cria("qSelProduto", QStringLiteral("SELECT * FROM VIEWFATPRODUTO"), false);
    qFatProduto = Cria("qFatProduto", QStringLiteral("SELECT * FROM FATPRODUTO WHERE PK_PRODUTO = :PK_PRODUTO"), false);
    qSelFatGrupoProd = Cria("qSelFatGrupoProd", QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD"),
                            false);
    // The tree rows come ordered by ORDEM, so a screen showing them sees that order without
    // sorting.
    qFatArvoreProd = Cria("qFatArvoreProd",
                          QStringLiteral("SELECT * FROM FATARVOREPROD WHERE FK_PRODUTO = :PK_PRODUTO ORDER BY ORDEM"),
                          true, qFatProduto);
    qFatOperNotaProd = Cria("qFatOperNotaProd",
                            QStringLiteral("SELECT * FROM FATOPERNOTAPROD WHERE FK_PRODUTO = :PK_PRODUTO"), true,
                            qFatProduto);
    // No master is given here; the FK_MACRO parameter is filled from whatever master is set on it
    // later.
    qClassifGrupoProd = Cria("qClassifGrupoProd",
                             QStringLiteral("SELECT PK_CLASSIFGRUPOPROD, FK_MACRO, FK_GRUPOPROD, FK_CENTROCUSTO\r\n"
                                            "FROM FATCLASSIFGRUPOPROD\r\nWHERE FK_MACRO=:FK_MACRO"),
                             true);
    qFatProdLocalEst = Cria("qFatProdLocalEst",
                            QStringLiteral("SELECT PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
                                           "ENDERECOFISICO, \r\nESTOQUEDEFAULT, ATIVO, ESTOQUEMIN, ESTOQUEMAX\r\n"
                                           "FROM FATPRODLOCALEST \r\nWHERE FK_PRODUTO = :PK_PRODUTO"),
                            true, qFatProduto);
    qFatFornecedorProduto = Cria("qFatFornecedorProduto",
                                 QStringLiteral("SELECT PK_FORNECEDORPRODUTO, FK_PRODUTO, FK_CLIFOR, CODPRODFORNECEDOR, "
                                                "FK_UNIDMED, MASCNUMSERIE\r\nFROM FATFORNECEDORPRODUTO \r\n"
                                                "WHERE FK_PRODUTO = :PK_PRODUTO"),
                                 true, qFatProduto);
    qSelProdutoAutomacaoMacro = Cria("qSelProdutoAutomacaoMacro",
                                     QStringLiteral("SELECT PK_PRODUTO, DESCRICAORED, FK_AUTOMACAOMACRO \r\n"
                                                    "FROM FATPRODUTO \r\nWHERE FK_AUTOMACAOMACRO = :PK_AUTOMACAOMACRO"),
                                     false);
    qSelProdAutomacao = Cria("qSelProdAutomacao",
                             QStringLiteral("SELECT PK_PRODUTO, DESCRICAORED, FK_AUTOMACAOMACRO\r\n  FROM FATPRODUTO\r\n"
                                            " WHERE FK_AUTOMACAOMACRO IS NULL"),
                             false);
    qFatComissaoVendedorProduto = Cria("qFatComissaoVendedorProduto",
                                       QStringLiteral("SELECT * FROM FATCOMISSAOVENDEDORPRODUTO "
                                                      "WHERE FK_PRODUTO = :PK_PRODUTO"),
                                       true, qFatProduto);
    qFatComissaoUFProduto = Cria("qFatComissaoUFProduto",
                                 QStringLiteral("SELECT * FROM FATCOMISSAOUFPRODUTO WHERE FK_PRODUTO = :PK_PRODUTO"), true,
                                 qFatProduto);
    qCentroCustoProduto = Cria("qCentroCustoProduto",
                               QStringLiteral("SELECT * FROM FATCCPRODUTO WHERE FK_PRODUTO = :PK_PRODUTO"), true,
                               qFatProduto);
    // It filters on :PK_PRODUTO like the details but follows no master. The BeforePost hook below
    // supplies the product key instead.
    qClassProduto = Cria("qClassProduto",
                         QStringLiteral("SELECT * \r\n  FROM FATPRODUTOCLASSFISCAL\r\n WHERE FK_PRODUTO = :PK_PRODUTO"),
                         true);
    qProdEquivalente = Cria("qProdEquivalente",
                            QStringLiteral("SELECT * FROM PRODUTOLINKEQUIVALENTE WHERE FK_PRODUTO = :PK_PRODUTO"), true,
                            qFatProduto);
    qModelos = Cria("qModelos", QStringLiteral("SELECT * FROM FATPRODMODELOS WHERE FK_PRODUTO = :PK_PRODUTO"), true,
                    qFatProduto);

    // The further classifications always belong to the product on the screen,
    // whatever the row held.
    qClassProduto->BeforePost = [this](TKxClientDataSet* dataSet) {
        // With the product set closed there is no current key, so the row is posted with whatever
        // FK_PRODUTO it already has.
        if (!qFatProduto->Active())
            return;
        TKxField* produto = dataSet->FindField(QStringLiteral("FK_PRODUTO"));
        TKxField* chave = qFatProduto->FindField(QStringLiteral("PK_PRODUTO"));
        // If either field is missing, the row is left unchanged rather than failing the post.
        if (produto && chave)
            produto->SetValue(chave->Value());
    };

    // Sources must come after every data set exists, since each one binds its set at creation.
    dsFatUnidadeFisica = Fonte("dsFatUnidadeFisica", qFatUnidadeFisica, false);
    dsFatGrupoProd = Fonte("dsFatGrupoProd", qFatGrupoProd, false);
    dsFatEmbalagens = Fonte("dsFatEmbalagens", qFatEmbalagens, false);
    dsSelUnidadeFisica = Fonte("dsSelUnidadeFisica", qSelUnidadeFisica, false);
    dsSelProduto = Fonte("dsSelProduto", qSelProduto, false);
    dsFatProduto = Fonte("dsFatProduto", qFatProduto, false);
    dsSelFatGrupoProd = Fonte("dsSelFatGrupoProd", qSelFatGrupoProd, false);
    dsFatArvoreProd = Fonte("dsFatArvoreProd", qFatArvoreProd, false);
    dsFatOperNotaProd = Fonte("dsFatOperNotaProd", qFatOperNotaProd, false);
    dsClassifGrupoProd = Fonte("dsClassifGrupoProd", qClassifGrupoProd, false);
    dsFatProdLocalEst = Fonte("dsFatProdLocalEst", qFatProdLocalEst, false);
    dsFatFornecedorProduto = Fonte("dsFatFornecedorProduto", qFatFornecedorProduto, false);
    // Only this source and those of qSelProdAutomacao, qClassProduto and qModelos start editing on
    // typing. The rest wait for an explicit edit.
    dsSelProdutoAutomacaoMacro = Fonte("dsSelProdutoAutomacaoMacro", qSelProdutoAutomacaoMacro, true);
    dsSelProdAutomacao = Fonte("dsSelProdAutomacao", qSelProdAutomacao, true);
    dsFatComissaoVendedorProduto = Fonte("dsFatComissaoVendedorProduto", qFatComissaoVendedorProduto, false);
    dsFatComissaoUFProduto = Fonte("dsFatComissaoUFProduto", qFatComissaoUFProduto, false);
    dsCentroCustoProduto = Fonte("dsCentroCustoProduto", qCentroCustoProduto, false);
    dsClassProduto = Fonte("dsClassProduto", qClassProduto, true);
    DsProdEquivalente = Fonte("DsProdEquivalente", qProdEquivalente, false);
    DsModelos = Fonte("DsModelos", qModelos, true);
}

TDmProd::~TDmProd() = default;

// Name and objectName are both set to the same text, so code looking up either one finds the set.
// A null master leaves the set standalone.
TKxDataSet* TDmProd::Cria(const char* nome, const QString& sql, bool chaveGerada, TKxDataSet* master)
{
    auto* dataSet = new TKxDataSet(this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    dataSet->SetCommandText(sql);
    dataSet->SetRefreshCache(chaveGerada);
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

// The source is owned by the module and freed with it. Its data set is shared, not taken over.
TKxDataSource* TDmProd::Fonte(const char* nome, TKxDataSet* dataSet, bool autoEdit)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = autoEdit;
    return source;
}

// QPointer clears itself when the instance is destroyed, so the next call builds a fresh one
// instead of answering a dangling pointer. If no application object exists yet, the instance is
// made without an owner.
TDmProd* DmProd()
{
    static QPointer<TDmProd> instance;
    if (!instance)
        instance = new TDmProd(QCoreApplication::instance());
    return instance;
}
