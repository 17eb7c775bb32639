// Income tax of service notes accumulated per company, client root and day:
// small amounts wait in IMPOSTORENDAACUM until together they pass the minimum.
#include "notasaidahandle.h"

#include "cliforgeneric.h"
#include "empresa.h"
#include "kxconnection.h"
#include "nota.h"
#include "notasaidadao.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

namespace notasaidair {

// Keeps an IMPOSTORENDAACUM row per note, keyed by company, client root and note, holding the
// note's income tax. It reads the daily and pending totals back through TNotaSaidaDAO queries.
// GravaImpostoRendaAcum inserts or refreshes that row, and IrPendenteAcimaMinimo compares the
// SqlIRAcumuladoDiaTodos total with a fixed minimum. RetemImpostoRendaAcum and
// EstornaImpostoRendaAcum run DAO commands. AtualizaBaseIrAcumulado copies the SqlIRRetidoPorNota
// base and tax into the note's tax row. Decimal turns each query value into a TKxDecimal, reading
// an invalid or null value as zero.
TKxDecimal Decimal(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return TKxDecimal(0, 2);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.userType() == QMetaType::Double)
        return TKxDecimal::FromDouble(valor.toDouble(), 4);
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

void Executa(const TSqlComando& comando)
{
    // Runs a DAO command's SQL with its parameters on the default connection.
    kxsql::Exec(GetDefaultConnection(), comando.Sql, comando.Params);
}

QString RaizCliente(TNota* nota)
{
    TCliForGeneric* cliFor = nota->GetCliFor();
    // The first eight characters of the client's trimmed CPF field; empty when the note has no
    // client or an empty one.
    return cliFor && !cliFor->IsEmpty() ? cliFor->GetFieldAsString(TCliForGeneric::CPF).trimmed().left(8) : QString();
}

} // namespace notasaidair

void TNotaSaidaHandle::GravaImpostoRendaAcum(TNota* nota)
{
    TKxConnection* c = GetDefaultConnection();
    const int empresa = nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    const int chave = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    // A note without a positive key writes nothing.
    if (chave <= 0)
        return;
    const QString raiz = notasaidair::RaizCliente(nota);
    const TKxDecimal vlrIR = nota->GetImposto()->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR);
    const QDate hoje = QDate::currentDate();

    const TSqlComando busca = TNotaSaidaDAO::SqlImpostoRendaAcumParam();
    const QVariantMap chaves{{QStringLiteral("emp"), empresa}, {QStringLiteral("cli"), raiz}, {QStringLiteral("Pedido"), chave}};
    // With no row for this company, root and note, a new one is inserted with status 'A' and the
    // note itself as FK_PEDIDONOTARETIDA; otherwise the existing row takes the current tax and
    // today's date.
    if (kxsql::Select(c, busca.Sql, chaves).isEmpty()) {
        kxsql::Exec(c,
                    QStringLiteral("INSERT INTO IMPOSTORENDAACUM (FK_PEDIDONOTA, FK_EMPRESA, CNPJ, VLRIR, DTEMISSAO, "
                                   "STATUS, FK_PEDIDONOTARETIDA) VALUES (:NOTA, :EMPRESA, :CNPJ, :VLRIR, :DATA, 'A', :NOTA)"),
                    {{QStringLiteral("NOTA"), chave},
                     {QStringLiteral("EMPRESA"), empresa},
                     {QStringLiteral("CNPJ"), raiz},
                     {QStringLiteral("VLRIR"), QVariant::fromValue(vlrIR)},
                     {QStringLiteral("DATA"), hoje}});
    } else {
        kxsql::Exec(c,
                    QStringLiteral("UPDATE IMPOSTORENDAACUM SET VLRIR = :VLRIR, DTEMISSAO = :DATA "
                                   "WHERE FK_EMPRESA = :emp AND CNPJ = :cli AND FK_PEDIDONOTA = :Pedido"),
                    {{QStringLiteral("VLRIR"), QVariant::fromValue(vlrIR)},
                     {QStringLiteral("DATA"), hoje},
                     {QStringLiteral("emp"), empresa},
                     {QStringLiteral("cli"), raiz},
                     {QStringLiteral("Pedido"), chave}});
    }
}

TKxDecimal TNotaSaidaHandle::GetIrAcumuladoDia(TNota* nota)
{
    return notasaidair::Decimal(TNotaSaidaDAO::SqlIRAcumuladoDia(nota).PrimeiroValor());
}

TKxDecimal TNotaSaidaHandle::GetIrPendente(TNota* nota)
{
    return notasaidair::Decimal(TNotaSaidaDAO::SqlIRAcumNota(nota).PrimeiroValor());
}

bool TNotaSaidaHandle::IrPendenteAcimaMinimo(TNota* nota)
{
    // The total must be strictly greater than TKxDecimal(10, 0); a total equal to it is not above
    // the minimum.
    return notasaidair::Decimal(TNotaSaidaDAO::SqlIRAcumuladoDiaTodos(nota).PrimeiroValor()) > TKxDecimal(10, 0);
}

void TNotaSaidaHandle::RetemImpostoRendaAcum(TNota* nota)
{
    notasaidair::Executa(TNotaSaidaDAO::SqlRetemIRAcum(nota));
}

void TNotaSaidaHandle::AtualizaBaseIrAcumulado(TNota* nota)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    // When the company's commercial preferences set DispensarAcumIR, the note's tax row is left
    // untouched.
    if (pref->GetFieldAsBoolean(TPrefComercial::DispensarAcumIR))
        return;
    const int chave = nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), TNotaSaidaDAO::SqlIRRetidoPorNota(chave).Sql,
                                                      TNotaSaidaDAO::SqlIRRetidoPorNota(chave).Params);
    // With no row from SqlIRRetidoPorNota, both base and tax are a default TKxDecimal.
    const TKxDecimal base = linhas.isEmpty() ? TKxDecimal() : notasaidair::Decimal(linhas[0][0]);
    const TKxDecimal ir = linhas.isEmpty() ? TKxDecimal() : notasaidair::Decimal(linhas[0][1]);

    // Written straight to the tax row: saving the whole note would compute
    // its taxes again and lose the accumulated values.
    TPedidoNotaImposto* imposto = nota->GetImposto();
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE PEDIDONOTAIMPOSTO SET BASEIR = :BASE, VLRIR = :IR WHERE PK_PEDIDONOTAIMPOSTO = :K"),
                {{QStringLiteral("BASE"), QVariant::fromValue(base)},
                 {QStringLiteral("IR"), QVariant::fromValue(ir)},
                 {QStringLiteral("K"), imposto->GetFieldAsInteger(TPedidoNotaImposto::pk_PedidoNotaImposto)}});
    // The in-memory tax row takes the same values, so the open note matches what was written to
    // the table.
    nota->DisableValidation();
    imposto->Edit();
    imposto->SetFieldDecimal(TPedidoNotaImposto::baseIR, base);
    imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIR, ir);
    imposto->Post();
    nota->EnableValidation();
}

void TNotaSaidaHandle::EstornaImpostoRendaAcum(int pkNota)
{
    // The retention is reversed first, then the note's accumulated row is deleted.
    notasaidair::Executa(TNotaSaidaDAO::SqlEstornaIRRetido(pkNota));
    notasaidair::Executa(TNotaSaidaDAO::SqlApagaIRAcumNota(pkNota));
}
