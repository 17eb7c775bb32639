/*
 * Holds the account-to-account transfer entity: its field validation, the writing of its movements
 * and the changes to its situation. ValidField collects errors with AddError instead of throwing.
 * GeraMovimento writes one movement per call, and each situation change edits and applies the
 * loaded row. Both run through TFinRetry with a single attempt, and their failures reach the
 * caller wrapped in a transfer-specific message.
 */
#include "fintransacta.h"

#include "finmovctacorr.h"
#include "finretry.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace fintransacta {

// Turns a UTF-8 literal into a QString, which keeps the accented messages intact.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// An absent or null field reads as an empty string, and the value is trimmed, so a blank-only
// entry counts as empty.
QString Texto(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// An absent or null field reads as 0, so a missing key and a zero key look the same to the checks
// below.
qint64 Inteiro(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

} // namespace fintransacta

void TfinTransCta::DefineEntity()
{
    SetTableName(QStringLiteral("finTransCta"));
    SetKeyField(QStringLiteral("PK_TRANSCTA"));
    // Finds another transfer of the same company with the same document number; excluding the
    // row's own key keeps a saved transfer from matching itself.
    SetLocateSQL(QStringLiteral("SELECT PK_TRANSCTA, NUMDOCTO FROM FINTRANSCTA WHERE NUMDOCTO = :NUMDOCTO "
                                "AND PK_TRANSCTA <> :PK_TRANSCTA AND FK_EMPRESAS = :FK_EMPRESAS"));
}

void TfinTransCta::ValidField(const QString& fieldName, bool allFields)
{
    // The base checks run first. With allFields every rule below applies; otherwise only the rule
    // for fieldName runs.
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };
    // A text of "0" counts as not informed, which matches how Inteiro reads a null key.
    const auto vazioOuZero = [&](const char* campo) {
        const QString v = fintransacta::Texto(ds, campo);
        return v.isEmpty() || v == QLatin1String("0");
    };

    if (checa("NUMDOCTO")) {
        const QString numero = fintransacta::Texto(ds, "NUMDOCTO");
        if (numero.isEmpty()) {
            AddError(fintransacta::U("Obrigatório informar o Campo \"Documento\" !"), QStringLiteral("NUMDOCTO"));
        } else {
            SetLocateParam(QStringLiteral("NUMDOCTO"), numero);
            // A new transfer without a key passes 0 here, so no row is excluded from the search.
            SetLocateParam(QStringLiteral("PK_TRANSCTA"), fintransacta::Inteiro(ds, "PK_TRANSCTA"));
            SetLocateParam(QStringLiteral("FK_EMPRESAS"), fintransacta::Inteiro(ds, "FK_EMPRESAS"));
            if (Locate())
                AddError(fintransacta::U("Documento já Cadastrado! (%1)").arg(LocateField(QStringLiteral("NUMDOCTO"))->AsString()),
                         QStringLiteral("NUMDOCTO"));
        }
    }
    if (checa("FK_CONTACORRENTEORIG") && vazioOuZero("FK_CONTACORRENTEORIG"))
        AddError(fintransacta::U("Obrigatório informar o Campo \"Conta Corrente de Origem\" !"),
                 QStringLiteral("FK_CONTACORRENTEORIG"));
    if (checa("FK_CONTACORRENTEDEST") && vazioOuZero("FK_CONTACORRENTEDEST"))
        AddError(fintransacta::U("Obrigatório informar o Campo \"Conta Corrente de Destino\" !"),
                 QStringLiteral("FK_CONTACORRENTEDEST"));
    // This runs only when both accounts are set, so a missing account gets only its required-field
    // error.
    if ((checa("FK_CONTACORRENTEDEST") || checa("FK_CONTACORRENTEORIG")) && !vazioOuZero("FK_CONTACORRENTEORIG") &&
        !vazioOuZero("FK_CONTACORRENTEDEST") &&
        fintransacta::Inteiro(ds, "FK_CONTACORRENTEORIG") == fintransacta::Inteiro(ds, "FK_CONTACORRENTEDEST"))
        AddError(fintransacta::U("\"Conta Corrente Destino\" não pode ser igual \"Conta Corrente Origem\" !"),
                 QStringLiteral("FK_CONTACORRENTEDEST"));
    if (checa("VALORTRANSF")) {
        TKxField* f = ds->FindField(QStringLiteral("VALORTRANSF"));
        // A null, zero or negative value is refused alike.
        if (!f || f->IsNull() || f->AsBCD().Sign() <= 0)
            AddError(fintransacta::U("Informe um valor p/ o Campo \"Valor da Transferência\" !"), QStringLiteral("VALORTRANSF"));
    }
    if (checa("FK_INDICE") && fintransacta::Texto(ds, "FK_INDICE").isEmpty())
        AddError(fintransacta::U("Obrigatório informar o campo \"Índice\" !"), QStringLiteral("FK_INDICE"));
    if (checa("DATATRANSF") && fintransacta::Texto(ds, "DATATRANSF").isEmpty())
        AddError(fintransacta::U("Obrigatório informar o campo \"Data de Transferência\" !"), QStringLiteral("DATATRANSF"));
}

