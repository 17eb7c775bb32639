#include "vlrindice.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessfieldinfo.h"
#include "indicefacade.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"

namespace vlrindice {

QDate DataDoServidor()
{
    const auto linhas =
        kxsql::Select(TKxConnection::GetDefault(), QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    return linhas.value(0).value(0).toDate();
}

QDate PrimeiroDoMes(const QDate& data)
{
    return QDate(data.year(), data.month(), 1);
}

}  // namespace vlrindice

TVlrIndice::TVlrIndice(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_vlrIndice);
    SetRequired(fk_indice);
    SetRequired(data);
    SetFieldChangeEvent(fk_indice, [this](TBusinessFieldInfo*) { IndiceChange(); });
    SetFieldValidateEvent(data, [this](TBusinessFieldInfo*) { return ValidaData(); });
}

TVlrIndice::~TVlrIndice() = default;

void TVlrIndice::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllVlrIndice"));
    info->KeyField = QStringLiteral("pk_vlrIndice");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_vlrIndice"), QStringLiteral("fk_indice"), QStringLiteral("data"),
               QStringLiteral("valor")});
}

bool TVlrIndice::IndiceMensal(const QString& indice)
{
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT VLRMENSAL FROM ALLINDICE WHERE PK_INDICE = :INDICE"),
                                      {{QStringLiteral("INDICE"), indice}});
    return kxsql::Text(linhas.value(0).value(0)).trimmed() == QLatin1String("1");
}

bool TVlrIndice::ValidaData()
{
    using namespace vlrindice;
    if (IsFieldNull(data))
        return true;
    const QString indice = GetFieldAsString(fk_indice);
    const int chave = IsFieldNull(pk_vlrIndice) ? 0 : GetFieldAsInteger(pk_vlrIndice);
    const QDate dia = GetFieldAsDateTime(data).date();
    std::unique_ptr<TKxDataSet> existentes;
    if (IndiceMensal(indice)) {
        const QDate primeiro = PrimeiroDoMes(dia);
        existentes = TIndiceFacade::PeriodoExistente(indice, chave, primeiro, primeiro.addMonths(1).addDays(-1));
    } else {
        existentes = TIndiceFacade::DataExistente(indice, chave, dia);
    }
    if (existentes->IsEmpty())
        return true;
    AddValidationMessage(data, QStringLiteral("Data ou período já cadastrado!"));
    return false;
}

void TVlrIndice::IndiceChange()
{
    using namespace vlrindice;
    const QString indice = GetFieldAsString(fk_indice);
    auto ultima = TIndiceFacade::UltimaData(indice);
    const bool temValor = !ultima->IsEmpty() && !ultima->FieldByName(QStringLiteral("DATA"))->IsNull();
    const QDate ultimaData = temValor ? ultima->FieldByName(QStringLiteral("DATA"))->AsDate() : QDate();
    QDate proposta;
    if (IndiceMensal(indice))
        proposta = temValor ? PrimeiroDoMes(ultimaData).addMonths(1) : PrimeiroDoMes(DataDoServidor());
    else
        proposta = temValor ? ultimaData.addDays(1) : DataDoServidor();
    SetFieldAsDateTime(data, QDateTime(proposta, QTime(0, 0)));
}
