/*
 * Checks money values against the approval levels stored for each user and kind of level, reading
 * the database on every call. A kind counts as in use when WFALCADAUSO has any row for it; a kind
 * not in use lets every value pass. The Cooperador variants take any user, the others the one
 * logged in the access checker. VerificaOuSolicita chains the level check, an existing
 * authorisation from the authorisation checker and, with the user's consent, a new request built
 * there and handed to its request screen.
 */
#include "checkalcada.h"

#include "checkacess.h"
#include "checkautorizacao.h"
#include "kxsql.h"

#include "kxconnection.h"
#include "kxmessagesink.h"

#include <memory>


namespace {

// Brings a column value to money with four places: null gives 0.0000, a decimal is rescaled,
// anything else goes through a double.
TKxDecimal AlcadaDinheiro(const QVariant& value)
{
    if (value.isNull())
        return TKxDecimal(0, 4);
    if (value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>().Rescaled(4);
    return TKxDecimal::FromDouble(value.toDouble(), 4);
}

qint64 AlcadaLogado()
{
    // Before the access checker's Carrega this is its initial key, 0, which matches no user's
    // level.
    return CheckAcess()->IdCooperador();
}

// Builds the request for one document and opens the request screen.
bool AlcadaSolicita(int tipoAlcada, int tipoDoc, qint64 idDoc, const TKxDecimal& valor, const QString& numDoc,
              const QString& atividade, const QString& infoDoc)
{
    // The request replaces whatever document the shared authorisation checker held; the kind
    // travels with it so the request screen can offer only users whose level covers the value.
    TCheckAutorizacao* autorizacao = CheckAutorizacao();
    autorizacao->NovaSolicitacao(atividade, tipoDoc, QString(), tipoAlcada);
    autorizacao->AdicionaDocumento(idDoc, numDoc, valor, infoDoc);
    return autorizacao->EnviaSolicitacao();
}

} // namespace

TCheckAlcada::TCheckAlcada(TKxConnection* connection)
    : m_connection(connection)
{
}

TKxConnection* TCheckAlcada::Connection() const
{
    // The QPointer turns nil when the given connection is destroyed, so calls then fall back to
    // the default connection.
    return m_connection ? m_connection.data() : GetDefaultConnection();
}

bool TCheckAlcada::TipoEmUso(int tipoAlcada)
{
    // Any usage row for the kind, whatever its other columns, puts the kind in use.
    return !kxsql::Select(Connection(), QStringLiteral("SELECT PK_ALCADAUSO FROM WFALCADAUSO WHERE FK_ALCADATIPO = :TIPO"),
                   {{QStringLiteral("TIPO"), tipoAlcada}})
                .isEmpty();
}

bool TCheckAlcada::GetLimites(int tipoAlcada, TKxDecimal& inicio, TKxDecimal& final)
{
    return GetLimitesCooperador(AlcadaLogado(), tipoAlcada, inicio, final);
}

bool TCheckAlcada::GetLimitesCooperador(qint64 idCooperador, int tipoAlcada, TKxDecimal& inicio, TKxDecimal& final)
{
    // Zeroed first, so a false answer always leaves both limits at 0.0000.
    inicio = TKxDecimal(0, 4);
    final = TKxDecimal(0, 4);
    // A user holding several levels of a kind is judged by the first, in key order.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT A.INICIO, A.FINAL FROM WFALCADA A "
                       "JOIN WFALCADACOOPERADOR AC ON AC.FK_ALCADA = A.PK_ALCADA "
                       "WHERE AC.FK_COOPERADOR = :PK_COOPERADOR AND A.FK_ALCADATIPO = :PK_ALCADATIPO "
                       "AND EXISTS (SELECT 1 FROM WFALCADAUSO U WHERE U.FK_ALCADATIPO = A.FK_ALCADATIPO) "
                       "ORDER BY A.PK_ALCADA"),
        {{QStringLiteral("PK_COOPERADOR"), idCooperador}, {QStringLiteral("PK_ALCADATIPO"), tipoAlcada}});
    if (rows.isEmpty())
        return false;
    inicio = AlcadaDinheiro(rows[0][0]);
    final = AlcadaDinheiro(rows[0][1]);
    return true;
}

bool TCheckAlcada::ValorNaAlcada(int tipoAlcada, const TKxDecimal& valor)
{
    return ValorNaAlcadaCooperador(AlcadaLogado(), tipoAlcada, valor);
}

