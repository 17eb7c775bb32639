#include "finregistro.h"

#include "titulotelas.h"

#include "empresa.h"
#include "formpadraosql.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QVBoxLayout>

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

void TFinRegistro::Confirma(TKxDataSet* dataSet)
{
    if (Conexao(dataSet)->InTransaction())
        Conexao(dataSet)->Commit();
}

TLookUpForm* TFinRegistro::CriaPesquisa(QWidget* pagina, const QString& nome)
{
    TLookUpForm* pesquisa = titulotelas::Pesquisa(pagina, nome);
    pesquisa->ReturnFromField = QStringLiteral("Código");
    return pesquisa;
}

void TFinRegistro::AbrePesquisa(bool& criada, TLookUpForm* pesquisa, const QString& sql)
{
    if (criada)
        return;
    criada = true;
    KxProtege([&] {
        pesquisa->SetSQL({sql});
        pesquisa->Execute();
    });
}

qint64 TFinRegistro::ChaveEscolhida(TLookUpForm* pesquisa)
{
    bool ok = false;
    const qint64 escolhida = pesquisa->GetFieldValue(QStringLiteral("Código")).trimmed().toLongLong(&ok);
    return ok ? escolhida : qint64(-1);
}

TLabelDBEdit* TFinRegistro::Edit(QWidget* pai, const char* nome, const QString& caption, TKxDataSource* dataSource,
                                 const char* campo)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(caption);
    e->SetDataSource(dataSource);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}
