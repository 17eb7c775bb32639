#include "dmcontrat.h"

#include "kxconnection.h"
#include "kxdataset.h"

TKxDataSet* TDMContrat::CriaFatMotivoContratoServico(QObject* owner) const
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QStringLiteral("qFatMotivoContratoServico");
    dataSet->SetConnection(TKxConnection::GetDefault());
    dataSet->SetCommandText(QStringLiteral(
        "SELECT * FROM FATMOTIVOCONTRATOSERVICO WHERE PK_MOTIVOCONTRATOSERVICO = :PK_MOTIVOCONTRATOSERVICO"));
    dataSet->SetRefreshCache(true);
    return dataSet;
}

TDMContrat* DMContrat()
{
    static TDMContrat modulo;
    return &modulo;
}
