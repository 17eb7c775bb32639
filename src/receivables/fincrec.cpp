#include "fincrec.h"

#include "fincampos.h"
#include "fincalcjuros.h"
#include "fincrecdocbaixa.h"
#include "fincrecrateio.h"
#include "finocorrencia.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QTime>

#include <optional>

namespace fincrec {

using fincampos::Data;
using fincampos::Escrita;
using fincampos::Inteiro;
using fincampos::Texto;
using fincampos::U;
using fincampos::Valor;
using fincampos::VazioOuZero;

TKxConnection* Conexao(TKxConnection* connection)
{
    return connection ? connection : GetDefaultConnection();
}

void MergeAgora(TKxDataSet* dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    for (int i = 0; i < dataSet->DetailCount(); ++i)
        MergeAgora(dataSet->GetDetail(i));
    dataSet->MergeChangeLog();
}

void AplicaAgora(TKxDataSet* dataSet)
{
    dataSet->ApplyChanges(false);
    MergeAgora(dataSet);
}

} // namespace fincrec


TfinCRec::TfinCRec() : TTituloDoLado(titulo::Receber, "finCRec") {}

TfinCRec::~TfinCRec() = default;

void TfinCRec::SetCodCliFor(qint64 value)
{
    m_codCliFor = value;
    Baixa()->SetCodCliFor(value);
}

void TfinCRec::ValidaCampos(const QString& fieldName, bool allFields)
{
    TKxDataSet* ds = GetValidQry();
    TKxConnection* c = Connection();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };

    if (checa("NUMDOCTO")) {
        const QString numero = fincrec::Texto(ds, "NUMDOCTO");
        const qint64 origem = fincrec::Inteiro(ds, "FK_ORIGEMDOC");
        if (numero.isEmpty()) {
            AddError(fincrec::U("Obrigatório informar o Campo \"Documento\" !"), QStringLiteral("NUMDOCTO"));
        } else if (origem == OrigemCRecAuto || origem == OrigemCRecManual) {
            const auto outro = kxsql::Select(
                c,
                QStringLiteral("SELECT FIRST 1 PK_CREC FROM FINCREC WHERE NUMDOCTO = :NUMERO AND FK_CLIFOR = :CLIENTE "
                               "AND FK_EMPRESAS = :EMPRESA AND PK_CREC <> :CHAVE"),
                {{"NUMERO", numero},
                 {"CLIENTE", fincrec::Inteiro(ds, "FK_CLIFOR")},
                 {"EMPRESA", fincrec::Inteiro(ds, "FK_EMPRESAS")},
                 {"CHAVE", fincrec::Inteiro(ds, "PK_CREC")}});
            if (!outro.isEmpty())
                AddError(fincrec::U("Documento já cadastrado para este cliente !"), QStringLiteral("NUMDOCTO"));
        }
    }
    titulo::ValidaObrigatorios(this, ds, checa);
    titulo::ValidaVencimento(this, ds, checa, titulo::Receber, m_pergunta, QStringLiteral("M"), QStringLiteral("R"));
    titulo::ValidaMulta(this, ds, checa);

    const bool precisaConta = checa("FK_CONTACORRENTE") && fincrec::VazioOuZero(ds, "FK_CONTACORRENTE");
    const bool precisaCobranca = checa("FK_TIPOCOBRANCA") && fincrec::Texto(ds, "FK_TIPOCOBRANCA").isEmpty();
    if (precisaConta || precisaCobranca) {
        auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
        if (preferencia->CarregaPreferencia(QStringLiteral("CR")) != 0) {
            if (precisaConta) {
                if (preferencia->ContaCorrenteCRec() >= 1)
                    fincrec::Escrita(ds, "FK_CONTACORRENTE")->SetAsInteger(preferencia->ContaCorrenteCRec());
                else
                    AddError(fincrec::U("Obrigatório informar o Campo \"Conta Corrente\" !"),
                             QStringLiteral("FK_CONTACORRENTE"));
            }
            if (precisaCobranca && !preferencia->TipoCobranca().trimmed().isEmpty())
                fincrec::Escrita(ds, "FK_TIPOCOBRANCA")->SetAsString(preferencia->TipoCobranca().trimmed());
        }
    }

    titulo::ValidaJurosDescontos(this, ds, checa, QStringLiteral("VALORDESCONTO"));
}

