#include "etiqueta.h"

#include "config.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"

namespace etiquetamodelo {

double Numero(TConfig& config, const QString& nome)
{
    const QString texto = config.GetValue(nome).toString();
    double valor = 0;
    if (!TGRXMLProp::TextToFloat(texto, &valor))
        throw EKxError(QStringLiteral("\"%1\" não é um valor de ponto flutuante válido.").arg(texto));
    return valor;
}

int Inteiro(TConfig& config, const QString& nome)
{
    const QString texto = config.GetValue(nome).toString().trimmed();
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("\"%1\" não é um valor inteiro válido.").arg(texto));
    return valor;
}

}  // namespace etiquetamodelo

const QString TEtiqueta::Prefixo = QStringLiteral("ETQ_CONFIG_");
const QString TEtiqueta::PapelTermico = QStringLiteral("TERMICA (zebra)");

TEtiqueta::TEtiqueta(const QString& chave) : Chave(chave) {}

TEtiqueta::~TEtiqueta() = default;

void TEtiqueta::ReadParams(TConfig& config)
{
    using namespace etiquetamodelo;
    AlturaEtiqueta = Numero(config, QStringLiteral("AlturaEtiqueta"));
    NumeroEtiquetaPagina = Inteiro(config, QStringLiteral("NumeroEtiquetaPagina"));
    NumeroColunaPagina = Inteiro(config, QStringLiteral("NumeroColunaPagina"));
    LarguraEntreColunas = Numero(config, QStringLiteral("LarguraEntreColunas"));
    MargemSuperior = Numero(config, QStringLiteral("MargemSuperior"));
    MargemInferior = Numero(config, QStringLiteral("MargemInferior"));
    MargemEsquerda = Numero(config, QStringLiteral("MargemEsquerda"));
    MargemDireita = Numero(config, QStringLiteral("MargemDireita"));
    LarguraPagina = Numero(config, QStringLiteral("LarguraPagina"));
    AlturaPagina = Numero(config, QStringLiteral("AlturaPagina"));
    TamanhoPapel = config.GetValue(QStringLiteral("TamanhoPapel")).toString();
    OrientacaoPapel = config.GetValue(QStringLiteral("OrientacaoPapel")).toString();
    OrdemDeImpressao = config.GetValue(QStringLiteral("OrdemDeImpressao")).toString();
    fonteEtiqueta = config.GetValue(QStringLiteral("fonteEtiqueta")).toString();
    tamanhoFonteEtiqueta = Inteiro(config, QStringLiteral("tamanhoFonteEtiqueta"));
    LayoutZebra.clear();
    PortaImpressora.clear();
    if (Termica()) {
        LayoutZebra = config.GetValue(QStringLiteral("LayoutZebra")).toString();
        PortaImpressora = config.GetValue(QStringLiteral("PortaImpressora")).toString();
    }
}

void TEtiqueta::WriteParams(TConfig& config) const
{
    const auto numero = [&config](const char* nome, const char* tipo, double valor) {
        config.SetValue(QString::fromLatin1(nome), QString::fromLatin1(tipo), TGRXMLProp::FloatToText(valor));
    };
    const auto texto = [&config](const char* nome, const QString& valor) {
        config.SetValue(QString::fromLatin1(nome), QStringLiteral("String"), valor);
    };
    numero("AlturaEtiqueta", "double", AlturaEtiqueta);
    config.SetValue(QStringLiteral("NumeroEtiquetaPagina"), QStringLiteral("smallInt"),
                    QString::number(NumeroEtiquetaPagina));
    config.SetValue(QStringLiteral("NumeroColunaPagina"), QStringLiteral("smallInt"),
                    QString::number(NumeroColunaPagina));
    numero("LarguraEntreColunas", "Double", LarguraEntreColunas);
    numero("MargemSuperior", "Double", MargemSuperior);
    numero("MargemInferior", "Double", MargemInferior);
    numero("MargemEsquerda", "Double", MargemEsquerda);
    numero("MargemDireita", "Double", MargemDireita);
    numero("LarguraPagina", "Double", LarguraPagina);
    numero("AlturaPagina", "Double", AlturaPagina);
    texto("TamanhoPapel", TamanhoPapel);
    texto("OrientacaoPapel", OrientacaoPapel);
    texto("OrdemDeImpressao", OrdemDeImpressao);
    texto("fonteEtiqueta", fonteEtiqueta);
    config.SetValue(QStringLiteral("tamanhoFonteEtiqueta"), QStringLiteral("Integer"), tamanhoFonteEtiqueta);
    texto("LayoutZebra", LayoutZebra);
    texto("PortaImpressora", PortaImpressora);
}

void TEtiqueta::Load()
{
    TConfig config(Chave);
    config.Load();
    ReadParams(config);
}

void TEtiqueta::Save()
{
    TConfig config(Chave);
    config.Load();
    WriteParams(config);
    config.Save();
}

void TEtiqueta::ImportFromFile(const QString& arquivo)
{
    TConfig config(Chave);
    config.Reader()->LoadFromFile(arquivo);
    ReadParams(config);
    config.Save();
}

void TEtiqueta::ExportToFile(const QString& arquivo)
{
    TConfig config(Chave);
    config.Load();
    ReadParams(config);
    config.Reader()->SaveToFile(arquivo);
}

bool TEtiqueta::Carrega(const QString& nome)
{
    Nome = nome;
    Chave = Prefixo + nome;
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

std::unique_ptr<TKxDataSet> TEtiquetaDAO::ListConfigs(const QString& prefixo)
{
    const int inicio = int(prefixo.size()) + 1;
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT KX_SUBSTR(PK_CONFIG, %1, %2) AS NOME, PK_CONFIG FROM RIRERERERO "
                       "WHERE PK_CONFIG STARTING WITH :PREFIXO ORDER BY PK_CONFIG")
            .arg(inicio)
            .arg(60 - inicio)));
    lista->SetParamByName(QStringLiteral("PREFIXO"), prefixo.toUpper());
    lista->Open();
    return lista;
}

void TEtiquetaDAO::DeleteConfig(const QString& chave)
{
    kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM RIRERERERO WHERE PK_CONFIG = :CHAVE"),
                {{QStringLiteral("CHAVE"), chave.toUpper()}});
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

std::unique_ptr<TKxDataSet> TEtiquetaFacade::ListConfigs(const QString& prefixo)
{
    return TEtiquetaDAO::ListConfigs(prefixo);
}

void TEtiquetaFacade::DeleteConfig(const QString& chave)
{
    TEtiquetaDAO::DeleteConfig(chave);
}

QString TEtiquetaDAO::SqlFornecedores()
{
    return QStringLiteral("SELECT NOMERESUMIDO, PK_CLIFOR FROM ALLCLIFOR ORDER BY NOMERESUMIDO");
}

QString TEtiquetaDAO::SqlGruposProduto()
{
    return QStringLiteral("SELECT * FROM FATGRUPOPROD");
}
