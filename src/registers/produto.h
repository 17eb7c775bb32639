#pragma once

#include "business.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TClasseIcms;
class TClassifFiscal;
class TGrProduto;
class TProdutoCentroCusto;
class TProdutoClassFiscal;
class TUnidadeFisica;

// The columns of TProduto in their order; one list yields both the position
// constants and the names. Every area reads them by position.
#define KOVA_PRODUTO_COLUMNS(FIRST, NEXT)                                                                     \
    FIRST(pk_produto) NEXT(descricao) NEXT(descricaoRed) NEXT(produtoservico) NEXT(fk_classeicms)            \
    NEXT(fk_clasfiscal) NEXT(fk_unidadeVenda) NEXT(fk_unidadeCompra) NEXT(prodAtivo) NEXT(fk_grupoProd)      \
    NEXT(cst1digito) NEXT(pesoLiquido) NEXT(pesoBruto) NEXT(precocusto) NEXT(precoinstalacao)                \
    NEXT(precocustorevenda) NEXT(margemlucro) NEXT(precoCompra) NEXT(percBaseComissao) NEXT(fk_unidadeEstoque) \
    NEXT(quantidadeNegat) NEXT(datacadastro) NEXT(formabaixa) NEXT(constalistaprecos) NEXT(Fk_RoteiroPadrao)   \
    NEXT(codigoalternativo) NEXT(PermiteValorZero) NEXT(Fk_ANP) NEXT(DataSinc) NEXT(Sinc) NEXT(Familia)        \
    NEXT(AltMax) NEXT(AltMin) NEXT(LargMax) NEXT(LargMin) NEXT(FornEntradas) NEXT(FornPortaSeg)              \
    NEXT(FornSaidas) NEXT(UsaEntradas) NEXT(UsaPortaSeg) NEXT(UsaSaidas) NEXT(Fk_UnidadeTrib)                 \
    NEXT(FatorConvUnidTrib)

// A product or service, loaded by its text code. Sales, purchases, stock,
// production and the tax engine read its columns by position; its further
// fiscal classifications are the child "ClasFiscalItem". The objects its keys
// point to are made on demand and kept while the key stays the same.
class TProduto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_PRODUTO_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TProduto(QObject* owner = nullptr);
    ~TProduto() override;

    // The further fiscal classifications (child "ClasFiscalItem").
    TProdutoClassFiscal* GetClasFiscalItem() const;
    TClasseIcms* GetClasseIcms();
    TClassifFiscal* GetClassifFiscal();
    TGrProduto* GetGrProduto();
    TUnidadeFisica* GetUnidadeCompra();
    // The product's cost centres, positioned on its default one for the company
    // (or its head office's). The same object on every call.
    TProdutoCentroCusto* GetCentroCusto(int empresa);
    // The goods-origin digit for the session company: its row of
    // ORIGMERCEMPRESA, else the product's own cst1digito. Kept for the code it
    // was read for; a change of session company meanwhile is not seen.
    QString GetOrigemMercadoria();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    QPointer<TClasseIcms> m_classeIcms;
    QPointer<TClassifFiscal> m_classifFiscal;
    QPointer<TGrProduto> m_grProduto;
    QPointer<TUnidadeFisica> m_unidadeCompra;
    std::unique_ptr<TProdutoCentroCusto> m_centroCusto;
    std::optional<QString> m_origemProduto;  // the code the cached origin belongs to
    QString m_origem;
};
