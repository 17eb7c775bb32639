/*
 * Answers the sales handle's database lookups: status lists for pickers, whether an order number
 * is free, whether an order has notes or its operation starts a workflow, the start of an order's
 * workflow process, and the password check for a supervisor's release. The helpers in
 * pedidosaidaconsultas run the queries and turn rows into strings or credential records. The
 * handle's methods only choose the filter or the parameters. IniciaProcesso finds the follow-up
 * rows that RegistraFollowUp writes by the note's opening text, so the two must keep the same
 * prefix.
 */
#include "pedidosaidahandle.h"

#include "pedidosaida.h"
#include "pedidosaidadao.h"

#include "cooperador.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "opernota.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "wfprocessohandle.h"
#include "kxsql.h"

namespace pedidosaidaconsultas {

// Returns two comma lists joined by a semicolon, codes first, in key order. For example, rows (1,
// "A ") and (2, "B") give "1,2;A,B", and no rows give ";". The filter is pasted after WHERE as it
// stands, so the caller must pass a complete condition.
QString ListaStatus(const QString& filtroSql)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT PK_PEDIDOSAIDASTATUS, DESCRICAO FROM "
                       "PEDIDOSAIDASTATUS WHERE ")
            + filtroSql + QStringLiteral(" ORDER BY PK_PEDIDOSAIDASTATUS"));
    QStringList codigos;
    QStringList descricoes;
    for (const kxsql::TRow& linha : linhas) {
        codigos << QString::number(kxsql::Key(linha[0]));
        descricoes << kxsql::Text(linha[1]).trimmed();
    }
    return codigos.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

// One user row as Credenciais reads it, filled by position from the LOGIN, SENHA, STATUS,
// TROCARSENHA columns of the query it is given.
struct TCredencial {
    QString Login;
    QString Senha;
    QString Status;
    QString TrocarSenha;
};

// Login as the users' register keeps it: upper case, no spaces.
QString NormalizaLogin(const QString& login)
{
    QString texto = login.trimmed().toUpper();
    texto.remove(QLatin1Char(' '));
    return texto;
}

// "1" marks an inactive user.
bool Ativo(const TCredencial& credencial)
{
    return credencial.Status.trimmed() != QLatin1String("1");
}

// Returns true as soon as one active candidate with a matching login accepts the password. The
// stored login is normalized here; the typed login must already be normalized by the caller.
bool Confere(const QVector<TCredencial>& candidatos, const QString& login, const QString& senha)
{
    for (const TCredencial& candidato : candidatos) {
        // A password still to be changed is a known one (the shipped
        // administrator's): it proves nothing.
        if (!Ativo(candidato) || NormalizaLogin(candidato.Login) != login
            || candidato.TrocarSenha.trimmed() == QLatin1String("1"))
            continue;
        if (TCooperador::ConfereSenha(senha, candidato.Senha))
            return true;
    }
    return false;
}

// The query must select login, password, status and the change-password flag in that order,
// because rows become TCredencial by position. An empty result gives an empty list.
QVector<TCredencial> Credenciais(const QString& sql, const QVariantMap& params)
{
    QVector<TCredencial> lista;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql, params))
        lista.append({kxsql::Text(linha[0]), kxsql::Text(linha[1]), kxsql::Text(linha[2]), kxsql::Text(linha[3])});
    return lista;
}

} // namespace pedidosaidaconsultas

TPedidoSaidaHandle::THooks TPedidoSaidaHandle::Hooks;

const QString TPedidoSaidaHandle::MsgUsuarioSenhaInvalidos
    = QStringLiteral("Usuario Ou Senha Invalidos para a Liberação.");
const QString TPedidoSaidaHandle::MsgFalhaLotes = QStringLiteral("Houve uma falha na movimentação dos lotes,\r\nEsse "
                                                                 "lançamento não será liberado. Tente novamente.");
const QString TPedidoSaidaHandle::MsgStatusNaoPermiteCancelamento
    = QStringLiteral("-O status do pedido não permite cancelamento!");

void TPedidoSaidaHandle::ListaStatusPedido(QString& lista)
{
    // The order list and the quotation list differ only in the filter handed to ListaStatus; both
    // return the string format ListaStatus builds.
    lista = pedidosaidaconsultas::ListaStatus(QStringLiteral("PK_PEDIDOSAIDASTATUS <> 8"));
}

void TPedidoSaidaHandle::ListaStatusOrcamento(QString& lista)
{
    lista = pedidosaidaconsultas::ListaStatus(QStringLiteral("PK_PEDIDOSAIDASTATUS IN (1, 2, 3, 7, 8, 9, 10, 11)"));
}

bool TPedidoSaidaHandle::PedidoPossuiNotas(qint64 pedido)
{
    return TPedidoSaidaDAO::PossuiNotasGeradas(pedido);
}

bool TPedidoSaidaHandle::NumeroPedidoDisponivel(const QString& numero, int empresa)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PS.PK_PEDIDONOTA FROM PEDIDOSAIDA PS "
                       "INNER JOIN PEDIDONOTA PN ON (PS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA) "
                       "WHERE (PN.TIPODOCUMENTO = '2') AND (PN.NUMERO = :NUMERO) AND "
                       "(PN.FK_EMPRESA = :EMPRESA)"),
        {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("EMPRESA"), empresa}});
    // The number is free when no document of kind '2' in that company already uses it; only the
    // first match is fetched.
    return linhas.isEmpty();
}

