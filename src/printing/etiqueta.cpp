#include "etiqueta.h"

#include "config.h"
#include "kxconnection.h"
#include "kxsql.h"

const QString TEtiqueta::Prefixo = QStringLiteral("ETQ_CONFIG_");
const QString TEtiqueta::PapelTermico = QStringLiteral("TERMICA (zebra)");

bool TEtiqueta::Carrega(const QString& nome)
{
    Nome = nome;
    TamanhoPapel.clear();
    LayoutZebra.clear();
    PortaImpressora.clear();
    if (kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT 1 FROM RIRERERERO WHERE UPPER(PK_CONFIG) = UPPER(:K)"),
                      {{QStringLiteral("K"), Prefixo + nome}})
            .isEmpty())
        return false;
    TConfig config(Prefixo + nome);
    config.Load();
    const auto texto = [&config](const char* parametro) {
        const QString nomeParametro = QString::fromLatin1(parametro);
        return config.IsSet(nomeParametro) ? config.GetValue(nomeParametro).toString() : QString();
    };
    TamanhoPapel = texto("TamanhoPapel");
    if (Termica()) {
        LayoutZebra = texto("LayoutZebra");
        PortaImpressora = texto("PortaImpressora").trimmed();
    }
    return true;
}

QStringList TEtiquetaDAO::Modelos()
{
    QStringList nomes;
    const int inicio = int(TEtiqueta::Prefixo.size()) + 1;
    for (const kxsql::TRow& r :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT SUBSTRING(PK_CONFIG FROM %1 FOR %2) FROM RIRERERERO "
                                      "WHERE PK_CONFIG STARTING WITH :PREFIXO ORDER BY PK_CONFIG")
                           .arg(inicio)
                           .arg(60 - inicio),
                       {{QStringLiteral("PREFIXO"), TEtiqueta::Prefixo}}))
        nomes << kxsql::Text(r[0]).trimmed();
    return nomes;
}
