#include "finmovctacorr.h"

#include "findatas.h"
#include "finretry.h"
#include "fintransacta.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "ocorrenciamanager.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QTime>

const char* const TfinMovCtaCorr::OcorrGravacao = "GRAVAÇÃO DE MOVIMENTO EM CTAS. CORRENTES";
const char* const TfinMovCtaCorr::OcorrConciliado = "MOVIMENTO CONCILIADO";
const char* const TfinMovCtaCorr::OcorrConciliacaoCancelada = "conciliação cancelada no título";
const char* const TfinMovCtaCorr::OcorrEstorno = "ESTORNO DE TRANSFERÊNCIA ENTRE CONTAS CORRENTES";
const char* const TfinMovCtaCorr::OcorrTransferencia = "TRANSFERÊNCIA ENTRE CONTAS CORRENTES";

namespace finmovctacorr {

TKxConnection* Conexao(TKxConnection* connection)
{
    return connection ? connection : GetDefaultConnection();
}

qint64 UsuarioLogado()
{
    return RunTimeSession()->GetERPInfo()->IdCooperador;
}

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// An account key given as text must be a whole number before it reaches SQL.
qint64 ChaveConta(const QString& texto)
{
    bool ok = false;
    const qint64 chave = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("-Conta corrente inválida: \"%1\".").arg(texto));
    return chave;
}

TKxDecimal Decimal(const QVariant& value)
{
    if (value.isNull())
        return TKxDecimal();
    if (value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>();
    TKxDecimal result;
    TKxDecimal::TryParse(value.toString(), &result);
    return result;
}

// The movement key fields read from the validation data set.
struct TLinha {
    qint64 chave = 0;
    int situacao = 0;
    int origem = 0;
    qint64 origemId = 0;
    int tipoDoc = 0;
    qint64 conta = 0;
    QString tipoMovto;
};

TLinha LeLinha(TKxDataSet* ds)
{
    TLinha l;
    const auto inteiro = [ds](const char* nome) -> qint64 {
        TKxField* f = ds->FindField(QString::fromLatin1(nome));
        return f && !f->IsNull() ? f->AsLargeInt() : 0;
    };
    l.chave = inteiro("PK_MOVCTACORR");
    l.situacao = int(inteiro("FK_SITUACAO"));
    l.origem = int(inteiro("FK_ORIGEMDOC"));
    l.origemId = inteiro("FK_ORIGEMDOCID");
    l.tipoDoc = int(inteiro("FK_TIPODOC"));
    l.conta = inteiro("FK_CONTACORRENTE");
    if (TKxField* f = ds->FindField(QStringLiteral("TIPOMOVTO")))
        l.tipoMovto = f->AsString().trimmed();
    return l;
}

QString SituacaoDescrita(TKxConnection* c, int situacao)
{
    return TfinMovCtaCorr::DescricaoSituacao(situacao, c);
}

// The refusal of a change to a movement that is not open.
QString TextoRecusaAlteracao(TKxConnection* c, int situacao, int origem)
{
    return U("-Alteração não permitida!\r\nMovimento encontra-se na Situação de: \"") + SituacaoDescrita(c, situacao) +
           QLatin1String("\"") + U(", gerado por  \"") + TfinMovCtaCorr::DescricaoOrigemDoc(origem, c) +
           QLatin1String("\"");
}

// Marks the current row of the data set with the situation and date, the
// server date and the logged user, and posts it.
void MarcaLinha(TKxConnection* c, TKxDataSet* ds, int situacao, const QDate& conciliacao)
{
    if (ds->State() == dsBrowse)
        ds->Edit();
    ds->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(situacao);
    TKxField* dt = ds->FieldByName(QStringLiteral("DTCONCILIACAO"));
    if (conciliacao.isValid())
        dt->SetAsDate(conciliacao);
    else
        dt->Clear();
    ds->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDate(c->DATE());
    ds->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(UsuarioLogado());
}

} // namespace finmovctacorr

