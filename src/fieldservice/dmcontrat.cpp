/*
 * Builds the cancel-reason data set that a contract screen owns, and hands the program one shared
 * TDMContrat through DMContrat.
 */
#include "dmcontrat.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

TKxDataSet* TDMContrat::CriaFatMotivoContratoServico(QObject* owner) const
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->Name = QStringLiteral("qFatMotivoContratoServico");
    dataSet->SetConnection(TKxConnection::GetDefault());
    dataSet->SetCommandText(QStringLiteral(
        "SELECT * FROM FATMOTIVOCONTRATOSERVICO WHERE PK_MOTIVOCONTRATOSERVICO = :PK_MOTIVOCONTRATOSERVICO"));
    dataSet->SetRefreshCache(true);
    // The table's default, so that the row in hand is the row stored.
    dataSet->AfterInsert = [](TKxClientDataSet* ds) {
        // FindField is used rather than FieldByName, so a statement without an ATIVO column simply
        // gets no default.
        if (TKxField* ativo = ds->FindField(QStringLiteral("ATIVO")))
            ativo->SetAsString(QStringLiteral("1"));
    };
    return dataSet;
}

TDMContrat* DMContrat()
{
    // A function-local static: it is created on the first call and the same object is returned
    // after that.
    static TDMContrat modulo;
    return &modulo;
}
