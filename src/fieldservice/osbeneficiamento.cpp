/*
 * Business object for the processing service order table. DefineDataSets maps the table's fields
 * in the order of TColumn. The constructor makes Data required and adds the certificate child
 * named "Cert". DoEvent fills defaults after an insert and refuses to edit an order that is not
 * open unless validation is disabled.
 */
#include "osbeneficiamento.h"

#include "oscertificado.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxconnection.h"
#include "kxexception.h"

TOsBeneficiamento::TOsBeneficiamento(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Data);
    AddChild<TOsCertificado>(QStringLiteral("Cert"));
}

TOsBeneficiamento::~TOsBeneficiamento() = default;

void TOsBeneficiamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("OsBeneficiamento"));
    info->KeyField = QStringLiteral("pk_OsBenef");
    // The list order must match TColumn, because fields are addressed by those 1-based positions.
    // A new column has to go in the same place in both.
    AddFields({QStringLiteral("pk_OsBenef"), QStringLiteral("numero"), QStringLiteral("fk_ItemPedidoNota"),
               QStringLiteral("Fk_CliFor"), QStringLiteral("Fk_Produto"), QStringLiteral("Obs"), QStringLiteral("Data"),
               QStringLiteral("Status"), QStringLiteral("Qtde"), QStringLiteral("CamadaMed"),
               QStringLiteral("Desidrogenacao"), QStringLiteral("DtAprovacao"), QStringLiteral("Fk_Cooperador_Cq"),
               QStringLiteral("Fk_UnidadeFisica"), QStringLiteral("PesoTambor"), QStringLiteral("InspVisual"),
               QStringLiteral("SaltSpray"), QStringLiteral("Kestemich")});
}

void TOsBeneficiamento::DoEvent(quint8 code)
{
    // The base handler runs first, before these defaults and checks.
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        SetFieldAsInteger(Status, StatusAberta);
        // The date is the server's date at midnight. numero copies the key's current text,
        // trimmed.
        SetFieldAsDateTime(Data, QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
        SetFieldAsString(numero, GetFieldAsString(pk_OsBenef).trimmed());
        break;
    case beBeforeEdit:
        // With validation disabled, an order of any status may be edited.
        if (!ValidationDisabled() && GetFieldAsInteger(Status) != StatusAberta)
            throw EKxError(QStringLiteral("-Edição não permitida"));
        break;
    default:
        break;
    }
}

TOsCertificado* TOsBeneficiamento::GetCertificados() const
{
    return FindChild<TOsCertificado>(QStringLiteral("Cert"));
}