TfinMovCtaCorr::TfinMovCtaCorr() = default;

TfinMovCtaCorr::~TfinMovCtaCorr() = default;

void TfinMovCtaCorr::DefineEntity()
{
    SetTableName(QStringLiteral("finMovCtaCorr"));
    SetKeyField(QStringLiteral("PK_MOVCTACORR"));
    SetRefreshCache(true);
    m_transCta = TEntidadeCustom::Create<TfinTransCta>(this);
    m_movCtaImposto = TEntidadeCustom::Create<TfinMovCtaImposto>(this);
}

void TfinMovCtaCorr::Cleanup()
{
    m_transCta.reset();
    m_movCtaImposto.reset();
}

TfinTransCta* TfinMovCtaCorr::TransCta()
{
    EnsureDefined();
    return m_transCta.get();
}

TfinMovCtaImposto* TfinMovCtaCorr::MovCtaImposto()
{
    EnsureDefined();
    return m_movCtaImposto.get();
}

void TfinMovCtaCorr::Insert()
{
    TEntidadeCustom::Insert();
    DataSet()->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->SetAsString(QStringLiteral("1"));
}

void TfinMovCtaCorr::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };
    const auto texto = [this](const char* campo) {
        TKxField* f = GetValidQry()->FindField(QString::fromLatin1(campo));
        return f && !f->IsNull() ? f->AsString().trimmed() : QString();
    };
    const auto vazioOuZero = [&](const char* campo) {
        const QString v = texto(campo);
        return v.isEmpty() || v == QLatin1String("0");
    };

    if (checa("TIPOMOVTO")) {
        const QString tipo = texto("TIPOMOVTO");
        if (tipo != QLatin1String("C") && tipo != QLatin1String("D"))
            throw EKxError(finmovctacorr::U("-Movimento de \"") + tipo + finmovctacorr::U("\" Inválido !"));
    }
    if (checa("FK_CONTACORRENTE") && vazioOuZero("FK_CONTACORRENTE"))
        AddError(finmovctacorr::U("Obrigatório informar o Campo \"Conta Corrente\" !"), QStringLiteral("FK_ContaCorrente"));
    if (checa("FK_TIPODOC") && texto("FK_TIPODOC").isEmpty())
        AddError(finmovctacorr::U("Obrigatório informar o Campo \"Tipo Docto.\" !"), QStringLiteral("FK_TipoDoc"));
    if (checa("FK_SITUACAO")) {
        if (vazioOuZero("FK_SITUACAO"))
            AddError(finmovctacorr::U("O Campo \"Situação\" não foi gravado pelo Sistema!"), QStringLiteral("FK_SITUACAO"));
        else if (texto("FK_SITUACAO").toInt() == SitMovConciliado && texto("DTCONCILIACAO").isEmpty())
            AddError(finmovctacorr::U("O Campo \"Data Conciliação\" não foi gravado pelo Sistema!"), QStringLiteral("FK_SITUACAO"));
    }
    if (checa("VALORMOVTO")) {
        TKxField* f = GetValidQry()->FindField(QStringLiteral("VALORMOVTO"));
        if (!f || f->IsNull() || f->AsBCD().Sign() <= 0)
            AddError(finmovctacorr::U("Informe um valor p/ o Campo \"Valor do Movimento\" !"), QStringLiteral("ValorMovto"));
    }
    if (checa("DTMOVTO") && texto("DTMOVTO").isEmpty())
        AddError(finmovctacorr::U("Obrigatório informar o campo \"Data do Movimento\" !"), QStringLiteral("DtMovto"));
}

void TfinMovCtaCorr::AfterCommit()
{
    TKxField* conta = GetValidQry()->FindField(QStringLiteral("FK_CONTACORRENTE"));
    if (conta && !conta->IsNull())
        VerificaSaldoMinimo({QString::number(conta->AsLargeInt())}, Connection());
}

