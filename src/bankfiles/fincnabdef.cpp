/*
 * Ties the collection profile to table FinCNABDef and hands out its two running numbers. Each
 * request first checks that a row is loaded, takes the number from TSequenciaPerfil keyed by the
 * row's PK_CNABDEF, then copies it into the loaded row through Reflete so the row shows the value
 * used.
 */
#include "fincnabdef.h"

#include "kxexception.h"
#include "kxfield.h"
#include "sequenciaperfil.h"

namespace fincnabdef {
const QString kFechada = QStringLiteral("-Deve ser utilizada com a query aberta e no registro correto!");
}  // namespace fincnabdef

void TFinCNABDef::DefineEntity()
{
    SetTableName(QStringLiteral("FinCNABDef"));
    SetKeyField(QStringLiteral("PK_CNABDef"));
    SetRefreshCache(true);
}

void TFinCNABDef::ValidField(const QString& fieldName, bool allFields)
{
    Q_UNUSED(fieldName);
    Q_UNUSED(allFields);
}

void TFinCNABDef::ExigeRegistro()
{
    TKxDataSet* dados = DataSet();
    // An inactive or empty dataset throws here, before Chave reads a key from no row.
    if (!dados || !dados->Active() || dados->IsEmpty())
        throw EKxError(fincnabdef::kFechada);
}

qint64 TFinCNABDef::Chave()
{
    return DataSet()->FieldByName(QStringLiteral("PK_CNABDEF"))->AsLargeInt();
}

void TFinCNABDef::Reflete(const QString& campo, qint64 valor)
{
    TKxDataSet* dados = DataSet();
    // A row in edit or insert, or holding unapplied changes, is left alone, so the number never
    // joins the user's pending edits.
    if (dados->State() != dsBrowse || dados->ChangeCount() > 0)
        return;
    dados->Edit();
    dados->FieldByName(campo)->SetValue(valor);
    dados->Post();
    // Merging the change log keeps this posted copy from counting as a change, so ChangeCount
    // stays 0 and the row is not seen as edited.
    dados->MergeChangeLog();
}

QString TFinCNABDef::GetCaminhoArquivo()
{
    ExigeRegistro();
    return DataSet()->FieldByName(QStringLiteral("CAMINHOARQUIVO"))->AsString();
}

int TFinCNABDef::ProximaSequenciaArquivo()
{
    ExigeRegistro();
    const qint64 numero = TSequenciaPerfil::Autonoma(Connection(), QStringLiteral("FINCNABDEF"), Chave());
    Reflete(QStringLiteral("ARQ_SEQUENCIA"), numero);
    return int(numero);
}

qint64 TFinCNABDef::ProximoNossoNumero()
{
    ExigeRegistro();
    const qint64 numero = TSequenciaPerfil::NaTransacao(Connection(), QStringLiteral("FINCNABDEF"),
                                                        QStringLiteral("PK_CNABDEF"), Chave(),
                                                        QStringLiteral("NOSSONUMERO_SEQUENCIA"));
    Reflete(QStringLiteral("NOSSONUMERO_SEQUENCIA"), numero);
    return numero;
}
