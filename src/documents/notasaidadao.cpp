#include "notasaidadao.h"

#include "nota.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <limits>
#include <optional>

namespace numeracaonota {

const QString SerieRPS = QStringLiteral("RPS");

// How many times a statement that met another workstation's committed change
// to the counter row is run again. Each try first waits for that workstation
// to end its transaction, so this bounds waits, not a busy loop.
constexpr int kTentativasConflito = 200;

TKxConnection* Conexao(TKxConnection* conexao)
{
    return conexao ? conexao : GetDefaultConnection();
}

// A number read or advanced outside the transaction that saves the note could
// be given again by the time the note is saved: refuse it loudly.
void ExigeTransacao(TKxConnection* conexao, const char* metodo)
{
    if (!conexao->InTransaction())
        throw EKxError(QStringLiteral("A numeração de notas (%1) deve rodar dentro da transação que grava a nota.")
                           .arg(QLatin1String(metodo)));
}

// Runs `work` again when it meets a row another transaction changed and
// committed while this one waited on its lock: with read committed the
// statement, run again, reads the committed value and takes the lock. Only
// the failed statement is undone; the caller's transaction goes on.
template <class F>
auto ComEspera(F work) -> decltype(work())
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            return work();
        } catch (const EKxDatabaseError& error) {
            if (!error.IsUpdateConflict() || tentativa >= kTentativasConflito)
                throw;
        }
    }
}

// A note number as a positive integer the counter can hold; empty otherwise.
std::optional<int> NumeroValido(const QString& numero)
{
    const QString texto = numero.trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong valor = texto.toLongLong(&ok);
    // The counter takes the number + 1, so the largest integer is left out.
    if (!ok || valor < 1 || valor >= std::numeric_limits<int>::max())
        return std::nullopt;
    return int(valor);
}

[[noreturn]] void RecusaNumeroInvalido(const QString& numero)
{
    throw EKxError(QStringLiteral("-Número de nota inválido para a série: ") + numero);
}

QVector<kxsql::TRow> SelecionaContadorComLock(TKxConnection* conexao, int empresa, const QString& serie)
{
    return ComEspera([&] {
        return kxsql::Select(conexao,
                             QStringLiteral("SELECT PK_SERIENOTAEMPRESA, PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                            "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE WITH LOCK"),
                             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie}});
    });
}

// Another own-issue note than `pedidoNota` carries the number in the series.
bool OutraNotaComNumero(TKxConnection* conexao, int empresa, const QString& serie, const QString& numero,
                        qint64 pedidoNota)
{
    return !kxsql::Select(conexao,
                          QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTA P "
                                         "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                         "LEFT JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                                         "WHERE P.FK_EMPRESA = :EMPRESA AND P.NUMERO = :NUMERO "
                                         "AND N.FK_SERIENOTA = :SERIE AND P.PK_PEDIDONOTA <> :NOTA "
                                         "AND (P.TIPODOCUMENTO = '4' OR (P.TIPODOCUMENTO = '3' "
                                         "AND COALESCE(E.EMISSAOPROPRIA, '0') = '1'))"),
                          {{QStringLiteral("EMPRESA"), empresa},
                           {QStringLiteral("NUMERO"), numero},
                           {QStringLiteral("SERIE"), serie},
                           {QStringLiteral("NOTA"), pedidoNota}})
                .isEmpty();
}

