/*
 * Looks up a municipality's key in ALLMUNICIPIO by name and state. Both inputs are trimmed and the
 * state is upper-cased, so a lookup that cannot match answers 0 without a query. Otherwise one
 * parameterised query runs through the connection's RunInTransaction, and its lambda writes the
 * result into chave.
 */
#include "localizamunicipio.h"

#include "fbstatement.h"
#include "kxconnection.h"

namespace LocalizaMunicipioImpl {

// The widths of ALLMUNICIPIO.MUNICIPIO and FK_UF: a longer text is no row of it.
constexpr int kNomeMaximo = 60;
constexpr int kUfMaximo = 2;

} // namespace LocalizaMunicipioImpl

qint64 LocalizaMunicipio(const QString& nome, const QString& uf, TKxConnection* connection)
{
    using namespace LocalizaMunicipioImpl;
    const QString municipio = nome.trimmed();
    const QString estado = uf.trimmed().toUpper();
    // Lengths are measured after trimming: " sp " passes as "SP", while "SPX" answers 0.
    if (municipio.isEmpty() || estado.isEmpty() || municipio.size() > kNomeMaximo || estado.size() > kUfMaximo)
        return 0;
    // A null connection falls back to the default one.
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    qint64 chave = 0;
    conexao->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbStatement statement(conexao->Database(), transaction);
            statement.Prepare(QStringLiteral("SELECT MIN(M.PK_MUNICIPIO) FROM ALLMUNICIPIO M "
                                             "WHERE M.MUNICIPIO COLLATE UNICODE_CI_AI = ? AND M.FK_UF = ?"));
            statement.SetParam(0, municipio);
            statement.SetParam(1, estado);
            statement.Execute();
            // MIN always yields one row and is NULL when nothing matches, so chave stays 0. If the
            // name occurs twice in a state, the smallest key wins.
            if (statement.Fetch() && !statement.Value(0).isNull())
                chave = statement.Value(0).toLongLong();
            statement.CloseCursor();
        },
        !conexao->InTransaction());
    return chave;
}