bool TPedidoSaidaHandle::OperacaoGeraWorkflow(int operacao)
{
    // Only a first value that is exactly "1" after trimming counts as yes; a null or missing value
    // counts as no.
    return TPedidoSaidaDAO::SqlGeraWorkflow(operacao).PrimeiroValor().toString().trimmed() == QLatin1String("1");
}

void TPedidoSaidaHandle::IniciaProcesso(TPedidoSaida& pedido)
{
    TOperNota* operacao = pedido.GetOperNota();
    // When there is no operation, or the operation has no process, the order is left untouched and
    // no message is shown.
    if (!operacao || operacao->IsEmpty())
        return;
    const int processo = operacao->GetFieldAsInteger(TOperNota::Fk_Processo);
    if (processo <= 0)
        return;
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QVector<kxsql::TRow> descricao = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT DESCRICAO FROM WFPROCESSO WHERE PK_PROCESSO = :PROCESSO"),
        {{QStringLiteral("PROCESSO"), processo}});
    // Uses the process number when the description row is missing. This prefix must stay the same
    // as the STARTING WITH text below, or a process already started would be recorded again.
    const QString texto = QStringLiteral("Iniciada a etapa 1 do Processo: ")
        + (descricao.isEmpty() ? QString::number(processo) : kxsql::Text(descricao[0][0]).trimmed());
    // The process has started once its first stage was recorded on the order
    // (the follow-up link keeps the order in PK_ORIGEM and its kind in
    // PK_ORIGEMDOC, as RegistraFollowUp writes them).
    const QVector<kxsql::TRow> iniciado = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 F.PK_FOLLOWUP FROM ALLFOLLOWUP F "
                       "INNER JOIN ALLFOLLOWUPLINK L ON (L.FK_FOLLOWUP = F.PK_FOLLOWUP) "
                       "WHERE L.PK_ORIGEM = :PEDIDO AND L.PK_ORIGEMDOC = :TIPO AND F.OBS "
                       "STARTING WITH :TEXTO"),
        {{QStringLiteral("PEDIDO"), chave}, {QStringLiteral("TIPO"), TWfProcessoHandle::TipoDocPedido},
            {QStringLiteral("TEXTO"), QStringLiteral("Iniciada a etapa 1 do Processo: ")}});
    if (!iniciado.isEmpty()) {
        Mensagem(QStringLiteral("Processo já iniciado."));
        return;
    }
    // The same text is both the follow-up note and the message shown to the user.
    TWfProcessoHandle::RegistraFollowUp(chave, pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor),
        TWfProcessoHandle::HistoricoPadrao, QDateTime(), texto);
    Mensagem(texto);
}

bool TPedidoSaidaHandle::ValidaLiberacaoSupervisor(const QString& login, const QString& senha, qint64 pedido)
{
    using namespace pedidosaidaconsultas;
    // A login that is empty after trimming and removing spaces is refused before any query runs.
    const QString loginDigitado = NormalizaLogin(login);
    if (loginDigitado.isEmpty())
        return false;
    // The author is the user on the oldest insert entry for this order in the change log. PK is
    // stored there as text, so the key is passed as a string. When no entry exists, the logged
    // user is taken as the author.
    const QVector<kxsql::TRow> autorLog = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 FK_COOPERADOR FROM LOGTABLE WHERE "
                       "TABLENAME = 'PEDIDOSAIDA' "
                       "AND OPERACAO = 'I' AND PK = :PK ORDER BY PK_LOGTABLE"),
        {{QStringLiteral("PK"), QString::number(pedido)}});
    qint64 autor = autorLog.isEmpty() ? 0 : kxsql::Key(autorLog[0][0]);
    if (autor <= 0)
        autor = RunTimeSession()->GetERPInfo()->IdCooperador;

    // Supervisors are the users that WFCOOPERADORSUB places above the author.
    const QVector<TCredencial> supervisores
        = Credenciais(QStringLiteral("SELECT C.LOGIN, C.SENHA, C.STATUS, C.TROCARSENHA FROM WFCOOPERADORSUB S "
                                     "INNER JOIN WFCOOPERADOR C ON (S.FK_COOPERADOR = C.PK_COOPERADOR) "
                                     "WHERE S.FK_COOPERADORSUB = :AUTOR"),
            {{QStringLiteral("AUTOR"), autor}});
    // The check is limited to the supervisors only when at least one of them is active. A list of
    // only inactive supervisors, or no supervisors, falls through to the administrators.
    bool algumAtivo = false;
    for (const TCredencial& supervisor : supervisores)
        algumAtivo = algumAtivo || Ativo(supervisor);
    if (algumAtivo)
        return Confere(supervisores, loginDigitado, senha);

    // Nobody above the author: an administrator of the program answers
    // for the release, with his own password; no login passes by name.
    const QVector<TCredencial> administradores
        = Credenciais(QStringLiteral("SELECT LOGIN, SENHA, STATUS, TROCARSENHA FROM WFCOOPERADOR WHERE STATUS = '2'"), {});
    return Confere(administradores, loginDigitado, senha);
}
