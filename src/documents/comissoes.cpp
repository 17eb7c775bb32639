#include "comissoes.h"

#include "comissoesitemnotalink.h"
#include "comissoeslinkcpag.h"
#include "comissoeslinkcrec.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxconnection.h"

TComissoes::TComissoes(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {referencia, dataCobranca, valorCobranca, valorBaseComissao, valorComissao, fk_vendedor,
                       dataGeracao, horaGeracao, parcela})
        SetRequired(coluna);
    AddChild<TComissoesLinkCPag>(QStringLiteral("ComissoesLinkCPag"));
    AddChild<TComissoesLinkCRec>(QStringLiteral("ComissoesLinkCRec"));
    AddChild<TComissoesItemNotaLink>(QStringLiteral("ComissoesItemNotaLink"));
}

TComissoes::~TComissoes() = default;

void TComissoes::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Comissao"));
    info->KeyField = QStringLiteral("pk_comissao");
    AddFields({QStringLiteral("pk_comissao"), QStringLiteral("fk_produto"), QStringLiteral("referencia"),
               QStringLiteral("dataCobranca"), QStringLiteral("valorCobranca"), QStringLiteral("valorBaseComissao"),
               QStringLiteral("percComissao"), QStringLiteral("valorComissao"), QStringLiteral("fk_vendedor"),
               QStringLiteral("dataGeracao"), QStringLiteral("horaGeracao"), QStringLiteral("dataVencimento"),
               QStringLiteral("parcela"), QStringLiteral("Meta"), QStringLiteral("ValorFixo"),
               QStringLiteral("Fk_GrupoProd"), QStringLiteral("fk_itemPedidoNota"), QStringLiteral("fk_empresa")});
}

TComissoesLinkCPag* TComissoes::GetLinkCPag() const
{
    return FindChild<TComissoesLinkCPag>(QStringLiteral("ComissoesLinkCPag"));
}

TComissoesLinkCRec* TComissoes::GetLinkCRec() const
{
    return FindChild<TComissoesLinkCRec>(QStringLiteral("ComissoesLinkCRec"));
}

TComissoesItemNotaLink* TComissoes::GetItemNotaLink() const
{
    return FindChild<TComissoesItemNotaLink>(QStringLiteral("ComissoesItemNotaLink"));
}

void TComissoes::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        // One reading of the server clock, so the date and the time agree.
        const QDateTime agora = GetDefaultConnection()->DATETIME();
        SetFieldAsString(horaGeracao, agora.time().toString(QStringLiteral("hh:mm")));
        SetFieldAsDateTime(dataGeracao, QDateTime(agora.date(), QTime(0, 0)));
        SetFieldAsInteger(parcela, 1);
    }
}