// Records the number as used by the note. The key of the table is what keeps
// two notes from one number: a concurrent issue of the same number waits for
// this transaction and then breaks the key. A note recording its own number
// again is no clash, and a number recorded without a note is claimed by the
// first note that records it, unless another note already carries it.
void RegistraNumeroUsado(TKxConnection* conexao, int empresa, const QString& serie, int numero, qint64 pedidoNota)
{
    const QVariantMap chave{{QStringLiteral("EMPRESA"), empresa},
                            {QStringLiteral("SERIE"), serie},
                            {QStringLiteral("NUMERO"), numero}};
    try {
        QVariantMap valores = chave;
        valores.insert(QStringLiteral("NOTA"), pedidoNota > 0 ? QVariant(pedidoNota) : QVariant());
        ComEspera([&] {
            kxsql::Exec(conexao,
                        QStringLiteral("INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO, FK_PEDIDONOTA) "
                                       "VALUES (:EMPRESA, :SERIE, :NUMERO, :NOTA)"),
                        valores);
        });
        return;
    } catch (const EKxDatabaseError& error) {
        if (!error.IsUniqueViolation())
            throw;
    }
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT FK_PEDIDONOTA FROM FATNUMERONOTAUSADO "
                       "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE AND NUMERO = :NUMERO"),
        chave);
    const qint64 dono = linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
    if (pedidoNota > 0 && dono == pedidoNota)
        return;
    if (pedidoNota > 0 && dono == 0 && !linhas.isEmpty()
        && !OutraNotaComNumero(conexao, empresa, serie, TNotaSaidaDAO::FormataNumero(numero), pedidoNota)) {
        QVariantMap valores = chave;
        valores.insert(QStringLiteral("NOTA"), pedidoNota);
        const qint64 tomadas = ComEspera([&] {
            return kxsql::Exec(conexao,
                               QStringLiteral("UPDATE FATNUMERONOTAUSADO SET FK_PEDIDONOTA = :NOTA "
                                              "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE "
                                              "AND NUMERO = :NUMERO AND FK_PEDIDONOTA IS NULL"),
                               valores);
        });
        if (tomadas == 1)
            return;
    }
    throw EKxError(QStringLiteral("-O número %1 da série %2 já foi usado por outra nota.")
                       .arg(TNotaSaidaDAO::FormataNumero(numero), serie));
}

// The counter moves to `proxima` unless it is already past it: counters only grow.
void AvancaContador(TKxConnection* conexao, int empresa, const QString& serie, int proxima)
{
    ComEspera([&] {
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATSERIENOTAEMPRESA "
                                   "SET PROXIMANOTA = MAXVALUE(COALESCE(PROXIMANOTA, 0), CAST(:PROXIMA AS INTEGER)) "
                                   "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE"),
                    {{QStringLiteral("PROXIMA"), proxima},
                     {QStringLiteral("EMPRESA"), empresa},
                     {QStringLiteral("SERIE"), serie}});
    });
}

} // namespace numeracaonota

QString TNotaSaidaDAO::FormataNumero(qint64 numero)
{
    return QString::number(numero).rightJustified(6, QLatin1Char('0'));
}

QString TNotaSaidaDAO::GetProximoNumeroNota(int empresa, const QString& serie, TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    const QString serieNota = serie.trimmed();
    QVector<kxsql::TRow> linhas;
    if (conexao->InTransaction())
        linhas = numeracaonota::SelecionaContadorComLock(conexao, empresa, serieNota);
    else
        linhas = kxsql::Select(conexao,
                               QStringLiteral("SELECT PK_SERIENOTAEMPRESA, PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                              "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE"),
                               {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serieNota}});
    return FormataNumero(linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][1]));
}

std::unique_ptr<TKxDataSet> TNotaSaidaDAO::SelecionaSerieComLock(int empresa, const QString& serie,
                                                                TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    numeracaonota::ExigeTransacao(conexao, "SelecionaSerieComLock");
    const TSqlComando comando{QStringLiteral("SELECT PK_SERIENOTAEMPRESA, PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                             "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE WITH LOCK"),
                              {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie.trimmed()}}};
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->SetConnection(conexao);
    numeracaonota::ComEspera([&] {
        query->Close();
        query->Open();
    });
    return query;
}

QString TNotaSaidaDAO::ProximoNumeroLivreComLock(int empresa, const QString& serie, TKxConnection* conexao)
{
    std::unique_ptr<TKxDataSet> contador = SelecionaSerieComLock(empresa, serie, conexao);
    if (!contador || contador->IsEmpty())
        return QString();
    TKxField* proxima = contador->FieldByName(QStringLiteral("PROXIMANOTA"));
    qint64 numero = proxima->IsNull() ? 1 : proxima->AsLargeInt();
    if (numero < 1)
        numero = 1;
    while (NumeroJaUsado(empresa, serie, FormataNumero(numero), conexao))
        ++numero;
    return FormataNumero(numero);
}

