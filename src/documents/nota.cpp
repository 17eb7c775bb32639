/*
 * Extends the order/note header with the note table, a required series and the "NotaLink" child.
 * DefineDataSets adds the note table after the header's datasets on the same key, so the column
 * positions continue from pedidoNotaUltimaColuna. DoEvent fills the series from the company
 * preferences after an insert, refuses return links on items of an operation that is not a return,
 * processing or transfer, and then always hands the event to TPedidoNota.
 */
#include "nota.h"

#include "itemnota.h"
#include "itemnotalink.h"
#include "notadao.h"
#include "notalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "kxexception.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "runtimesession.h"

const QString TNota::MsgStatusNaoPermite = QStringLiteral("-Não é permitido alterar nota com o status atual!");

TNota::TNota(QObject* owner, const TClasseItem& classeItem)
    : TPedidoNota(owner, classeItem)
{
    SetRequired(fk_serieNota);
    AddChild<TNotaLink>(QStringLiteral("NotaLink"));
}

TNota::~TNota() = default;

void TNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    // The header's datasets come first, so the enum positions starting after
    // pedidoNotaUltimaColuna match the order in which fields are added.
    TPedidoNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Nota"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
    info->MasterField = QStringLiteral("PK_PedidoNota");
    info->AggregateTable = QStringLiteral("PedidoNota");
    info->AggregateKeyField = QStringLiteral("PK_PedidoNota");
    // The key is not generated here; it is the header's PK_PedidoNota.
    info->GenerateKey = false;
// FIRST and NEXT both expand to a quoted name with a comma, so the list reads "pk_pedidoNota",
// "fk_serieNota", ... "XMLNFe", in the same order as TColumnNota.
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_NOTA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

TItemNota* TNota::GetItems() const
{
    // Null when the header's items are not a TItemNota.
    return qobject_cast<TItemNota*>(TPedidoNota::GetItems());
}

TNotaLink* TNota::GetNotaLinks() const
{
    return FindChild<TNotaLink>(QStringLiteral("NotaLink"));
}

QString TNota::ModeloSerie()
{
    return TNotaDAO::GetModeloSerie(GetFieldAsString(fk_serieNota));
}

void TNota::CliForChange()
{
    TPedidoNota::CliForChange();
    TCliForGeneric* cliFor = GetCliFor();
    if (!cliFor || cliFor->IsEmpty())
        return;
    SetFieldAsString(razaosocial, cliFor->GetFieldAsString(TCliForGeneric::nome));
    const QString documento = cliFor->GetFieldAsString(TCliForGeneric::CPF);
    // An empty or blank CPF is stored as "." rather than left blank.
    SetFieldAsString(cnpj_cpf, documento.trimmed().isEmpty() ? QStringLiteral(".") : documento);
}

void TNota::DoEvent(quint8 code)
{
    switch (code) {
    case beAfterInsert: {
        TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        const QString tipo = GetFieldAsString(tipoDocumento).trimmed();
        // Only types "3" and "4" get a default series, each from its own preference column; any
        // other type leaves the series as it is.
        if (tipo == QLatin1String("3"))
            SetFieldAsString(fk_serieNota, preferencias->GetFieldAsString(TPrefComercial::fk_serieNota));
        else if (tipo == QLatin1String("4"))
            SetFieldAsString(fk_serieNota, preferencias->GetFieldAsString(TPrefComercial::Fk_SerieNotaSaida));
        break;
    }
    case beBeforePost: {
        TItemNota* items = GetItems();
        // Return links are looked at only when the items are open and hold rows.
        TItemNotaLink* links = items && items->Active() && !items->IsEmpty() ? items->GetItemNotaLink() : nullptr;
        TOperNota* operacao = GetOperNota();
        const auto flag = [operacao](int coluna) {
            return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
        };
        // flag is false when there is no operation, so links on a note without an operation are
        // refused too.
        if (links && links->Active() && !links->IsEmpty() && !flag(TOperNota::devolucao) &&
            !flag(TOperNota::beneficiamento) && !flag(TOperNota::Transferencia))
            throw EKxError(
                QStringLiteral("-Informações de Devolução só permitidos para nota de Devolução ou Beneficiamento!"));
        break;
    }
    default:
        break;
    }
    // Runs for every code, after this class's own checks.
    TPedidoNota::DoEvent(code);
}