// --- defaults of the finance preference and the collection instruction

void TfinCRec::AfterSave()
{
    TEntidadeCustom::AfterSave();
    if (m_usaInstrucaoCobranca)
        AplicaInstrucaoCobranca();
}

void TfinCRec::AplicaInstrucaoCobranca()
{
    TKxDataSet* ds = GetValidQry();
    TKxConnection* c = Connection();
    if (ds->State() == dsBrowse)
        ds->Edit();

    auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    const int pkPreferencia = preferencia->CarregaPreferencia(QStringLiteral("CR"));
    if (pkPreferencia != 0) {
        const auto linhas = kxsql::Select(c,
                                          QStringLiteral("SELECT FK_INDICE, DIASPROTESTO, FK_CONTACORRENTE_CREC "
                                                         "FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :K"),
                                          {{"K", pkPreferencia}});
        if (!linhas.isEmpty()) {
            const kxsql::TRow& p = linhas[0];
            if (fincrec::Texto(ds, "FK_INDICE").isEmpty() && !p[0].isNull())
                ds->FieldByName(QStringLiteral("FK_INDICE"))->SetValue(p[0]);
            if (fincrec::VazioOuZero(ds, "DIASPROTESTO") && !p[1].isNull())
                ds->FieldByName(QStringLiteral("DIASPROTESTO"))->SetValue(p[1]);
            if (fincrec::Texto(ds, "FK_CONTACORRENTE").isEmpty() && !p[2].isNull())
                ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetValue(p[2]);
        }
    }

    qint64 instrucao = fincrec::Inteiro(ds, "FK_INSTRUCAOCONDICAO");
    if (instrucao == 0)
        instrucao = TfinPreferencia::GetInstrucaoCobranca(fincrec::Inteiro(ds, "FK_CLIFOR"));
    if (instrucao != 0) {
        const auto linhas = kxsql::Select(
            c,
            QStringLiteral("SELECT JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB, MORADIARIAPERCCOB, MORADIARIADIASCOB, "
                           "MULTAPERCCOB, MULTADIASCOB, FK_CONTACORRENTECREDITO, DIASENVIOPROTESTO, FK_TIPOCOBRANCA "
                           "FROM FININSTRUCAOCOBRANCA WHERE PK_INSTRUCAOCOBRANCA = :K"),
            {{"K", instrucao}});
        if (!linhas.isEmpty()) {
            const kxsql::TRow& i = linhas[0];
            const auto dec = [](const QVariant& v) {
                TKxDecimal d;
                if (v.userType() == qMetaTypeId<TKxDecimal>())
                    return v.value<TKxDecimal>();
                if (!v.isNull())
                    TKxDecimal::TryParse(v.toString(), &d);
                return d;
            };
            const auto inteiro = [](const QVariant& v) { return v.isNull() ? 0 : v.toInt(); };
            const QDate vencimento = fincrec::Data(ds, "DTVENCIMENTO");
            const TKxDecimal parcela = fincrec::Valor(ds, "VALORPARCELA");
            const TKxDecimal cem = TKxDecimal::FromInt(100);

            if (fincrec::Valor(ds, "PERCJUROSAPARTIR").IsZero())
                ds->FieldByName(QStringLiteral("PERCJUROSAPARTIR"))->SetAsBCD(dec(i[0]));
            if (fincrec::Texto(ds, "TIPOJUROSAPARTIR").isEmpty() && !i[1].isNull())
                ds->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->SetAsString(kxsql::Text(i[1]).trimmed());
            if (vencimento.isValid() && inteiro(i[2]) > 0)
                ds->FieldByName(QStringLiteral("DTJUROSAPARTIR"))->SetAsDate(vencimento.addDays(inteiro(i[2])));
            // The percentages count as whole numbers, as the instruction screen takes them.
            const TKxDecimal multaPerc = TKxDecimal::FromInt(dec(i[5]).Dividido(TKxDecimal::FromInt(1), 0).Units());
            const TKxDecimal moraPerc = TKxDecimal::FromInt(dec(i[3]).Dividido(TKxDecimal::FromInt(1), 0).Units());
            if (parcela.Sign() > 0)
                ds->FieldByName(QStringLiteral("VALORMULTAAPARTIR"))->SetAsBCD((parcela * multaPerc).Dividido(cem, 4));
            if (!fincrec::Data(ds, "DTMULTAAPARTIR").isValid() && inteiro(i[6]) > 0 && vencimento.isValid())
                ds->FieldByName(QStringLiteral("DTMULTAAPARTIR"))->SetAsDate(vencimento.addDays(inteiro(i[6])));
            if (fincrec::VazioOuZero(ds, "DIASPROTESTO"))
                ds->FieldByName(QStringLiteral("DIASPROTESTO"))->SetAsInteger(inteiro(i[8]));
            if (!kxsql::Text(i[9]).trimmed().isEmpty())
                ds->FieldByName(QStringLiteral("FK_TIPOCOBRANCA"))->SetAsString(kxsql::Text(i[9]).trimmed());
            if (parcela.Sign() > 0)
                ds->FieldByName(QStringLiteral("VALORMORAAPARTIR"))
                    ->SetAsBCD((parcela * moraPerc).Dividido(TKxDecimal::FromInt(3000), 4));
            if (vencimento.isValid())
                ds->FieldByName(QStringLiteral("DTMORAAPARTIR"))->SetAsDate(vencimento.addDays(inteiro(i[4])));
            if (inteiro(i[7]) != 0)
                ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(inteiro(i[7]));
        }
    }
    ds->Post();
    fincrec::AplicaAgora(ds);
}

