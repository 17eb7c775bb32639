#include "fincampos.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace fincampos {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

qint64 UsuarioLogado()
{
    return RunTimeSession()->GetERPInfo()->IdCooperador;
}

QString Texto(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

TKxDecimal Valor(TKxDataSet* ds, const char* campo, const TKxDecimal& seVazio)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsBCD() : seVazio;
}

qint64 Inteiro(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

QDate Data(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsDate() : QDate();
}

bool VazioOuZero(TKxDataSet* ds, const char* campo)
{
    const QString v = Texto(ds, campo);
    return v.isEmpty() || v == QLatin1String("0");
}

TKxDecimal Decimal(const QVariant& valor, const TKxDecimal& seVazio)
{
    if (valor.isNull())
        return seVazio;
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    return TKxDecimal::TryParse(valor.toString(), &d) ? d : seVazio;
}

TKxField* Escrita(TKxDataSet* ds, const char* campo)
{
    Edita(ds);
    return ds->FieldByName(QString::fromLatin1(campo));
}

void Edita(TKxDataSet* ds)
{
    if (ds->State() == dsBrowse)
        ds->Edit();
}

void Posta(TKxDataSet* ds)
{
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
}

void SetaValor(TKxDataSet* ds, const char* campo, const TKxDecimal& valor)
{
    ds->FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor);
}

qint64 CortaCentavos(const TKxDecimal& valor)
{
    return valor.Rescaled(4).Units() / 100;
}

TKxDecimal NaoNegativo(const TKxDecimal& valor)
{
    return valor.Sign() < 0 ? TKxDecimal(0, 4) : valor;
}

QDateTime AgoraServidor(TKxConnection* c)
{
    return kxsql::Select(c, QStringLiteral("SELECT CAST(CURRENT_TIMESTAMP AS TIMESTAMP) FROM RDB$DATABASE"))[0][0]
        .toDateTime();
}

} // namespace fincampos
