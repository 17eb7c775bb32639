/*
 * Defines the freight contract over table ContratoFretes and its value rows over
 * ContratoFretesValores, linked to the contract by Fk_ContratoFretes and reached through the child
 * named "CTRItem". Authorisation lives in Fk_coopautorizacao: a non-zero value marks the contract
 * authorised, and the edit hook then refuses edits by any other user. Autoriza and Estorna set and
 * clear that field with its date, and leave the record in edit for the caller to post.
 */
#include "contratofretes.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

const QString TCTRFrete::MsgAlteracaoNaoPermitida = QStringLiteral("Alteração não permitida!");
const QString TCTRFrete::MsgSomenteAdministrador =
    QStringLiteral("-Somente um administrador autoriza ou estorna contratos de fretes.");

TCTRFreteItem::TCTRFreteItem(QObject* owner)
    : TBusiness(owner)
{
}

TCTRFreteItem::~TCTRFreteItem() = default;

void TCTRFreteItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoFretesValores"));
    info->KeyField = QStringLiteral("pk_ContratoFretesValores");
    info->MasterField = QStringLiteral("Fk_ContratoFretes");
    AddFields({QStringLiteral("PK_ContratoFretesValores"), QStringLiteral("Fk_contratofretes"),
               QStringLiteral("Valor"), QStringLiteral("Percadvalore"), QStringLiteral("Percgris"),
               QStringLiteral("Taxaadicional"), QStringLiteral("Fk_RegiaoOrigem"), QStringLiteral("Fk_RegiaoDestino"),
               QStringLiteral("Fk_tipoveiculo"), QStringLiteral("VlrUnitDescarga")});
}

TCTRFrete::TCTRFrete(QObject* owner)
    : TBusiness(owner)
{
    // DESCRICAO is the only column marked required here.
    SetRequired(DESCRICAO);
    AddChild<TCTRFreteItem>(QStringLiteral("CTRItem"));
}

TCTRFrete::~TCTRFrete() = default;

TCTRFreteItem* TCTRFrete::GetItens() const
{
    return FindChild<TCTRFreteItem>(QStringLiteral("CTRItem"));
}

void TCTRFrete::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoFretes"));
    info->KeyField = QStringLiteral("pk_ContratoFretes");
    AddFields({QStringLiteral("PK_ContratoFretes"), QStringLiteral("Fk_transp"), QStringLiteral("Datageracao"),
               QStringLiteral("Datavalidade"), QStringLiteral("Dataautorizacao"),
               QStringLiteral("Fk_coopautorizacao"), QStringLiteral("DESCRICAO")});
}

bool TCTRFrete::Autorizado()
{
    // Null and 0 both mean not authorised, so the 0 written by Estorna undoes an authorisation
    // just as a null would.
    return !IsFieldNull(Fk_coopautorizacao) && GetFieldAsInteger(Fk_coopautorizacao) != 0;
}

void TCTRFrete::DoEvent(quint8 code)
{
    // Once authorised, only the authorising user changes the contract.
    if (code == beBeforeEdit && Autorizado() &&
        GetFieldAsInteger(Fk_coopautorizacao) != RunTimeSession()->GetERPInfo()->IdCooperador)
        throw EKxError(MsgAlteracaoNaoPermitida);
    // The check above runs before the base event, so a refused edit raises before the base class
    // handles it.
    TBusiness::DoEvent(code);
    // Runs after the base insert handling, so the generation date of a new contract is always
    // taken from the default connection's DATETIME.
    if (code == beAfterInsert)
        SetFieldAsDateTime(Datageracao, GetDefaultConnection()->DATETIME());
}

void TCTRFrete::Autoriza(int usuario, bool administrador)
{
    if (!administrador)
        throw EKxError(MsgSomenteAdministrador);
    // Edit is called only when not already editing, so a call inside an open edit keeps its
    // pending changes.
    if (!IsEditing())
        Edit();
    SetFieldAsInteger(Fk_coopautorizacao, usuario);
    SetFieldAsDateTime(Dataautorizacao, GetDefaultConnection()->DATETIME());
}

void TCTRFrete::Estorna(bool administrador)
{
    if (!administrador)
        throw EKxError(MsgSomenteAdministrador);
    // Estorna writes 0 rather than null into Fk_coopautorizacao. Autorizado reads either one as
    // not authorised.
    if (!IsEditing())
        Edit();
    SetFieldAsInteger(Fk_coopautorizacao, 0);
    SetFieldNull(Dataautorizacao);
}