// --- checks on the current row

void TfinMovCtaCorr::RecusaAlteracao()
{
    const finmovctacorr::TLinha l = finmovctacorr::LeLinha(GetValidQry());
    throw EKxError(finmovctacorr::TextoRecusaAlteracao(Connection(), l.situacao, l.origem));
}

bool TfinMovCtaCorr::PodeAlterar()
{
    if (finmovctacorr::LeLinha(GetValidQry()).situacao != SitMovAberto)
        RecusaAlteracao();
    return true;
}

bool TfinMovCtaCorr::PodeExcluir()
{
    const finmovctacorr::TLinha l = finmovctacorr::LeLinha(GetValidQry());
    if (l.situacao == SitMovAberto && l.origem == OrigemManual)
        return true;
    QString modulo;
    if (l.tipoDoc == 500)
        modulo = finmovctacorr::U("Transferência Entre Contas Correntes");
    else if (l.tipoMovto == QLatin1String("C"))
        modulo = QStringLiteral("Ctas. Receber");
    else if (l.tipoMovto == QLatin1String("D"))
        modulo = QStringLiteral("Ctas. Pagar");
    const QString situacao = DescricaoSituacao(l.situacao, Connection());
    if (!modulo.isEmpty())
        throw EKxError(finmovctacorr::U("-Exclusão não permitida!\r\nLançamento gerado pelo módulo \"") + modulo +
                       finmovctacorr::U("\" na Situação de: \"") + situacao + QLatin1String("\""));
    throw EKxError(finmovctacorr::U("-Exclusão não permitida!\r\nLançamento em Situação de: \"") + situacao + QLatin1String("\""));
}

// --- reconciliation of the current row

bool TfinMovCtaCorr::Concilia(const QDate& data)
{
    TKxDataSet* ds = GetValidQry();
    const finmovctacorr::TLinha l = finmovctacorr::LeLinha(ds);
    // A reversed or cancelled movement reconciled would count in the balances again.
    if (l.situacao != SitMovAberto)
        RecusaAlteracao();
    const bool transferencia = l.tipoDoc == 500 && l.origem == OrigemTransferencia;
    const bool chequeTerceiro = l.tipoDoc == 180 && l.origem == OrigemCheque;
    if (chequeTerceiro && l.origemId == 0)
        throw EKxError(finmovctacorr::U("-Cheque não encontrado para conciliação !"));
    TKxConnection* c = Connection();
    // A failure in a transaction of our own leaves the row as it was read,
    // so that the same screen can try again.
    const bool propria = !c->InTransaction();
    const bool limpa = ds->State() == dsBrowse && ds->ChangeCount() == 0;
    try {
        TFinRetry::Executa(
            c,
            [&] {
                if (transferencia && !TransCta()->Load(l.origemId))
                    throw EKxError(finmovctacorr::U("-Transferência não encontrada para conciliação !"));
                finmovctacorr::MarcaLinha(c, ds, SitMovConciliado, data);
                ds->Post();
                ds->ApplyChanges(false);
                GravaOcorrencia(SitMovConciliado, finmovctacorr::U(OcorrConciliado));
                if (transferencia)
                    TransCta()->Concilia();
                if (chequeTerceiro)
                    kxsql::Exec(c,
                                QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = 4, "
                                               "DATACOMPENSACAO = :DATA, FK_CONTACORRENTE = :CONTA "
                                               "WHERE PK_CHEQUETERCEIRO = :CHEQUE"),
                                {{"DATA", data}, {"CONTA", l.conta}, {"CHEQUE", l.origemId}});
            },
            1);
    } catch (...) {
        if (propria && limpa)
            ds->CancelUpdates();
        throw;
    }
    return true;
}

