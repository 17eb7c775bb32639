/*
 * Maps products onto FatProduto and serves the objects its keys point to. Each getter builds a key
 * from the current row, with a null column giving an empty key, and keeps the returned object in a
 * QPointer, so a deleted one reads back as null. The cost centres and the goods origin are read on
 * demand and cached for the product code.
 */
#include "produto.h"

#include "classeicms.h"
#include "classiffiscal.h"
#include "grproduto.h"
#include "produtocentrocusto.h"
#include "produtoclassfiscal.h"
#include "unidadefisica.h"

#include "runtimesession.h"
#include "session.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "kxdataset.h"

#include <memory>

TProduto::TProduto(QObject* owner)
    : TBusiness(owner)
{
    // This name must match the lookup in GetClasFiscalItem.
    AddChild<TProdutoClassFiscal>(QStringLiteral("ClasFiscalItem"));
}

TProduto::~TProduto() = default;

void TProduto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProduto"));
    info->KeyField = QStringLiteral("PK_Produto");
    info->GenerateKey = false;  // the product code is typed by the user
// The column names come from the same list as the header's positions.
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_PRODUTO_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

TProdutoClassFiscal* TProduto::GetClasFiscalItem() const
{
    return qobject_cast<TProdutoClassFiscal*>(FindChild(QStringLiteral("ClasFiscalItem")));
}

TClasseIcms* TProduto::GetClasseIcms()
{
    // A null column gives an invalid QVariant rather than 0, so a missing class is told apart from
    // key 0.
    const QVariant key = IsFieldNull(fk_classeicms) ? QVariant() : QVariant(GetFieldAsInteger(fk_classeicms));
    m_classeIcms = GetRelatedObject<TClasseIcms>(this, m_classeIcms.data(), key);
    return m_classeIcms;
}

TClassifFiscal* TProduto::GetClassifFiscal()
{
    const QVariant key = IsFieldNull(fk_clasfiscal) ? QVariant() : QVariant(GetFieldAsInteger(fk_clasfiscal));
    m_classifFiscal = GetRelatedObject<TClassifFiscal>(this, m_classifFiscal.data(), key);
    return m_classifFiscal;
}

TGrProduto* TProduto::GetGrProduto()
{
    const QVariant key = IsFieldNull(fk_grupoProd) ? QVariant() : QVariant(GetFieldAsInteger(fk_grupoProd));
    m_grProduto = GetRelatedObject<TGrProduto>(this, m_grProduto.data(), key);
    return m_grProduto;
}

TUnidadeFisica* TProduto::GetUnidadeCompra()
{
    // Units are keyed by text, so this key is read as a string.
    const QVariant key = IsFieldNull(fk_unidadeCompra) ? QVariant() : QVariant(GetFieldAsString(fk_unidadeCompra));
    m_unidadeCompra = GetRelatedObject<TUnidadeFisica>(this, m_unidadeCompra.data(), key);
    return m_unidadeCompra;
}

TProdutoCentroCusto* TProduto::GetCentroCusto(int empresa)
{
    // The cost-centre object is made and opened on the first call only; later calls reuse it.
    if (!m_centroCusto) {
        m_centroCusto = std::make_unique<TProdutoCentroCusto>();
        m_centroCusto->Open();
    }
    // It is repositioned on every call, since the company and the product code can change between
    // calls.
    m_centroCusto->LocalizaPadrao(empresa, GetFieldAsString(pk_produto));
    return m_centroCusto.get();
}

QString TProduto::GetOrigemMercadoria()
{
    const QString codigo = GetFieldAsString(pk_produto);
    // A repeat call for the same code returns the cached digit without a query.
    if (m_origemProduto && *m_origemProduto == codigo)
        return m_origem;
    // The company is the session's, not one passed in.
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT ORIGMERC FROM ORIGMERCEMPRESA WHERE FK_PRODUTO = :FK_PRODUTO AND FK_EMPRESA = :FK_EMPRESA")));
    query->SetParamByName(QStringLiteral("FK_PRODUTO"), codigo);
    query->SetParamByName(QStringLiteral("FK_EMPRESA"), empresa);
    query->Open();
    QString origem = query->IsEmpty() ? QString() : query->Fields(0)->AsString().trimmed();
    // A missing or blank per-company row falls back to the product's own cst1digito.
    if (origem.isEmpty())
        origem = GetFieldAsString(cst1digito);
    // Kept only once read: a failed query must not leave the code cached with
    // the origin of the product read before it.
    m_origemProduto = codigo;
    m_origem = origem;
    return m_origem;
}