bool TNotaSaidaDAO::NumeroJaUsado(int empresa, const QString& serie, const QString& numero, TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    const std::optional<int> valor = numeracaonota::NumeroValido(numero);
    // Any own-issue note of that number counts, not only the newest order/note
    // carrying it: a supplier's note entered later with the same number must
    // not free a number the company already issued.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM FATNUMERONOTAUSADO U WHERE U.FK_EMPRESA = :EMPRESA "
                       "AND U.FK_SERIENOTA = :SERIE AND U.NUMERO = :VALOR), "
                       "(SELECT COUNT(*) FROM PEDIDONOTA P JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "LEFT JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "WHERE P.FK_EMPRESA = :EMPRESA AND P.NUMERO = :NUMERO AND N.FK_SERIENOTA = :SERIE "
                       "AND (P.TIPODOCUMENTO = '4' OR (P.TIPODOCUMENTO = '3' "
                       "AND COALESCE(E.EMISSAOPROPRIA, '0') = '1'))) FROM RDB$DATABASE"),
        {{QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("SERIE"), serie.trimmed()},
         {QStringLiteral("VALOR"), valor ? QVariant(*valor) : QVariant()},
         {QStringLiteral("NUMERO"), numero}});
    return !linhas.isEmpty() && (kxsql::Key(linhas[0][0]) > 0 || kxsql::Key(linhas[0][1]) > 0);
}

void TNotaSaidaDAO::AvancaNumeroSerie(TNota* nota)
{
    if (!nota)
        return;
    AvancaNumeroSerie(nota->GetFieldAsInteger(TPedidoNota::fk_empresa), nota->GetFieldAsString(TNota::fk_serieNota),
                      nota->GetFieldAsString(TPedidoNota::numero),
                      nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota));
}

void TNotaSaidaDAO::AvancaNumeroSerie(int empresa, const QString& serie, const QString& numero, qint64 pedidoNota,
                                      TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    numeracaonota::ExigeTransacao(conexao, "AvancaNumeroSerie");
    const std::optional<int> valor = numeracaonota::NumeroValido(numero);
    if (!valor)
        numeracaonota::RecusaNumeroInvalido(numero);
    const QString serieNota = serie.trimmed();
    numeracaonota::RegistraNumeroUsado(conexao, empresa, serieNota, *valor, pedidoNota);
    numeracaonota::AvancaContador(conexao, empresa, serieNota, *valor + 1);
    // The following series is told the number itself: its own next note
    // starts from the one just issued here.
    const QString seguinte = GetSerieSeguinte(serieNota, conexao);
    // A series named as its own follower would be set back to the number just used.
    if (!seguinte.isEmpty() && seguinte != serieNota) {
        numeracaonota::ComEspera([&] {
            kxsql::Exec(conexao,
                        QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = :NUMERO "
                                       "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE"),
                        {{QStringLiteral("NUMERO"), *valor},
                         {QStringLiteral("EMPRESA"), empresa},
                         {QStringLiteral("SERIE"), seguinte}});
        });
    }
}

void TNotaSaidaDAO::AvancaNumeroSerieDireto(int numero, const QString& serie, int empresa, qint64 pedidoNota,
                                            TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    numeracaonota::ExigeTransacao(conexao, "AvancaNumeroSerieDireto");
    if (numero < 1 || numero == std::numeric_limits<int>::max())
        numeracaonota::RecusaNumeroInvalido(QString::number(numero));
    const QString serieNota = serie.trimmed();
    // The failure goes on to the caller, whose issue must roll back: a note
    // kept with the counter left behind it would see its number given again.
    // Refusals are shown as they stand; the other errors say what failed, and
    // a database error keeps its codes so the caller can tell a conflict.
    const QString contexto = QStringLiteral("Houve um erro ao salvar o número da Nota. ");
    try {
        numeracaonota::RegistraNumeroUsado(conexao, empresa, serieNota, numero, pedidoNota);
        numeracaonota::AvancaContador(conexao, empresa, serieNota, numero + 1);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxDatabaseError& error) {
        throw EKxDatabaseError(contexto + error.Message(), error.ServerMessage(), error.GdsCodes(), error.SqlCode(),
                               error.SqlState());
    } catch (const EKxError& error) {
        if (error.IsRefusal())
            throw;
        throw EKxError(contexto + error.Message());
    }
}