bool TfinMovCtaCorr::CancelaConciliacao()
{
    TKxDataSet* ds = GetValidQry();
    const finmovctacorr::TLinha l = finmovctacorr::LeLinha(ds);
    if (l.situacao != SitMovConciliado)
        RecusaAlteracao();
    const bool transferencia = l.tipoDoc == 500 && l.origem == OrigemTransferencia;
    const bool chequeTerceiro = l.tipoDoc == 180 && l.origem == OrigemCheque;
    if (chequeTerceiro && l.origemId == 0)
        throw EKxError(finmovctacorr::U("-Cheque não encontrado para conciliação !"));
    TKxConnection* c = Connection();
    // A failure in a transaction of our own leaves the row as it was read,
    // so that the same screen can try again.
    const bool propria = !c->InTransaction();
    const bool limpa = ds->State() == dsBrowse && ds->ChangeCount() == 0;
    try {
        TFinRetry::Executa(
            c,
            [&] {
                if (transferencia && !TransCta()->Load(l.origemId))
                    throw EKxError(finmovctacorr::U("-Transferência não encontrada para cancelamento de conciliação !"));
                finmovctacorr::MarcaLinha(c, ds, SitMovAberto, QDate());
                ds->Post();
                ds->ApplyChanges(false);
                GravaOcorrencia(SitMovAberto, finmovctacorr::U(OcorrConciliacaoCancelada));
                if (transferencia)
                    TransCta()->CancelaConciliacao();
                if (chequeTerceiro)
                    kxsql::Exec(c,
                                QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = 2, "
                                               "DATACOMPENSACAO = NULL WHERE PK_CHEQUETERCEIRO = :CHEQUE"),
                                {{"CHEQUE", l.origemId}});
            },
            1);
    } catch (...) {
        if (propria && limpa)
            ds->CancelUpdates();
        throw;
    }
    return true;
}

void TfinMovCtaCorr::GravaOcorrencia(int situacao, const QString& texto)
{
    GravaOcorrenciaMovimento(finmovctacorr::LeLinha(GetValidQry()).chave, situacao, texto, Connection());
}

// --- operations by origin

bool TfinMovCtaCorr::EstornaMovimentosOrigem(int origemDoc, qint64 origemDocId, qint64 conta)
{
    TKxConnection* c = Connection();
    bool estornou = false;
    TFinRetry::Executa(c, [&] {
        estornou = false;
        const auto linhas = kxsql::Select(
            c,
            QStringLiteral("SELECT PK_MOVCTACORR, FK_SITUACAO, FK_ORIGEMDOC, NUMDOCTOORIGEM, FK_CONTACORRENTE "
                           "FROM FINMOVCTACORR WHERE FK_CONTACORRENTE = :CONTA AND FK_SITUACAO NOT IN (3, 4) "
                           "AND FK_ORIGEMDOC = :ORIGEM AND FK_ORIGEMDOCID = :ID ORDER BY PK_MOVCTACORR"),
            {{"CONTA", conta}, {"ORIGEM", origemDoc}, {"ID", origemDocId}});
        if (linhas.isEmpty())
            return;
        // Every row is checked before any changes, so a refusal leaves the
        // caller's transaction as it was.
        for (const kxsql::TRow& linha : linhas) {
            if (linha[1].toInt() == SitMovConciliado)
                throw EKxError(finmovctacorr::U("-Estorno não permitido ! Movimento já Conciliado !"));
        }
        const qint64 usuario = finmovctacorr::UsuarioLogado();
        for (const kxsql::TRow& linha : linhas) {
            // Another workstation may have reconciled it since the read.
            const qint64 mudou = kxsql::Exec(
                c,
                QStringLiteral("UPDATE FINMOVCTACORR SET FK_SITUACAO = 4, DTOCORRENCIA = CURRENT_DATE, "
                               "FK_USUARIOS = :USUARIO WHERE PK_MOVCTACORR = :K AND FK_SITUACAO = :SIT"),
                {{"USUARIO", usuario}, {"K", linha[0]}, {"SIT", linha[1]}});
            if (mudou != 1)
                throw EKxError(finmovctacorr::U("-Estorno não permitido ! Movimento já Conciliado !"));
            GravaOcorrenciaMovimento(kxsql::Key(linha[0]), SitMovEstornado, finmovctacorr::U(OcorrEstorno), c);
            if (linha[2].toInt() == OrigemCheque)
                CancelaCheques(kxsql::Text(linha[3]), kxsql::Key(linha[4]), c);
        }
        estornou = true;
    });
    return estornou;
}

