/*
 * Stores a client's extra expenses in the DespesasExtrasCliente table. The constructor marks the
 * mandatory columns and links the product column to ProdutoChange. DefineDataSets binds the record
 * to the table and its generated key. DoEvent refuses edits and deletes of charged rows and fills
 * company, date and the charged flag on new rows.
 */
#include "despesasextrascliente.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDateTime>

const QString TDespesasExtrasCliente::MsgDespesaCobrada = QStringLiteral("-Despesa já cobrada.");

TDespesasExtrasCliente::TDespesasExtrasCliente(QObject* owner)
    : TBusiness(owner)
{
    // A row cannot be posted without company, client, product, date and value; cobrado and
    // descricaoRed may stay empty.
    for (int coluna : {fk_empresa, fk_cliFor, fk_produto, dataDespesa, valor})
        SetRequired(coluna);
    // Each change of the product re-reads its short description, so descricaoRed follows the last
    // product picked.
    SetFieldChangeEvent(fk_produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
}

TDespesasExtrasCliente::~TDespesasExtrasCliente() = default;

void TDespesasExtrasCliente::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("DespesasExtrasCliente"));
    info->KeyField = QStringLiteral("pk_despesasExtrasCliente");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_despesasExtrasCliente"), QStringLiteral("fk_empresa"), QStringLiteral("fk_cliFor"),
               QStringLiteral("fk_produto"), QStringLiteral("dataDespesa"), QStringLiteral("cobrado"),
               QStringLiteral("valor"), QStringLiteral("descricaoRed")});
}

// The charged test runs before the base handling, so a charged row is refused before any edit or
// delete begins.
void TDespesasExtrasCliente::DoEvent(quint8 code)
{
    // What was billed stays as the bill shows it.
    if ((code == beBeforeEdit || code == beBeforeDelete) && GetFieldAsBoolean(cobrado))
        throw EKxError(MsgDespesaCobrada);
    // Insert defaults are written only after the base has handled the event.
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsInteger(fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
        // The date comes from the connection, not the local clock, and a QTime() time puts it at
        // midnight.
        SetFieldAsDateTime(dataDespesa, QDateTime(GetDefaultConnection()->DATE(), QTime()));
        SetFieldAsString(cobrado, QStringLiteral("0"));
    }
}

void TDespesasExtrasCliente::ProdutoChange()
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
                                      {{QStringLiteral("PRODUTO"), GetFieldAsString(fk_produto)}});
    // A product with no FATPRODUTO row clears the short description instead of keeping the old
    // one.
    SetFieldAsString(descricaoRed, linhas.isEmpty() ? QString() : kxsql::Text(linhas[0].value(0)).trimmed());
}