int TNotaSaidaDAO::NumeraRPS(TNota* nota)
{
    if (!nota)
        return 0;
    return NumeraRPS(nota->GetFieldAsInteger(TPedidoNota::fk_empresa),
                     nota->GetFieldAsInteger(TPedidoNota::pk_pedidoNota));
}

int TNotaSaidaDAO::NumeraRPS(int empresa, qint64 pedidoNota, TKxConnection* conexao)
{
    conexao = numeracaonota::Conexao(conexao);
    numeracaonota::ExigeTransacao(conexao, "NumeraRPS");
    const QVector<kxsql::TRow> linhas = numeracaonota::ComEspera([&] {
        return kxsql::Select(conexao,
                             QStringLiteral("SELECT PK_SERIENOTAEMPRESA, PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                            "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE "
                                            "AND PROXIMANOTA IS NOT NULL WITH LOCK"),
                             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), numeracaonota::SerieRPS}});
    });
    if (linhas.isEmpty())
        return 0;
    const qint64 chave = kxsql::Key(linhas[0][0]);
    qint64 numero = kxsql::Key(linhas[0][1]);
    if (numero <= 0)
        return 0;
    // A receipt number recorded by an earlier issue is passed over, as note
    // numbers are, rather than refused at every issue.
    while (numero < std::numeric_limits<int>::max()
           && !kxsql::Select(conexao,
                             QStringLiteral("SELECT 1 FROM FATNUMERONOTAUSADO WHERE FK_EMPRESA = :EMPRESA "
                                            "AND FK_SERIENOTA = :SERIE AND NUMERO = :NUMERO"),
                             {{QStringLiteral("EMPRESA"), empresa},
                              {QStringLiteral("SERIE"), numeracaonota::SerieRPS},
                              {QStringLiteral("NUMERO"), numero}})
                   .isEmpty())
        ++numero;
    if (numero >= std::numeric_limits<int>::max())
        numeracaonota::RecusaNumeroInvalido(QString::number(numero));
    numeracaonota::RegistraNumeroUsado(conexao, empresa, numeracaonota::SerieRPS, int(numero), pedidoNota);
    // A receipt number given to a note not saved would be skipped without a trace.
    if (kxsql::Exec(conexao, QStringLiteral("UPDATE NOTA SET NUMERORECIBO = :NUMERO WHERE PK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NUMERO"), QString::number(numero)}, {QStringLiteral("NOTA"), pedidoNota}})
        != 1)
        throw EKxError(QStringLiteral("A nota %1 não está gravada: o número de RPS não pode ser dado a ela.")
                           .arg(pedidoNota));
    kxsql::Exec(conexao,
                QStringLiteral("UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = :PROXIMA "
                               "WHERE PK_SERIENOTAEMPRESA = :CHAVE"),
                {{QStringLiteral("PROXIMA"), numero + 1}, {QStringLiteral("CHAVE"), chave}});
    return int(numero);
}

QString TNotaSaidaDAO::GetSerieSeguinte(const QString& serie, TKxConnection* conexao)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(numeracaonota::Conexao(conexao),
                      QStringLiteral("SELECT FIRST 1 PK_SERIENOTA FROM FATSERIENOTA WHERE FK_SERIE = :SERIE "
                                     "ORDER BY PK_SERIENOTA"),
                      {{QStringLiteral("SERIE"), serie.trimmed()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

TSqlComando TNotaSaidaDAO::GetModeloSerie(const QString& serie)
{
    return {QStringLiteral("SELECT MODELODOCTO, SERIE FROM FATSERIENOTA WHERE PK_SERIENOTA = :SERIE"),
            {{QStringLiteral("SERIE"), serie.trimmed()}}};
}