bool TfinMovCtaCorr::ConciliaMovimentoOrigem(int origemDoc, qint64 origemDocId, qint64 conta, const QDate& data)
{
    TKxConnection* c = Connection();
    bool conciliou = false;
    try {
        TFinRetry::Executa(c, [&] {
            conciliou = false;
            const auto linhas = kxsql::Select(
                c,
                QStringLiteral("SELECT FIRST 1 PK_MOVCTACORR, FK_SITUACAO, FK_ORIGEMDOC FROM FINMOVCTACORR "
                               "WHERE FK_CONTACORRENTE = :CONTA AND FK_ORIGEMDOC = :ORIGEM "
                               "AND FK_ORIGEMDOCID = :ID ORDER BY PK_MOVCTACORR"),
                {{"CONTA", conta}, {"ORIGEM", origemDoc}, {"ID", origemDocId}});
            if (linhas.isEmpty())
                return;
            const int situacao = linhas[0][1].toInt();
            // A reversed or cancelled movement stays out of the balances.
            if (situacao != SitMovAberto && situacao != SitMovConciliado)
                throw EKxError(finmovctacorr::TextoRecusaAlteracao(c, situacao, linhas[0][2].toInt()));
            kxsql::Exec(c,
                        QStringLiteral("UPDATE FINMOVCTACORR SET FK_SITUACAO = 2, DTCONCILIACAO = :DATA, "
                                       "DTOCORRENCIA = CURRENT_DATE, FK_USUARIOS = :USUARIO "
                                       "WHERE PK_MOVCTACORR = :K"),
                        {{"DATA", data}, {"USUARIO", finmovctacorr::UsuarioLogado()}, {"K", linhas[0][0]}});
            GravaOcorrenciaMovimento(kxsql::Key(linhas[0][0]), SitMovConciliado, finmovctacorr::U(OcorrConciliado), c);
            conciliou = true;
        });
    } catch (const EKxError& e) {
        // The text keeps the server's words, so a caller's rerun still
        // recognises a lost race in it.
        throw EKxError(finmovctacorr::U("Erro na conciliação do movimento em contas correntes !\r\n>> ") + e.Message());
    }
    return conciliou;
}

// --- operations that need no row

void TfinMovCtaCorr::GravaOcorrenciaMovimento(qint64 movimento, int situacao, const QString& texto,
                                              TKxConnection* connection)
{
    TKxConnection* c = finmovctacorr::Conexao(connection);
    TFinRetry::Executa(
        c,
        [&] {
            kxsql::Exec(c,
                        QStringLiteral("INSERT INTO FINMOVCTAOCORRENCIA (PK_MOVCTAOCORRENCIA, FK_MOVCTACORR, "
                                       "FK_SITUACAO, FK_USUARIOS, DTOCORRENCIA, HROCORRENCIA, DESCRICAO) "
                                       "VALUES (:K, :MOV, :SIT, :USUARIO, CURRENT_DATE, :HORA, :TEXTO)"),
                        {{"K", c->NextID(QStringLiteral("FINMOVCTAOCORRENCIA"), false)},
                         {"MOV", movimento},
                         {"SIT", situacao},
                         {"USUARIO", finmovctacorr::UsuarioLogado()},
                         {"HORA", QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))},
                         {"TEXTO", texto}});
        },
        1);
}

