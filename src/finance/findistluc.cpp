#include "findistluc.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "clifordao.h"
#include "erpinfo.h"
#include "runtimesession.h"

#include <QStringList>

TFinDistLuc::TFinDistLuc(QObject* owner) : TBusiness(owner)
{
    SetRequired(Descritivo);
    SetRequired(Fk_Empresa);
    SetRequired(Percentual);
    SetRequired(Ordem);
}

TFinDistLuc::~TFinDistLuc() = default;

void TFinDistLuc::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("DistribuicaoLucro"));
    info->KeyField = QStringLiteral("Pk_DistribuicaoLucro");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_DistribuicaoLucro"), QStringLiteral("Descritivo"), QStringLiteral("Fk_Empresa"),
               QStringLiteral("Percentual"), QStringLiteral("AbaterTotal"), QStringLiteral("Ordem")});
}

void TFinDistLuc::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsInteger(Fk_Empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
        SetFieldAsBoolean(AbaterTotal, false);
    }
}

TSqlComando TFinDistLucDAO::SqlDistribuicaoLucro(const QString& empresas)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT pk_distribuicaolucro as \"Codigo\", fk_empresa as \"Empresa\", Descritivo, "
                                 "Percentual, Ordem, AbaterTotal FROM DistribuicaoLucro");
    QStringList lista;
    for (qint64 chave : TCliForDAO::ListaDeChaves(QString(empresas).remove(QLatin1Char('\'')),
                                                  QStringLiteral("Lista de empresas")))
        lista << QString::number(chave);
    if (!lista.isEmpty())
        comando.Sql += QStringLiteral(" WHERE fk_empresa IN (") + lista.join(QLatin1Char(',')) + QLatin1Char(')');
    return comando;
}
