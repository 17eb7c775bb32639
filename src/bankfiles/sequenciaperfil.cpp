#include "sequenciaperfil.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QRegularExpression>

namespace sequenciaperfil {

// Another workstation taking a number of the same profile makes ours wait and
// then meet its change: the statement alone is run again, the transaction
// stays as it was.
constexpr int kTentativas = 20;

void ConfereNomes(std::initializer_list<const QString*> nomes)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    for (const QString* nome : nomes) {
        if (!identificador.match(*nome).hasMatch())
            throw EKxError(QStringLiteral("Nome inválido: \"%1\".").arg(*nome));
    }
}

template <class F>
auto RepeteNaDisputa(F trabalho) -> decltype(trabalho())
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            return trabalho();
        } catch (const EKxDatabaseError& erro) {
            if (!erro.IsUpdateConflict() || tentativa >= kTentativas)
                throw;
        }
    }
}

qint64 Numero(const QVector<kxsql::TRow>& linhas, const QString& tabela, qint64 chave)
{
    if (linhas.isEmpty() || linhas.first().isEmpty() || linhas.first().first().isNull())
        throw EKxError(QStringLiteral("-O registro %1 de %2 não existe mais.").arg(chave).arg(tabela));
    return linhas.first().first().toLongLong();
}

TKxConnection* Conexao(TKxConnection* conexao)
{
    return conexao ? conexao : TKxConnection::GetDefault();
}

}  // namespace sequenciaperfil

qint64 TSequenciaPerfil::Autonoma(TKxConnection* conexao, const QString& tabela, qint64 chave)
{
    using namespace sequenciaperfil;
    conexao = Conexao(conexao);
    return RepeteNaDisputa([&] {
        // The procedure commits on its own: a writing transaction is all it asks of ours.
        kxsql::TTransacaoPropria tx(conexao);
        const qint64 numero =
            Numero(kxsql::Select(conexao, QStringLiteral("SELECT NUMERO FROM SP_PERFIL_PROXIMO_ARQUIVO(:TABELA, :CHAVE)"),
                                 {{QStringLiteral("TABELA"), tabela.toUpper()}, {QStringLiteral("CHAVE"), chave}}),
                   tabela, chave);
        tx.Commit();
        return numero;
    });
}

qint64 TSequenciaPerfil::NaTransacao(TKxConnection* conexao, const QString& tabela, const QString& campoChave,
                                     qint64 chave, const QString& campo)
{
    using namespace sequenciaperfil;
    ConfereNomes({&tabela, &campoChave, &campo});
    conexao = Conexao(conexao);
    const QVariantMap params{{QStringLiteral("CHAVE"), chave}};
    kxsql::TTransacaoPropria tx(conexao);
    const qint64 alterados = RepeteNaDisputa([&] {
        return kxsql::Exec(conexao,
                           QStringLiteral("UPDATE %1 SET %3 = COALESCE(%3, 0) + 1 WHERE %2 = :CHAVE")
                               .arg(tabela, campoChave, campo),
                           params);
    });
    if (alterados == 0)
        throw EKxError(QStringLiteral("-O registro %1 de %2 não existe mais.").arg(chave).arg(tabela));
    const qint64 numero = Numero(
        kxsql::Select(conexao, QStringLiteral("SELECT %3 FROM %1 WHERE %2 = :CHAVE").arg(tabela, campoChave, campo),
                      params),
        tabela, chave);
    tx.Commit();
    return numero;
}
