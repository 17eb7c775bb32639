#include "visibilidadeobjetos.h"

#include "config.h"
#include "environmentpesist.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <QObject>
#include <QRegularExpression>

#include <memory>

const QString TVisibilidadeObjetos::Node = QStringLiteral("Visibilidade");

QString TVisibilidadeObjetos::NomeFormulario(const QObject* form)
{
    if (!form)
        return QString();
    if (!form->objectName().isEmpty())
        return form->objectName();
    static const QRegularExpression prefixo(QStringLiteral("^T"));
    return QString::fromLatin1(form->metaObject()->className()).remove(prefixo);
}

TListaNomeChave TVisibilidadeObjetos::Logins()
{
    std::unique_ptr<TKxDataSet> query(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_COOPERADOR, LOGIN FROM WFCOOPERADOR ORDER BY LOGIN")));
    query->Open();
    TListaNomeChave lista;
    for (query->First(); !query->Eof(); query->Next())
        lista.append(TNomeChave{query->FieldByName(QStringLiteral("LOGIN"))->AsString().trimmed(),
                                query->FieldByName(QStringLiteral("PK_COOPERADOR"))->AsLargeInt()});
    return lista;
}

QHash<QString, bool> TVisibilidadeObjetos::Carrega(qint64 idCooperador, const QString& formulario)
{
    TGRXMLReader reader;
    TConfig::LoadSettings(TEnvironmentPesist::MakeKey(idCooperador, formulario), &reader);
    QHash<QString, bool> visiveis;
    const TGRXMLProp* node = reader.FindProp(Node);
    if (!node)
        return visiveis;
    for (int i = 0; i < node->ChildCount(); ++i) {
        const TGRXMLProp* controle = node->Children()->GetItem(i);
        if (controle)
            visiveis.insert(controle->Name(), controle->GetTypedValue(QStringLiteral("Boolean")).toBool());
    }
    return visiveis;
}

void TVisibilidadeObjetos::Salva(qint64 idCooperador, const QString& formulario, const QHash<QString, bool>& visiveis)
{
    const QString key = TEnvironmentPesist::MakeKey(idCooperador, formulario);
    TKxTransacao tx;
    TGRXMLReader reader;
    reader.SetCreateOnSeek(true);
    TConfig::LoadSettings(key, &reader);
    for (auto it = visiveis.constBegin(); it != visiveis.constEnd(); ++it)
        reader.ForceProp(Node + QLatin1Char('.') + it.key())->SetTypedValue(QStringLiteral("Boolean"), it.value());
    TConfig::SaveSettings(key, &reader);
    tx.Commit();
}
