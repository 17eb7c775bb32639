#include "fininstrucaocobranca.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxvalues.h"

namespace fininstrucaocobranca {

TKxDecimal Percentual(TKxField* field)
{
    return field && !field->IsNull() ? field->AsBCD() : TKxDecimal();
}

} // namespace fininstrucaocobranca

void TFinInstrucaoCobranca::DefineEntity()
{
    SetTableName(QStringLiteral("FinInstrucaoCobranca"));
    SetKeyField(QStringLiteral("PK_InstrucaoCobranca"));
    SetRefreshCache(true);
}

void TFinInstrucaoCobranca::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();

    // CheckField passes the name in upper case.
    if (allFields || fieldName.compare(QLatin1String("Descricao"), Qt::CaseInsensitive) == 0) {
        TKxField* descricao = ds->FindField(QStringLiteral("DESCRICAO"));
        if (!descricao || descricao->AsString().trimmed().isEmpty())
            AddError(QString::fromUtf8("Obrigatório informar o campo \"Descrição\" !"), QStringLiteral("Descricao"));
    }

    // A rate without its days would never start; the rules run whatever field
    // is checked, since each rate and its days are typed apart.
    struct TTaxa {
        const char* percentual;
        const char* dias;
        const char* mensagem;
    };
    static const TTaxa taxas[] = {
        {"JurosPercCob", "JurosDiasCob", "Percentual de juros não poderá ultrapassar a 100% !"},
        {"MoraDiariaPercCob", "MoraDiariaDiasCob", "Percentual de Mora Diária não poderá ultrapassar a 100% !"},
        {"MultaPercCob", "MultaDiasCob", "Percentual de Multa não poderá ultrapassar a 100% !"},
    };
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    for (const TTaxa& taxa : taxas) {
        const QString campo = QString::fromLatin1(taxa.percentual);
        const TKxDecimal percentual = fininstrucaocobranca::Percentual(ds->FindField(campo));
        if (percentual.Sign() <= 0)
            continue;
        if (percentual > cem)
            AddError(QString::fromUtf8(taxa.mensagem), campo);
        TKxField* dias = ds->FindField(QString::fromLatin1(taxa.dias));
        if (dias && (dias->IsNull() || dias->AsInteger() <= 0)) {
            if (ds->State() == dsBrowse)
                ds->Edit();
            dias->SetAsInteger(1);
        }
    }
}
