#include "finregistro.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "session.h"

QString TFinRegistro::Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void TFinRegistro::Maiusculas(TKxDataSet* dataSet, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos) {
        TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
        const QString valor = field->AsString().toUpper();
        if (!field->IsNull() && field->AsString() != valor)
            field->SetAsString(valor);
    }
}

TKxConnection* TFinRegistro::Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

int TFinRegistro::EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

bool TFinRegistro::Editando(TKxClientDataSet* dataSet)
{
    return dataSet && dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}
