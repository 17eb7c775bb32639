/*
 * Builds the geography and holiday data sets and ties a duplicate-field message to four of them.
 * The constructor makes each query on the default connection, names it, and sets its key flag. It
 * then calls PreparaErroCampo for the region, country and both holiday sets, so a field error on
 * the checked field shows a message. MensagemCampoRepetido picks that message from the data set's
 * object name, so the names given here and the names it compares must stay equal.
 */
#include "dmlocal.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"

TDmLocal::TDmLocal(QObject* owner)
    : QObject(owner)
{
    // `keyFromGenerator` goes to SetRefreshCache. It is true only for municipalities and holidays,
    // the two registers whose new rows take the next key of their table.
    auto query = [this](const char* name, const QString& sql, bool keyFromGenerator) {
        TKxDataSet* dataSet = TKxDataSet::CreateQuery(sql, this);
        dataSet->setObjectName(QString::fromLatin1(name));
        dataSet->SetRefreshCache(keyFromGenerator);
        return dataSet;
    };
    qAllUF = query("qAllUF",
                   QStringLiteral("SELECT PK_UF, ESTADO, FK_REGIAO, ALIQINTERNAICMS, CODRECEITAICMS, DIAVENCTOICMS "
                                  "FROM ALLUF WHERE PK_UF = :PK_UF"),
                   false);
    qPais = query("qPais", QStringLiteral("SELECT * FROM ALLPAIS WHERE PK_PAIS = :PK_PAIS"), false);
    qMunicipios = query("qMunicipios", QStringLiteral("SELECT * FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK_MUNICIPIO"),
                        true);
    qSelEstado = query("qSelEstado", QStringLiteral("SELECT PK_UF, ESTADO FROM ALLUF"), false);
    qSelMunicipio = query("qSelMunicipio",
                          QStringLiteral("SELECT A.PK_MUNICIPIO, A.MUNICIPIO, A.FK_UF, B.ESTADO \r\n"
                                         "FROM VIEWALLMUNICIPIO A, VIEWALLUF B\r\n"
                                         "WHERE A.FK_UF = B.PK_UF"),
                          false);
    qRegiao = query("qRegiao", QStringLiteral("SELECT * FROM FATREGIAO WHERE PK_REGIAO = :PK_REGIAO"), false);
    qFeriado = query("qFeriado", QStringLiteral("SELECT * FROM ALLFERIADO WHERE FK_MUNICIPIO = :FK_MUNICIPIO"), true);
    qFeriadoFixo = query("qFeriadoFixo", QStringLiteral("SELECT * FROM ALLFERIADOFIXO"), false);

    // These must run after the queries are built and named, because the handler looks up its
    // message by the data set's object name.
    PreparaErroCampo(qRegiao, QStringLiteral("PK_Regiao"));
    PreparaErroCampo(qPais, QStringLiteral("PK_Pais"));
    PreparaErroCampo(qFeriado, QStringLiteral("Data"));
    PreparaErroCampo(qFeriadoFixo, QStringLiteral("Data"));
}

TDmLocal::~TDmLocal() = default;

// Checks one field per data set: FieldsCheck is replaced, not extended. A second call on the same
// set keeps only the last field and handler.
void TDmLocal::PreparaErroCampo(TKxDataSet* dataSet, const QString& fieldName)
{
    dataSet->FieldsCheck = QStringList{fieldName};
    dataSet->OnFieldsError = [dataSet](TKxField* field) {
        const QString mensagem = MensagemCampoRepetido(dataSet, field);
        // An empty message shows nothing, so a data set or field without a matching rule stays
        // silent.
        if (!mensagem.isEmpty())
            Mensagem(mensagem, 0);
    };
}

QString TDmLocal::MensagemCampoRepetido(const TKxDataSet* dataSet, const TKxField* field)
{
    if (!dataSet || !field)
        return {};
    // The data set name must match exactly, while the field name matches in any case. For example,
    // qFeriadoFixo with field "DATA" answers "Feriado já existente!", but a set named "qferiado"
    // answers empty.
    const QString data = dataSet->objectName();
    const QString nome = field->FieldName();
    auto is = [&nome](const char* name) { return nome.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (data == QLatin1String("qRegiao") && is("PK_Regiao"))
        return QStringLiteral("Região já cadastrada!");
    if (data == QLatin1String("qPais") && is("PK_Pais"))
        return QStringLiteral("País já cadastro!");
    if ((data == QLatin1String("qFeriado") || data == QLatin1String("qFeriadoFixo")) && is("Data"))
        return QStringLiteral("Feriado já existente!");
    return {};
}
