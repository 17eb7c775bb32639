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

TSqlComando TEtiquetaDAO::SqlItensPedido(const QString& numero)
{
    return {QStringLiteral("SELECT PN.NUMERO, PROD.DESCRICAORED, PROD.CODIGOBARRA, CLI.NOME, IPN.QUANTIDADE "
                           "FROM PEDIDONOTA PN "
                           "INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                           "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "INNER JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = IPN.FK_PRODUTO "
                           "WHERE PN.NUMERO = :NUMERO ORDER BY IPN.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("NUMERO"), numero.trimmed()}}};
}

TSqlComando TEtiquetaDAO::SqlProdutosFaixa(const QString& de, const QString& ate)
{
    return {QStringLiteral("SELECT PK_PRODUTO, DESCRICAORED, CODIGOBARRA FROM FATPRODUTO "
                           "WHERE PK_PRODUTO BETWEEN :DE AND :ATE ORDER BY PK_PRODUTO"),
            {{QStringLiteral("DE"), de.trimmed()}, {QStringLiteral("ATE"), ate.trimmed()}}};
}

QString TEtiquetaDAO::SqlPedidos()
{
    return QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, CLI.NOME FROM PEDIDONOTA PN "
                          "INNER JOIN PEDIDOSAIDA PS ON PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                          "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR");
}