void TfinTransCta::GeraMovimento(const QString& tipoMovto, qint64 conta, int origemDoc, qint64 origemDocId,
                                 int situacao, const TKxDecimal& valor, qint64 cliFor, const QString& descricao)
{
    // This returns before any key is drawn, so nothing is written.
    if (valor.Sign() <= 0)
        return;
    TKxConnection* c = Connection();
    TKxDataSet* ds = GetValidQry();
    try {
        // With one attempt a lost race is not rerun, and inside the caller's transaction the work
        // just runs; any failure is rethrown to the catch below.
        TFinRetry::Executa(
            c,
            [&] {
                const qint64 movimento = c->NextID(QStringLiteral("FINMOVCTACORR"), false);
                TKxField* data = ds->FieldByName(QStringLiteral("DATATRANSF"));
                // The document number fills both number columns and the document type is fixed.
                // CLIFOR is null unless positive, DTMOVTO is null when the transfer has no date,
                // and the occurrence date is the server's current date.
                kxsql::Exec(
                    c,
                    QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, DESCRICAO, "
                                   "FK_CONTACORRENTE, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, FK_INDICE, "
                                   "FK_TIPODOC, NUMDOCTO, NUMDOCTOORIGEM, FK_CLIFOR, DTMOVTO, VALORMOVTO, TIPOMOVTO, "
                                   "DTOCORRENCIA, FK_USUARIOS, DISTRIBUICAOLUCROS) VALUES (:K, :EMPRESA, :DESCRICAO, "
                                   ":CONTA, :ORIGEM, :ORIGEMID, :SITUACAO, :INDICE, 500, :NUMERO, :NUMERO2, :CLIFOR, "
                                   ":DATA, :VALOR, :TIPO, CURRENT_DATE, :USUARIO, '1')"),
                    {{"K", movimento},
                     {"EMPRESA", RunTimeSession()->GetERPInfo()->IdEmpresa},
                     {"DESCRICAO", descricao},
                     {"CONTA", conta},
                     {"ORIGEM", origemDoc},
                     {"ORIGEMID", origemDocId},
                     {"SITUACAO", situacao},
                     {"INDICE", fintransacta::Texto(ds, "FK_INDICE")},
                     {"NUMERO", fintransacta::Texto(ds, "NUMDOCTO")},
                     {"NUMERO2", fintransacta::Texto(ds, "NUMDOCTO")},
                     {"CLIFOR", cliFor > 0 ? QVariant(cliFor) : QVariant()},
                     {"DATA", data->IsNull() ? QVariant() : QVariant(data->AsDate())},
                     {"VALOR", QVariant::fromValue(valor)},
                     {"TIPO", tipoMovto},
                     {"USUARIO", RunTimeSession()->GetERPInfo()->IdCooperador}});
                // Copies only the transfer's apportionment rows of this direction, in key order,
                // and lists no key column for the new rows.
                kxsql::Exec(c,
                            QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, "
                                           "FK_CENTROCUSTO, VALORRATEIO) SELECT :MOV, FK_APROPFINAN, FK_CENTROCUSTO, "
                                           "VALORRATEIO FROM FINTRANSCTAAPROPRATEIO WHERE FK_TRANSCTA = :TRANS "
                                           "AND TIPOMOVTO = :TIPO ORDER BY PK_TRANSCTAAPROPRATEIO"),
                            {{"MOV", movimento}, {"TRANS", fintransacta::Inteiro(ds, "PK_TRANSCTA")}, {"TIPO", tipoMovto}});
                // The new movement's occurrence is recorded as open.
                TfinMovCtaCorr::GravaOcorrenciaMovimento(movimento, SitMovAberto,
                                                        fintransacta::U(TfinMovCtaCorr::OcorrTransferencia), c);
            },
            1);
    } catch (const EKxError& e) {
        throw EKxError(fintransacta::U("-Erro na \"Transferência Entre Contas Correntes\" !\r\n>> ") + e.Message());
    }
}

QString TfinTransCta::DescricaoSituacaoAtual()
{
    // Describes the situation held in the loaded row; a null situation reads as 0.
    return TfinMovCtaCorr::DescricaoSituacao(int(fintransacta::Inteiro(GetValidQry(), "FK_SITUACAO")), Connection());
}

bool TfinTransCta::PodeCancelar()
{
    // Only an open transfer can be cancelled; any other situation throws, so this never returns
    // false.
    if (fintransacta::Inteiro(GetValidQry(), "FK_SITUACAO") == SitMovAberto)
        return true;
    throw EKxError(fintransacta::U("-Cancelamento não permitido !\r\nTransferência em Situação de: \"") + DescricaoSituacaoAtual() +
                   QLatin1String("\""));
}

void TfinTransCta::NegaAlteracao()
{
    throw EKxError(fintransacta::U("-Alteração não permitida !\r\nTransferência em Situação de: \"") + DescricaoSituacaoAtual() +
                   QLatin1String("\""));
}

bool TfinTransCta::MudaSituacao(int situacao, const QString& erro)
{
    TKxDataSet* ds = GetValidQry();
    try {
        TFinRetry::Executa(
            Connection(),
            [&] {
                // The row is put into editing only when browsing, so a row already being edited or
                // inserted keeps its pending changes and has them posted as well.
                if (ds->State() == dsBrowse)
                    ds->Edit();
                ds->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(situacao);
                ds->Post();
                ds->ApplyChanges(false);
            },
            1);
    } catch (const EKxError& e) {
        // Prefixes the caller's message, so true is the only value that is ever returned.
        throw EKxError(erro + QLatin1String("\r\n>> ") + e.Message());
    }
    return true;
}

bool TfinTransCta::Concilia()
{
    // Reconciliation moves the transfer to the reconciled situation.
    return MudaSituacao(SitMovConciliado, fintransacta::U("Erro na conciliação da Transferência Entre Contas !"));
}

bool TfinTransCta::CancelaConciliacao()
{
    // Undoing reconciliation returns the transfer to open, which makes it cancellable again.
    return MudaSituacao(SitMovAberto, fintransacta::U("Erro no cancelamento de conciliação em Transferência Entre Contas !"));
}
