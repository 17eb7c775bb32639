#include "localestoqueterceiros.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

std::optional<int> TLocalEstoqueTerceiros::Tipo(int local)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT TIPO FROM FATLOCALESTOQUETERCEIROS WHERE FK_LOCALESTOQUE = :LOCAL"),
                      {{QStringLiteral("LOCAL"), local}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return std::nullopt;
    return int(kxsql::Key(linhas[0][0]));
}

void TLocalEstoqueTerceiros::Marca(int local, int tipo)
{
    if (local <= 0)
        throw EKxError(QStringLiteral("-Escolha o local de estoque."));
    if (tipo < 0 || tipo > 5)
        throw EKxError(QStringLiteral("-Tipo de local inválido: %1.").arg(tipo));
    TKxConnection* conexao = GetDefaultConnection();
    kxsql::Grava(conexao, [&] {
        const QVariantMap p{{QStringLiteral("LOCAL"), local}, {QStringLiteral("TIPO"), tipo}};
        if (kxsql::Exec(conexao,
                        QStringLiteral("UPDATE FATLOCALESTOQUETERCEIROS SET TIPO = :TIPO WHERE FK_LOCALESTOQUE = :LOCAL"),
                        p) == 0)
            kxsql::Exec(conexao,
                        QStringLiteral("INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (:LOCAL, :TIPO)"),
                        p);
    });
}

void TLocalEstoqueTerceiros::MarcaMovimentacao(int local, int tipo)
{
    if (tipo < 3 || tipo > 5)
        throw EKxError(QStringLiteral("-Tipo de local inválido: %1.").arg(tipo));
    kxsql::Grava(GetDefaultConnection(), [&] {
        const std::optional<int> atual = Tipo(local);
        if (atual && *atual >= 0 && *atual <= 2)
            throw EKxError(QStringLiteral("-Este local está marcado para o Livro de Inventário Modelo P7; "
                                          "altere-o na configuração do P7."));
        Marca(local, tipo);
    });
}

TSqlComando TLocalEstoqueTerceiros::SqlLocais(int empresa)
{
    return {QStringLiteral("SELECT * FROM FATLOCALESTOQUE WHERE FK_EMPRESAS = :EMPRESA ORDER BY DESCRICAO"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}