// --- computed values

TKxDecimal TfinCRec::SaldoAdiantamento(qint64 cliFor, TKxConnection* connection)
{
    // Payables keep supplier advances in the same table: only the receivables' rows count.
    return titulo::SaldoAdiantamento(cliFor, QStringLiteral("COALESCE(TIPO, 'R') = 'R'"), connection);
}

// --- situations and occurrences

void TfinCRec::GravaOcorrencia(int situacao, const QString& texto)
{
    TKxConnection* c = Connection();
    const qint64 titulo = fincrec::Inteiro(GetValidQry(), "PK_CREC");
    kxsql::Grava(c, [&] {
        finocorrencia::Grava(c, finocorrencia::TTitulo::Receber, titulo, situacao, texto, QStringLiteral("HH:mm"), true);
    });
}

void TfinCRec::AlteraSituacao(int situacao, const QString& texto, const TKxDecimal& valorBoleto)
{
    TKxDataSet* ds = GetValidQry();
    fincrec::Escrita(ds, "FK_SITUACAO")->SetAsInteger(situacao);
    if (valorBoleto >= TKxDecimal(1, 2)) {
        ds->FieldByName(QStringLiteral("VALORBOLETO"))->SetAsBCD(valorBoleto);
        ds->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(fincrec::Valor(ds, "VALORPARCELA") + valorBoleto);
        RecalculaRateio(fincrec::Inteiro(ds, "PK_CREC"));
    }
    GravaOcorrencia(situacao, texto);
}

bool TfinCRec::MudaSituacao(int situacao, const QString& texto, bool retiraBoleto)
{
    TKxDataSet* ds = GetValidQry();
    TKxConnection* c = Connection();
    const bool limpa = ds->State() == dsBrowse && ds->ChangeCount() == 0;
    const bool propria = !c->InTransaction();
    try {
        kxsql::Grava(c, [&] {
            fincrec::Escrita(ds, "FK_SITUACAO")->SetAsInteger(situacao);
            ds->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDate(c->DATE());
            const bool tinhaBoleto = retiraBoleto && fincrec::Valor(ds, "VALORBOLETO").Sign() != 0;
            if (tinhaBoleto) {
                ds->FieldByName(QStringLiteral("VALORPARCELA"))
                    ->SetAsBCD(fincrec::Valor(ds, "VALORPARCELA") - fincrec::Valor(ds, "VALORBOLETO"));
                ds->FieldByName(QStringLiteral("VALORBOLETO"))->SetAsBCD(TKxDecimal());
            }
            ds->Post();
            ds->ApplyChanges(false);
            if (tinhaBoleto)
                RecalculaRateio(fincrec::Inteiro(ds, "PK_CREC"));
            GravaOcorrencia(situacao, texto);
            // A transaction of our own merges at its commit; the caller's one
            // would let its later Commit write the title again.
            if (!propria)
                fincrec::MergeAgora(ds);
        });
    } catch (...) {
        // A failure in a transaction of our own leaves the title as it was read,
        // so that the screen can try again.
        if (propria && limpa)
            ds->CancelUpdates();
        throw;
    }
    return true;
}

