#include "cotacaotomadaprog.h"

#include "cotacaoitemprogentlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCotacaoTomadaProg::TCotacaoTomadaProg(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCotacaoItemProgEntLink>(QStringLiteral("CotacaoItemProgEntLink"));
    SetRequired(Quantidade);
    SetRequired(DataPrevEntrega);
}

TCotacaoTomadaProg::~TCotacaoTomadaProg() = default;

TCotacaoItemProgEntLink* TCotacaoTomadaProg::CotacaoItemProgEntLink() const
{
    return FindChild<TCotacaoItemProgEntLink>(QStringLiteral("CotacaoItemProgEntLink"));
}

void TCotacaoTomadaProg::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CotacaoTomadaProg"));
    info->KeyField = QStringLiteral("pk_CotacaoTomadaProg");
    info->MasterField = QStringLiteral("fk_cotacaoTomada");
    AddFields({QStringLiteral("pk_cotacaoTomadaProg"), QStringLiteral("fk_cotacaoTomada"), QStringLiteral("Quantidade"),
               QStringLiteral("QuantidadeEntregue"), QStringLiteral("DataPrevEntrega"), QStringLiteral("DataFinalizado"),
               QStringLiteral("Finalizado"), QStringLiteral("quantidadeTramite")});
}
