#include "schandle.h"

#include "scitem.h"
#include "scitemcusto.h"
#include "scitemprogentrega.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxrounding.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "runtimesession.h"

void TScHandle::CentroCustoDoProduto(TScItem& item)
{
    TScItemCusto* custo = item.Custo();
    if (!custo->IsEmpty())
        return;
    TProduto* produto = item.Produto();
    if (!produto || produto->IsEmpty())
        return;
    TProdutoCentroCusto* centros = produto->GetCentroCusto(RunTimeSession()->GetERPInfo()->IdEmpresa);
    if (!centros || centros->IsEmpty())
        return;
    centros->First();
    // The row's own default takes the whole quantity.
    custo->Append();
    custo->SetFieldAsInteger(TScItemCusto::fk_CentroCusto,
                             centros->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto));
    custo->Post();
}

void TScHandle::GeraProgramacaoEntrega(TScItem& item)
{
    TScItemProgEntrega* entrega = item.Entrega();
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty()) {
        AjustaProgramacaoEntrega(item);
        return;
    }
    entrega->Append();
    entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, item.GetFieldAsDecimal(TScItem::quantSolicitada));
    entrega->SetFieldAsDateTime(TScItemProgEntrega::dataPrevEntrega,
                                QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
    entrega->Post();
}

void TScHandle::AjustaProgramacaoEntrega(TScItem& item)
{
    TScItemProgEntrega* entrega = item.Entrega();
    const TKxDecimal quantidadeItem = item.GetFieldAsDecimal(TScItem::quantSolicitada);
    const TKxDecimal total = RoundByMask(QStringLiteral(".0000"), entrega->TotalQuantidade());
    if (total == quantidadeItem || total.IsZero())
        return;
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    entrega->DisableValidation();
    entrega->PushBookmark();
    try {
        TKxDecimal outros(0, 4);
        const int linhas = entrega->RecordCount();
        int linha = 0;
        for (entrega->First(); !entrega->Eof(); entrega->Next()) {
            ++linha;
            TKxDecimal nova;
            if (linha == linhas) {
                nova = quantidadeItem - outros;
            } else {
                const TKxDecimal percentual =
                    RoundValue(entrega->GetFieldAsDecimal(TScItemProgEntrega::quantidade) / total * cem);
                nova = RoundByMask(QStringLiteral(".00"), quantidadeItem * percentual / cem);
                outros += nova;
            }
            entrega->Edit();
            entrega->SetFieldDecimal(TScItemProgEntrega::quantidade, RoundByMask(QStringLiteral(".0000"), nova));
            entrega->Post();
        }
    } catch (...) {
        entrega->PopBookmark();
        entrega->EnableValidation();
        throw;
    }
    entrega->PopBookmark();
    entrega->EnableValidation();
}