bool TfinCRec::LiberaBanco()
{
    return MudaSituacao(SitCRecLiberadoBanco, fincrec::U("TÍTULO LIBERADO P/ ENVIO AO BANCO"), false);
}

bool TfinCRec::ConfirmaBanco()
{
    return MudaSituacao(SitCRecConfirmadoBanco, fincrec::U("TÍTULO CONFIRMADO PELO BANCO"), false);
}

bool TfinCRec::EstornaLiberacaoBanco()
{
    return MudaSituacao(SitCRecAberto, fincrec::U("ESTORNO DE LIBERAÇÃO AO BANCO REALIZADO"), true);
}

bool TfinCRec::EstornaEnvioBanco()
{
    return MudaSituacao(SitCRecAberto, fincrec::U("ESTORNO DE ENVIO AO BANCO REALIZADO"), true);
}

bool TfinCRec::LiberaParaProtesto()
{
    return MudaSituacao(SitCRecLiberadoProtesto, fincrec::U("LIBERAÇÃO PARA PROTESTO REALIZADA"), false);
}

bool TfinCRec::Protesta()
{
    return MudaSituacao(SitCRecProtestado, fincrec::U("PROTESTO REALIZADO"), false);
}

bool TfinCRec::EstornaLiberacaoProtesto()
{
    return MudaSituacao(SitCRecAberto, fincrec::U("ESTORNO DE LIBERAÇÃO P/ PROTESTO REALIZADO"), true);
}

bool TfinCRec::EstornaProtesto()
{
    return MudaSituacao(SitCRecAberto, fincrec::U("ESTORNO DE PROTESTO REALIZADO"), true);
}

// --- texts and look-ups

QString TfinCRec::DescricaoOrigemDoc(int origemDoc, TKxConnection* connection)
{
    return titulo::DescricaoOrigem(origemDoc, connection);
}

qint64 TfinCRec::EmpresaDaConta(qint64 conta, TKxConnection* connection)
{
    const auto linhas = kxsql::Select(fincrec::Conexao(connection),
                                      QStringLiteral("SELECT FK_EMPRESAS FROM ALLCONTACORRENTE "
                                                     "WHERE PK_CONTACORRENTE = :K"),
                                      {{"K", conta}});
    return linhas.isEmpty() || linhas[0][0].isNull() ? 0 : kxsql::Key(linhas[0][0]);
}

bool TfinCRec::VerificaAlteracao()
{
    try {
        const qint64 situacao = fincrec::Inteiro(GetValidQry(), "FK_SITUACAO");
        if (situacao == SitCRecAberto || situacao == SitCRecBaixaParcial || situacao == SitCRecEditavel)
            return true;
        throw EfinCRecNaoPermitido(fincrec::U("-Alteração não permitida!\r\nTítulo encontra-se na Situação de: \"") +
                                   DescricaoSituacao(int(situacao), Connection()) + QLatin1String("\""));
    } catch (const EfinCRecNaoPermitido&) {
        throw;
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(fincrec::U("-Erro na autorização para alterar informações !\r\n>> ") + error.Message());
    }
}

bool TfinCRec::VerificaExclusao()
{
    TKxDataSet* ds = GetValidQry();
    const qint64 situacao = fincrec::Inteiro(ds, "FK_SITUACAO");
    const qint64 origem = fincrec::Inteiro(ds, "FK_ORIGEMDOC");
    if (situacao == SitCRecAberto &&
        (origem == OrigemCRecManual || origem == OrigemCRecDiversa || origem == OrigemCRecAuto))
        return true;
    throw EfinCRecNaoPermitido(fincrec::U("-Exclusão não permitida !\r\nTítulo encontra-se na Situação de: \"") +
                               DescricaoSituacao(int(situacao), Connection()) + QLatin1String("\"") +
                               fincrec::U(", gerado por  \"") + DescricaoOrigemDoc(int(origem), Connection()) +
                               QLatin1String("\""));
}
