#include "scitem.h"

#include "rmitemlinkscitem.h"
#include "schandle.h"
#include "scitemcusto.h"
#include "scitemprogentrega.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "config.h"
#include "kxexception.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "produto.h"

TScItem::TScItem(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRmItemLinkScItem>(QStringLiteral("RmItemLinkScItem"));
    AddChild<TScItemCusto>(QStringLiteral("Custo"));
    AddChild<TScItemProgEntrega>(QStringLiteral("Entrega"));
    SetRequired(fk_produto);
    SetRequired(fk_unidadefisica);
    SetRequired(quantSolicitada);
    SetFieldValidateEvent(quantSolicitada, [this](TBusinessFieldInfo*) { return ValidaCentroCusto(); });
    SetFieldChangeEvent(fk_produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
}

TScItem::~TScItem() = default;

void TScItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("SCItem"));
    info->KeyField = QStringLiteral("pk_SCItem");
    info->MasterField = QStringLiteral("fk_SC");
    AddFields({QStringLiteral("pk_ScItem"), QStringLiteral("fk_Sc"), QStringLiteral("fk_ScItemStatus"),
               QStringLiteral("fk_produto"), QStringLiteral("fk_unidadefisica"), QStringLiteral("quantSolicitada"),
               QStringLiteral("dataLiberacao"), QStringLiteral("dataFinalizado"), QStringLiteral("finalizado"),
               QStringLiteral("descricaoRed"), QStringLiteral("descricao"), QStringLiteral("numeroItem")});
}

TScItemCusto* TScItem::Custo() const
{
    return FindChild<TScItemCusto>(QStringLiteral("Custo"));
}

TScItemProgEntrega* TScItem::Entrega() const
{
    return FindChild<TScItemProgEntrega>(QStringLiteral("Entrega"));
}

TRmItemLinkScItem* TScItem::RmItemLinkScItem() const
{
    return FindChild<TRmItemLinkScItem>(QStringLiteral("RmItemLinkScItem"));
}

TProduto* TScItem::Produto()
{
    if (!m_produto)
        m_produto = new TProduto(this);
    m_produto->AddByPk(GetFieldAsString(fk_produto).trimmed());
    return m_produto.data();
}

bool TScItem::ValidaCentroCusto()
{
    const TKxDecimal total = Custo()->TotalQuantidade();
    if (!total.IsZero() && total != GetFieldAsDecimal(quantSolicitada)) {
        AddValidationMessage(quantSolicitada,
                             QStringLiteral("Quantidade do item diferente do total do Centro de Custos!"));
        return false;
    }
    return true;
}

void TScItem::ProdutoChange()
{
    TProduto* produto = Produto();
    if (produto && !produto->IsEmpty())
        SetFieldAsString(fk_unidadefisica, produto->GetFieldAsString(TProduto::fk_unidadeCompra));
}

void TScItem::Renumera()
{
    if (!Active() || m_renumerando)
        return;
    m_renumerando = true;
    PushBookmark();
    try {
        int numero = 0;
        for (First(); !Eof(); Next()) {
            ++numero;
            if (GetFieldAsInteger(numeroItem) != numero) {
                Edit();
                SetFieldAsInteger(numeroItem, numero);
                Post();
            }
        }
    } catch (...) {
        m_renumerando = false;
        PopBookmark();
        throw;
    }
    m_renumerando = false;
    PopBookmark();
}

void TScItem::AntesGravar()
{
    TScHandle::CentroCustoDoProduto(*this);
    if (GetConfigGeral()->GetValue(QStringLiteral("CentroCustoItemPedidoCompra")).toString().trimmed()
        == QLatin1String("1")) {
        TScItemCusto* custo = Custo();
        if (custo->IsEmpty() || custo->GetFieldAsInteger(TScItemCusto::fk_CentroCusto) == 0)
            throw EKxError(QStringLiteral("-Obrigatório informar Centro de Custo!"));
    }
    // A row being inserted is counted among the rows: it takes the last number.
    if (GetInternalDataSet()->State() == dsInsert)
        SetFieldAsInteger(numeroItem, RecordCount());
    TScHandle::GeraProgramacaoEntrega(*this);
}

void TScItem::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        SetFieldAsInteger(fk_ScItemStatus, 1);
        SetFieldAsString(finalizado, QStringLiteral("0"));
        break;
    case beBeforePost:
        if (!m_renumerando)
            AntesGravar();
        break;
    case beAfterDelete:
        Renumera();
        break;
    default:
        break;
    }
}