void TfinMovCtaCorr::CancelaCheques(const QString& numCheque, qint64 conta, TKxConnection* connection)
{
    TKxConnection* c = finmovctacorr::Conexao(connection);
    TFinRetry::Executa(c, [&] {
        kxsql::Exec(c,
                    QStringLiteral("UPDATE FINCHEQUE SET SITUACAOCHEQUE = 3, DTCANCELAMENTO = CURRENT_DATE "
                                   "WHERE NUMCHEQUE = :NUMERO AND FK_CONTACORRENTE = :CONTA"),
                    {{"NUMERO", numCheque}, {"CONTA", conta}});
    });
}

QString TfinMovCtaCorr::DescricaoSituacao(int situacao, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(finmovctacorr::Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINSITUACAOMOVCTACORR "
                                                     "WHERE PK_SITUACAOMOVCTACORR = :K"),
                                      {{"K", situacao}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

QString TfinMovCtaCorr::DescricaoOrigemDoc(int origemDoc, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(finmovctacorr::Conexao(connection),
                                      QStringLiteral("SELECT DESCRICAO FROM FINORIGEMDOC WHERE PK_ORIGEMDOC = :K"),
                                      {{"K", origemDoc}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

QString TfinMovCtaCorr::BancoDaConta(qint64 conta, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(
        finmovctacorr::Conexao(connection),
        QStringLiteral("SELECT B.PK_BANCOS FROM ALLCONTACORRENTE C "
                       "JOIN ALLAGENCIABANCARIA A ON (A.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA) "
                       "JOIN ALLBANCOS B ON (B.PK_BANCOS = A.FK_BANCO) "
                       "JOIN ALLEMPRESAS E ON (E.PK_EMPRESAS = C.FK_EMPRESAS) "
                       "WHERE C.PK_CONTACORRENTE = :CONTA"),
        {{"CONTA", conta}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

QString TfinMovCtaCorr::NomeBanco(const QString& banco, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(finmovctacorr::Conexao(connection),
                                      // A typed code longer than the column simply matches nothing.
                                      QStringLiteral("SELECT NOME FROM VIEWALLBANCOS "
                                                     "WHERE PK_BANCOS = CAST(:BANCO AS VARCHAR(8191))"),
                                      {{"BANCO", banco}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

qint64 TfinMovCtaCorr::MunicipioCliFor(qint64 cliFor, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(finmovctacorr::Conexao(connection),
                                      QStringLiteral("SELECT FIRST 1 FK_MUNICIPIO FROM ALLENDCLIFOR "
                                                     "WHERE FK_CLIFOR = :K ORDER BY PK_ENDCLIFOR"),
                                      {{"K", cliFor}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}

QDate TfinMovCtaCorr::ProximoDiaUtil(bool prorroga, qint64 municipio, const QDate& data, TKxConnection* connection)
{
    if (!data.isValid())
        return data;
    // A holiday of the whole country or of the municipality moves the date
    // one day, then past the weekend.
    const auto linhas = kxsql::Select(finmovctacorr::Conexao(connection),
                                      QStringLiteral("SELECT FIRST 1 1 FROM ALLFERIADO WHERE DATA = :DATA "
                                                     "AND (COALESCE(FK_MUNICIPIO, 0) = 0 OR FK_MUNICIPIO = :MUNICIPIO)"),
                                      {{"DATA", data}, {"MUNICIPIO", municipio}});
    const int passo = prorroga ? 1 : -1;
    QDate dia = linhas.isEmpty() ? data : data.addDays(passo);
    while (dia.dayOfWeek() >= Qt::Saturday)
        dia = dia.addDays(passo);
    return dia;
}

// --- balances

namespace finmovctacorr {

// The open titles of an account forecast between two dates (both included),
// each day's sum rounded before it is added: receivables add, payables subtract.
TKxDecimal Previsto(TKxConnection* c, qint64 conta, const QDate& de, const QDate& ate)
{
    TKxDecimal total(0, 4);
    const auto soma = [&](const QString& sql, int sinal) {
        for (const kxsql::TRow& linha : kxsql::Select(c, sql, {{"CONTA", conta}, {"DE", de}, {"ATE", ate}})) {
            const TKxDecimal parcial = RoundValue(Decimal(linha[0]));
            total = sinal > 0 ? total + parcial : total - parcial;
        }
    };
    soma(QStringLiteral("SELECT SUM(COALESCE(VALORPARCELA, 0) - COALESCE(VALORRECEBIDO, 0)) FROM FINCREC "
                        "WHERE FK_SITUACAO NOT IN (3, 10) AND FK_CONTACORRENTE = :CONTA AND FK_ORIGEMDOC <> 0 "
                        "AND DTPREVISAOREC BETWEEN :DE AND :ATE GROUP BY DTPREVISAOREC"),
         1);
    soma(QStringLiteral("SELECT SUM(COALESCE(VALORPARCELA, 0) - COALESCE(VALORPAGO, 0)) FROM FINCPAG "
                        "WHERE FK_SITUACAO NOT IN (3, 10) AND FK_CONTACORRENTE = :CONTA AND FK_ORIGEMDOC <> 0 "
                        "AND DTPREVISAOPAG BETWEEN :DE AND :ATE GROUP BY DTPREVISAOPAG"),
         -1);
    return total;
}

// Hides the wait box however the read ends.
class TEsperaSaldo final {
public:
    TEsperaSaldo() { KxWaitShow(QStringLiteral("Calculando Saldo Inicial em Contas Correntes ...")); }
    ~TEsperaSaldo() { KxWaitHide(); }
    TEsperaSaldo(const TEsperaSaldo&) = delete;
    TEsperaSaldo& operator=(const TEsperaSaldo&) = delete;
};

} // namespace finmovctacorr

TKxDecimal TfinMovCtaCorr::SaldoInicialContas(const QStringList& contas, int conciliado, const QDate& data,
                                              const QDate& dataInicial, const QDate& dataFinal, bool incidePrevisao,
                                              TKxConnection* connection)
{
    TKxDecimal saldo(0, 4);
    if (!data.isValid())
        return saldo;
    TKxConnection* c = finmovctacorr::Conexao(connection);
    QVector<qint64> chaves;
    for (const QString& conta : contas)
        chaves << finmovctacorr::ChaveConta(conta);
    finmovctacorr::TEsperaSaldo espera;
    const QString flag = conciliado == 1 ? QStringLiteral("1") : QStringLiteral("0");
    for (qint64 conta : chaves) {
        const auto linhas = kxsql::Select(c,
                                          QStringLiteral("SELECT FIRST 1 VALORSALDO FROM FINCONTACORRENTESALDO "
                                                         "WHERE FK_CONTACORRENTE = :CONTA AND CONCILIADO = :FLAG "
                                                         "AND DTSALDO <= :DATA ORDER BY DTSALDO DESC"),
                                          {{"CONTA", conta}, {"FLAG", flag}, {"DATA", data}});
        if (!linhas.isEmpty())
            saldo += RoundValue(finmovctacorr::Decimal(linhas[0][0]));
    }
    // Without a start of period the server date is after it: no forecasts.
    if (incidePrevisao && dataFinal.isValid() && dataInicial.isValid()) {
        const QDate hoje = c->DATE();
        if (hoje <= dataInicial) {
            for (qint64 conta : chaves) {
                saldo += finmovctacorr::Previsto(c, conta, hoje.addDays(-1), hoje.addDays(-1));
                if (dataInicial > hoje)
                    saldo += finmovctacorr::Previsto(c, conta, hoje, dataInicial.addDays(-1));
            }
        }
    }
    return saldo;
}

void TfinMovCtaCorr::VerificaSaldoMinimo(const QStringList& contas, TKxConnection* connection)
{
    if (contas.isEmpty())
        return;
    TKxConnection* c = finmovctacorr::Conexao(connection);
    TOcorrenciaManager ocorrencia(c);
    if (!ocorrencia.CarregaMapa(5))
        return;
    const qint64 conta = finmovctacorr::ChaveConta(contas.first());
    const TKxDecimal saldo =
        SaldoInicialContas({QString::number(conta)}, 0, c->DATE(), QDate(), QDate(), false, c);
    const auto dados = kxsql::Select(c,
                                     QStringLiteral("SELECT CR.SALDOMINIMO, C.CONTA, E.NOME "
                                                    "FROM VIEWALLCONTACORRENTE C "
                                                    "JOIN ALLCONTACORRENTE CR ON (CR.PK_CONTACORRENTE = C.PK_CONTACORRENTE) "
                                                    "JOIN VIEWALLEMPRESAS E ON (E.PK_EMPRESAS = C.FK_EMPRESAS) "
                                                    "WHERE C.PK_CONTACORRENTE = :CONTA"),
                                     {{"CONTA", conta}});
    const TKxDecimal minimo = dados.isEmpty() ? TKxDecimal(0, 4) : finmovctacorr::Decimal(dados[0][0]);
    const QString textoConta = dados.isEmpty() ? QString() : kxsql::Text(dados[0][1]).trimmed();
    const QString empresa = dados.isEmpty() ? QString() : kxsql::Text(dados[0][2]).trimmed();

    TFinRetry::Executa(c, [&] {
        const auto estado = kxsql::Select(c,
                                          QStringLiteral("SELECT PK_OCORRMAPCTACORRENTE, STATUS FROM "
                                                         "WFOCORRMAPCTACORRENTE WHERE FK_CONTACORRENTE = :CONTA"),
                                          {{"CONTA", conta}});
        const QString status = estado.isEmpty() ? QString() : kxsql::Text(estado[0][1]).trimmed();
        if ((estado.isEmpty() || status == QLatin1String("0")) && minimo.Sign() > 0 && minimo >= saldo) {
            const TKxDecimal diferenca = (minimo - saldo).Rescaled(2);
            QString valor = diferenca.ToString();
            valor.replace(QLatin1Char('.'), QLatin1Char(','));
            ocorrencia.Texto =
                finmovctacorr::U("A Conta %1, da empresa %2, está %3 unidades monetárias abaixo do mínimo. ").arg(textoConta, empresa, valor);
            ocorrencia.Referencia = ocorrencia.Texto;
            ocorrencia.GeraTarefa();
            // One row per account, kept by a unique key: two workstations
            // alerting at once meet on it and the loser reruns.
            kxsql::Exec(c,
                        QStringLiteral("UPDATE OR INSERT INTO WFOCORRMAPCTACORRENTE (PK_OCORRMAPCTACORRENTE, "
                                       "FK_CONTACORRENTE, FK_OCORRENCIAMAP, STATUS) VALUES (:K, :CONTA, :MAPA, '1') "
                                       "MATCHING (FK_CONTACORRENTE)"),
                        {{"K", estado.isEmpty() ? c->NextID(QStringLiteral("WFOCORRMAPCTACORRENTE"), false)
                                                : kxsql::Key(estado[0][0])},
                         {"CONTA", conta},
                         {"MAPA", ocorrencia.IdMapa()}});
        } else if (status == QLatin1String("1") && minimo < saldo) {
            kxsql::Exec(c,
                        QStringLiteral("UPDATE WFOCORRMAPCTACORRENTE SET STATUS = '0' WHERE FK_CONTACORRENTE = :CONTA"),
                        {{"CONTA", conta}});
        }
    }, 1);
}

// --- the taxes child

void TfinMovCtaImposto::DefineEntity()
{
    SetTableName(QStringLiteral("finMovCtaImposto"));
    SetKeyField(QStringLiteral("PK_MOVCTAIMPOSTO"));
}
