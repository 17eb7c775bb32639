#include "cotacaotomada.h"

#include "cotacaohandle.h"
#include "cotacaotomadaprog.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

TCotacaoTomada::TCotacaoTomada(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCotacaoTomadaProg>(QStringLiteral("EntregaReal"));
    SetRequired(fk_Clifor);
    SetRequired(Quantidade);
}

TCotacaoTomada::~TCotacaoTomada() = default;

TCotacaoTomadaProg* TCotacaoTomada::EntregaReal() const
{
    return FindChild<TCotacaoTomadaProg>(QStringLiteral("EntregaReal"));
}

void TCotacaoTomada::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CotacaoTomada"));
    info->KeyField = QStringLiteral("pk_CotacaoTomada");
    info->MasterField = QStringLiteral("fk_CotacaoItem");
    AddFields({QStringLiteral("pk_cotacaoTomada"), QStringLiteral("fk_cotacaoItem"), QStringLiteral("fk_Clifor"),
               QStringLiteral("Quantidade"), QStringLiteral("EncargoFinan"), QStringLiteral("ValorUnitario"),
               QStringLiteral("Vencedor"), QStringLiteral("Desconto"), QStringLiteral("ipiIncluso"),
               QStringLiteral("FK_CONDPAGTO"), QStringLiteral("AliqIcms")});
}

void TCotacaoTomada::ValidaProgramacao()
{
    TCotacaoTomadaProg* entrega = EntregaReal();
    TKxDecimal total(0, 4);
    entrega->PushBookmark();
    try {
        for (entrega->First(); !entrega->Eof(); entrega->Next())
            total += entrega->GetFieldAsDecimal(TCotacaoTomadaProg::Quantidade);
    } catch (...) {
        entrega->PopBookmark();
        throw;
    }
    entrega->PopBookmark();
    if (total.Sign() <= 0 || total > GetFieldAsDecimal(Quantidade))
        throw EKxError(QStringLiteral("-Quantidade programada diferente da quantidade Cotada."));
}

void TCotacaoTomada::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforePost:
        TCotacaoHandle::GeraEntregaTomada(*this);
        ValidaProgramacao();
        break;
    case beAfterPost:
        TCotacaoHandle::IncluiFornecedorCotacao(*this);
        break;
    default:
        break;
    }
}
