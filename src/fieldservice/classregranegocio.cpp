/*
 * Defines the business-rule entity on ALLREGRANEGOCIO. It checks that a rule has a positive code
 * and a non-blank description, and it finds the questionnaire tied to a rule.
 */
#include "classregranegocio.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <memory>

void TClassRegraNegocio::DefineEntity()
{
    SetTableName(QStringLiteral("ALLREGRANEGOCIO"));
    SetKeyField(QStringLiteral("PK_REGRANEGOCIO"));
    SetRefreshCache(true);
}

void TClassRegraNegocio::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    const QString nome = fieldName.toUpper();
    if (allFields || nome == QLatin1String("PK_REGRANEGOCIO")) {
        TKxField* chave = ValidQryField(QStringLiteral("PK_REGRANEGOCIO"));
        // A code of 0 or below fails just like a null one.
        if (chave->IsNull() || chave->AsLargeInt() <= 0)
            AddError(QStringLiteral("Obrigatório informar o campo \"Código da Regra Negócio\""),
                     QStringLiteral("PK_REGRANEGOCIO"));
    }
    if (allFields || nome == QLatin1String("DESCRICAO")) {
        // A description made only of spaces counts as missing.
        if (ValidQryField(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty())
            AddError(QStringLiteral("Obrigatório informar o campo \"Descrição da Regra Negócio\""),
                     QStringLiteral("DESCRICAO"));
    }
}

qint64 TClassRegraNegocio::QuestionarioDaRegra(qint64 regra)
{
    try {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT * FROM ALLQUESTIONARIO WHERE FK_REGRANEGOCIO = :FK_REGRANEGOCIO ORDER BY "
                           "PK_QUESTIONARIO")));
        q->SetParamByName(QStringLiteral("FK_REGRANEGOCIO"), regra);
        q->Open();
        // When a rule has several questionnaires, the ORDER BY makes the one with the lowest key
        // the answer; a rule with none gives 0.
        return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("PK_QUESTIONARIO"))->AsLargeInt();
    } catch (const EKxError& erro) {
        // A query failure is shown through Mensagem and also answers 0, so callers cannot tell it
        // apart from a rule without a questionnaire.
        Mensagem(QStringLiteral("Erro de pesquisa do Questionário correspondente a Regra de Negócio !\r\n>> ") +
                 erro.Message());
        return 0;
    }
}
