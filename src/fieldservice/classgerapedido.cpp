/*
 * Builds and saves sales-order headers on the shared order data module. Three helpers each write
 * one field, turning a zero key, a null string or an invalid date into a null field. GeraPedido
 * reads the client's billing address, takes a value from the PEDIDO generator, and inserts and
 * posts one header row on DmPed()->qPedido(). It then applies that row and answers the new key.
 * GravaPedido later applies the header, items and salesmen data sets in that order. Any EKxError
 * while the header is written cancels the pending row and is raised again with a prefixed message.
 */
#include "classgerapedido.h"

#include "dmped.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

namespace classgerapedido {

// Any value of 0 or below clears the field, so a negative key is stored as null as well.
void Chave(TKxDataSet* q, const char* campo, qint64 valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(campo));
    // A key the caller left at 0 is no key.
    if (valor > 0)
        f->SetAsLargeInt(valor);
    else
        f->Clear();
}

void Texto(TKxDataSet* q, const char* campo, const QString& valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(campo));
    // Only a null QString clears the field; an empty but non-null string is written as empty text.
    if (valor.isNull())
        f->Clear();
    else
        f->SetAsString(valor);
}

void DataHora(TKxDataSet* q, const char* campo, const QDateTime& valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(campo));
    if (valor.isValid())
        f->SetAsDateTime(valor);
    else
        f->Clear();
}

} // namespace classgerapedido

void TClassGeraPedido::DefineEntity()
{
    SetTableName(QStringLiteral("FatPedido"));
    SetKeyField(QStringLiteral("PK_PEDIDO"));
    SetRefreshCache(true);
}

QString TClassGeraPedido::NumeroPedido(const QString& tipoPedido, qint64 valor)
{
    // The generator value is padded with zeros to ten decimal digits: kind " S " and value 42 give
    // "PEDS0000000042".
    return QStringLiteral("PED") + tipoPedido.trimmed() + QStringLiteral("%1").arg(valor, 10, 10, QLatin1Char('0'));
}

qint64 TClassGeraPedido::ContaCorrenteReceber(qint64 empresa)
{
    const auto linhas = kxsql::Select(
        Connection(), QStringLiteral(" Select Fk_ContaCorrente_CRec From FinPreferencia  Where Fk_Empresas = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    // A company with no FinPreferencia row has no account and gets 0; with several rows, the first
    // one returned is used.
    if (linhas.isEmpty())
        return 0;
    return kxsql::Key(linhas.first().value(0));
}

qint64 TClassGeraPedido::GeraPedido(const TDadosPedido& d)
{
    using namespace classgerapedido;
    // The client's default billing address, when it has one (the first found).
    const auto enderecos = kxsql::Select(
        Connection(),
        QStringLiteral(" Select PK_EndCliFor From AllEndCliFor Where FK_CliFor = :CLIFOR and Faturamento = '1' and "
                       "EndDefault = '1' Order By PK_EndCliFor"),
        {{QStringLiteral("CLIFOR"), d.CliFor}});

    TKxDataSet* q = DmPed()->qPedido();
    TDmPed::Abre(q, -1);
    TDmPed::Abre(DmPed()->qPedidoItem(), -1);
    try {
        const qint64 valor = Connection()->GenId(QStringLiteral("PEDIDO"), 1);
        q->Insert();
        Texto(q, "NUMERO", NumeroPedido(d.TipoPedido, valor));
        Texto(q, "TIPOPEDIDO", d.TipoPedido);
        q->FieldByName(QStringLiteral("STATUSPEDIDO"))->SetAsInteger(d.StatusPedido);
        Texto(q, "PEDIDONOTA", d.PedidoNota);
        Texto(q, "HORA", d.Hora);
        Texto(q, "TIPOFRETE", d.TipoFrete);
        Texto(q, "VIATRANSPORTE", d.ViaTransporte);
        // A blank index or an index of "0" is stored as null; any other value is written
        // untrimmed.
        Texto(q, "FK_INDICE", d.Indice.trimmed().isEmpty() || d.Indice.trimmed() == QLatin1String("0")
                                  ? QString() : d.Indice);
        Texto(q, "OBSNOTA1", d.ObsNota1);
        Texto(q, "OBSNOTA2", d.ObsNota2);
        Texto(q, "OBSNOTA3", d.ObsNota3);
        Chave(q, "FK_EMPRESAS", d.Empresa);
        Chave(q, "FK_CONTACORRENTE", d.ContaCorrente);
        Chave(q, "FK_OPERNOTA", d.OperNota);
        Chave(q, "FK_CLIFOR", d.CliFor);
        Chave(q, "FK_CONDPAGTO", d.CondPagto);
        Chave(q, "FK_TABPRECO", d.TabPreco);
        Chave(q, "FK_ENDCOBRANCA", d.EndCobranca);
        Chave(q, "FK_ENDENTREGA", d.EndEntrega);
        Chave(q, "FK_CONTRATOSERVICO", d.ContratoServico);
        Chave(q, "FK_CONTATOCLIFOR", d.ContatoCliFor);
        Chave(q, "FK_COMPRADOR", d.Comprador);
        DataHora(q, "EMISSAO", d.Emissao);
        DataHora(q, "DATARESERVA", d.DataReserva);
        q->FieldByName(QStringLiteral("VLRFIXOMOEDA"))->SetAsBCD(d.VlrFixoMoeda);
        q->FieldByName(QStringLiteral("CARACVLRFRETE"))->SetAsBCD(d.ValorFrete);
        Texto(q, "SEUPEDIDO", d.SeuPedido);
        Texto(q, "DESDOBRIPI", d.DesdobrIpi);
        // The commercial address is set only when the client has a default billing address;
        // otherwise the field keeps whatever the insert left in it.
        if (!enderecos.isEmpty())
            q->FieldByName(QStringLiteral("FK_ENDCOMERCIAL"))->SetAsLargeInt(kxsql::Key(enderecos.first().value(0)));
        // Post and then ApplyChanges sends the row, and the key is read only after that, from the
        // applied row.
        q->Post();
        q->ApplyChanges(false);
        return q->FieldByName(QStringLiteral("PK_PEDIDO"))->AsLargeInt();
    } catch (const EKxError& erro) {
        // Only a data set that is editing or inserting has a row to cancel; in browse or inactive
        // state Cancel is skipped.
        if (q->State() != dsBrowse && q->State() != dsInactive)
            q->Cancel();
        throw EKxError(QStringLiteral("-Erro na gravação do pedido) !\r\n>> ") + erro.Message());
    }
}

void TClassGeraPedido::GravaPedido()
{
    // Header first, then what hangs on it.
    DmPed()->qPedido()->ApplyChanges(false);
    DmPed()->qPedidoItem()->ApplyChanges(false);
    // Salesmen are applied only when their data set is open, so an order generated without
    // salesmen skips this step.
    if (DmPed()->qVendedorPedido()->Active())
        DmPed()->qVendedorPedido()->ApplyChanges(false);
}
