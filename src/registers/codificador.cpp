#include "codificador.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessfieldinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

namespace codificador {

constexpr int kLarguraSequencia = 4;
constexpr int kSequenciaMaxima = 9999;
constexpr int kLarguraPrefixo = 11;

bool SoDigitos(const QString& texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace codificador

TCodificador::TCodificador(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(DESCRICAO);
    // A code wider than its positions would shift every part after it.
    SetFieldValidateEvent(CODIGO, [this](TBusinessFieldInfo* info) {
        TKxField* codigo = info->Field();
        if (!codigo || codigo->IsNull())
            return true;
        const int tabela = GetFieldAsInteger(TIPO);
        const qint64 valor = codigo->AsLargeInt();
        if (valor >= 0 && valor <= CodigoMaximo(tabela))
            return true;
        AddValidationMessage(CODIGO, QStringLiteral("-O código deve estar entre 0 e %1!").arg(CodigoMaximo(tabela)));
        return false;
    });
}

TCodificador::~TCodificador() = default;

void TCodificador::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdutoCodificador"));
    info->KeyField = QStringLiteral("pk_ProdutoCodificador");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_ProdutoCodificador"), QStringLiteral("TIPO"), QStringLiteral("CODIGO"),
               QStringLiteral("DESCRICAO")});
}

int TCodificador::Largura(int tabela)
{
    return tabela == Item ? 5 : 2;
}

int TCodificador::CodigoMaximo(int tabela)
{
    return tabela == Item ? 99999 : 99;
}

int TCodificador::ProximoCodigo(TKxConnection* connection, int tabela)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(connection, QStringLiteral("SELECT MAX(CODIGO) FROM FATPRODUTOCODIFICADOR WHERE TIPO = :TIPO"),
                      {{QStringLiteral("TIPO"), tabela}});
    const qint64 ultimo = linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
    return ultimo != 0 ? int(ultimo + 1) : 1;
}

QString TCodificador::FormataParte(int tabela, const QString& codigo)
{
    bool ok = false;
    const qint64 valor = codigo.trimmed().toLongLong(&ok);
    return QStringLiteral("%1").arg(ok ? valor : 0, Largura(tabela), 10, QLatin1Char('0'));
}

QString TCodificador::GeraCodigo(TKxConnection* connection, const QString& prefixo)
{
    using namespace codificador;
    if (prefixo.size() != kLarguraPrefixo || !SoDigitos(prefixo))
        throw EKxError(QStringLiteral("-O prefixo ") + prefixo
                       + QStringLiteral(" não é válido: origem, tipo e marca com 2 dígitos e item com 5!"));
    // "_" stands for exactly one character: only keys of the prefix and four
    // more characters come back; those four must be digits to count.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        connection,
        QStringLiteral("SELECT PK_PRODUTO FROM FATPRODUTO WHERE PK_PRODUTO LIKE :PADRAO ORDER BY PK_PRODUTO DESC"),
        {{QStringLiteral("PADRAO"), prefixo + QString(kLarguraSequencia, QLatin1Char('_'))}});
    int ultimo = 0;
    for (const kxsql::TRow& linha : linhas) {
        const QString sequencia = kxsql::Text(linha.value(0)).mid(kLarguraPrefixo);
        if (sequencia.size() == kLarguraSequencia && SoDigitos(sequencia)) {
            ultimo = sequencia.toInt();
            break;
        }
    }
    if (ultimo >= kSequenciaMaxima)
        throw EKxError(QStringLiteral("-Não há mais códigos disponíveis para o prefixo ") + prefixo
                       + QStringLiteral("!"));
    return prefixo + QStringLiteral("%1").arg(ultimo + 1, kLarguraSequencia, 10, QLatin1Char('0'));
}

TSqlComando TCodificador::SqlPesquisa()
{
    return {QStringLiteral("select pk_ProdutoCodificador as Id, Codigo, Descricao, Tipo as Tabela "
                           "from FatProdutoCodificador"),
            {}};
}

TSqlComando TCodificador::SqlParte(int tabela, const QString& parte)
{
    // The part's name is one of the program's own four.
    QString sql = QStringLiteral("select descricao as \"Descrição\", codigo as ") + parte
                  + QStringLiteral(" from FatProdutoCodificador where Tipo = :TIPO");
    if (tabela == Marca || tabela == Item)
        sql += QStringLiteral(" order by descricao");
    return {sql, {{QStringLiteral("TIPO"), tabela}}};
}