bool TCheckAlcada::ValorNaAlcadaCooperador(qint64 idCooperador, int tipoAlcada, const TKxDecimal& valor)
{
    // A kind not in use passes without touching Mensagem, which then still holds the outcome of an
    // earlier check.
    if (!TipoEmUso(tipoAlcada))
        return true;
    // Set before the lookup so that a user holding no level of the kind ends with this message.
    Mensagem = QStringLiteral("Colaborador não tem Alçada para executar a atividade!");
    TKxDecimal inicio, final;
    if (!GetLimitesCooperador(idCooperador, tipoAlcada, inicio, final))
        return false;
    // Both ends are inclusive: with a range of 100 to 500, 500 passes, 600 fails here and 50 fails
    // below.
    if (final < valor) {
        Mensagem = QStringLiteral("A Alçada do Colaborador está a baixo do valor em questão!");
        return false;
    }
    if (valor < inicio) {
        Mensagem = QStringLiteral("A Alçada do Colaborador está a cima valor em questão!");
        return false;
    }
    Mensagem = QStringLiteral("Ok! Valor está dentro da Alçada do Colaborador.");
    return true;
}

bool TCheckAlcada::VerificaOuSolicita(int tipoAlcada, int tipoDoc, qint64 idDoc, const TKxDecimal& valor,
                                      const QString& numDoc, const QString& atividade, const QString& infoDoc,
                                      bool pergunta)
{
    // Authorisations are asked with value 0, so they pass only when every request this user sent
    // for the document has its own grant.
    if (ValorNaAlcada(tipoAlcada, valor))
        return true;
    if (CheckAutorizacao()->Autorizado(idDoc, tipoDoc, atividade, 0))
        return true;
    // Only a Yes answer builds and sends the request; what the request screen returns is ignored
    // and the gate still answers false.
    if (pergunta
        && CaixaMensagem(QStringLiteral("Você não tem Alçada para realizar está tarefa. Deseja Solicitar Autorização?"),
                         QStringLiteral("Atenção"), MB_ICONQUESTION, MB_YESNO)
            == IDYES)
        AlcadaSolicita(tipoAlcada, tipoDoc, idDoc, valor, numDoc, atividade, infoDoc);
    return false;
}

bool TCheckAlcada::ColaboradoresNaAlcada(QVector<TNomeChave>& lista, int tipoAlcada, const TKxDecimal& menor,
                                         const TKxDecimal& maior)
{
    // True here means nothing restricts the choice, not that anyone was found.
    if (!TipoEmUso(tipoAlcada)) {
        Mensagem = QStringLiteral("Tipo de Alçada (%1) não está em uso").arg(tipoAlcada);
        return true;
    }
    // A level encloses the range when it starts at or below menor and ends at or above maior: for
    // 100 to 250, a level of 50 to 300 qualifies and one of 150 to 300 does not.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT AC.FK_COOPERADOR, C.NOME FROM WFALCADACOOPERADOR AC "
                       "JOIN WFALCADA A ON A.PK_ALCADA = AC.FK_ALCADA "
                       "JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = AC.FK_COOPERADOR "
                       "WHERE A.FK_ALCADATIPO = :TIPO "
                       "AND EXISTS (SELECT 1 FROM WFALCADAUSO U WHERE U.FK_ALCADATIPO = A.FK_ALCADATIPO) "
                       "AND A.INICIO <= :VALORINICIAL AND A.FINAL >= :VALORFINAL "
                       "ORDER BY C.NOME, AC.FK_COOPERADOR"),
        {{QStringLiteral("TIPO"), tipoAlcada},
         {QStringLiteral("VALORINICIAL"), QVariant::fromValue(menor)},
         {QStringLiteral("VALORFINAL"), QVariant::fromValue(maior)}});
    // Counts rows, so a user holding several qualifying levels of the kind is counted and listed
    // once for each.
    Mensagem = QStringLiteral("Existe %1 Colaboradores que estão dentro da Alçada desejada!").arg(rows.size());
    lista.clear();
    for (const kxsql::TRow& row : rows)
        lista.append({kxsql::Text(row[1]), kxsql::Key(row[0])});
    return !rows.isEmpty();
}

namespace {
std::unique_ptr<TCheckAlcada> g_checkAlcada;
}

TCheckAlcada* CheckAlcada()
{
    // Created lazily on the default connection; after FreeCheckAlcada the next call builds a new
    // one.
    if (!g_checkAlcada)
        g_checkAlcada = std::make_unique<TCheckAlcada>();
    return g_checkAlcada.get();
}

void FreeCheckAlcada()
{
    g_checkAlcada.reset();
}
