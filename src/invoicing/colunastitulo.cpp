#include "colunastitulo.h"

#include "kxdataset.h"

void PreencheColunasTitulo(TKxDataSet* ds, const TColunasTitulo& c)
{
    ds->FieldByName(QStringLiteral("FK_EMPRESAORIGEM"))->SetAsInteger(c.EmpresaOrigem);
    ds->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(c.Empresa);
    ds->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(1);
    ds->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(c.CliFor);
    ds->FieldByName(QStringLiteral("FK_INDICE"))->SetAsString(c.Indice);
    ds->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(c.TipoDoc);
    ds->FieldByName(QStringLiteral("DTEMISSAO"))->SetAsDate(c.Emissao);
    ds->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(c.Descricao);
    ds->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->SetAsInteger(c.OrigemDoc);
    ds->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->SetAsLargeInt(c.OrigemDocId);
    ds->FieldByName(QStringLiteral("NUMDOCTO"))->SetAsString(c.NumDocto);
    ds->FieldByName(QStringLiteral("DTVENCIMENTO"))->SetAsDate(c.Vencimento);
}
