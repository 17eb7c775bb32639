#include "nfe.h"

#include "notanfe.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TNfe::TNfe(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Pk_pedidonota);
}

TNfe::~TNfe() = default;

void TNfe::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NFE"));
    info->KeyField = QStringLiteral("Pk_pedidonota");
    // The key is the note's: callers set it, nothing is drawn from a generator.
    info->GenerateKey = false;
    AddFields({QStringLiteral("Pk_pedidonota"), QStringLiteral("Id_nfe"), QStringLiteral("Numerorecibo"),
               QStringLiteral("Numprotocolorec"), QStringLiteral("Protocolocancelamento"),
               QStringLiteral("Textoretorno"), QStringLiteral("Xmlnfe"), QStringLiteral("Contingencia"),
               QStringLiteral("Xml_Cancelamento"), QStringLiteral("DataHrCancel")});
}

void TNfe::InstalaConsultaNota()
{
    TNotaNfe::InstalaConsulta([](const QVariant& pkPedidoNota) -> std::optional<TNotaNfe> {
        TNfe nfe;
        if (pkPedidoNota.isNull() || !nfe.LoadByPk(pkPedidoNota) || nfe.IsEmpty())
            return std::nullopt;
        TNotaNfe resultado;
        resultado.NumeroRecibo = nfe.GetFieldAsString(Numerorecibo);
        resultado.TextoRetorno = nfe.GetFieldAsString(Textoretorno);
        return resultado;
    });
}
