#include "fincpag.h"

#include "fincampos.h"
#include "fincalcjuros.h"
#include "fincpagdocbaixa.h"
#include "fincpagrateio.h"
#include "finocorrencia.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QTime>

namespace fincpag {

using fincampos::Data;
using fincampos::Escrita;
using fincampos::Inteiro;
using fincampos::Texto;
using fincampos::U;
using fincampos::VazioOuZero;

qint64 EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

void InsereOcorrencia(TKxConnection* c, qint64 titulo, int situacao, const QString& texto)
{
    kxsql::Grava(c, [&] {
        finocorrencia::Grava(c, finocorrencia::TTitulo::Pagar, titulo, situacao, texto, QStringLiteral("HH:mm:ss"),
                             true);
    });
}

} // namespace fincpag


TfinCPag::TfinCPag() : TTituloDoLado(titulo::Pagar, "finCPag") {}

TfinCPag::~TfinCPag() = default;

int TfinCPag::SituacaoInicial(qint64 empresa)
{
    // The approval flags come with the payables processes' schema; a database
    // without them asks for no approval.
    std::unique_ptr<TKxDataSet> pref =
        TSqlComando{QStringLiteral("SELECT P.* FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E "
                                   "ON E.FK_FINPREFERENCIA = P.PK_PREFERENCIA WHERE E.PK_EMPRESAS = :EMPRESA"),
                    {{QStringLiteral("EMPRESA"), empresa == 0 ? fincpag::EmpresaSessao() : empresa}}}
            .CriaQuery();
    pref->Open();
    if (pref->IsEmpty())
        return SitCPagPendente;
    const auto ligado = [&](const char* campo) { return fincpag::Texto(pref.get(), campo) == QLatin1String("1"); };
    if (ligado("APROVAALCADA"))
        return SitCPagAprovacaoAlcada;
    if (ligado("APROVAFISCAL"))
        return SitCPagAprovacaoFiscal;
    if (ligado("APROVACONTROLADORIA"))
        return SitCPagAprovacaoControladoria;
    return SitCPagPendente;
}

// --- checks and derivations

void TfinCPag::ValidaCampos(const QString& fieldName, bool allFields)
{
    TKxDataSet* ds = GetValidQry();
    TKxConnection* c = Connection();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };

    if (checa("NUMDOCTO")) {
        const QString numero = fincpag::Texto(ds, "NUMDOCTO");
        const qint64 origem = fincpag::Inteiro(ds, "FK_ORIGEMDOC");
        if (numero.isEmpty()) {
            AddError(fincpag::U("Obrigatório informar o Campo \"Documento\" !"), QStringLiteral("NUMDOCTO"));
        } else if (origem == OrigemCPagAuto || origem == OrigemCPagManual) {
            // A fixed-expense range whose titles were cancelled may be
            // generated again under the same numbers.
            const QString semCancelados =
                origem == OrigemCPagAuto ? QStringLiteral(" AND FK_SITUACAO <> 3") : QString();
            const auto outro = kxsql::Select(
                c,
                QStringLiteral("SELECT FIRST 1 PK_CPAG FROM FINCPAG WHERE NUMDOCTO = :NUMDOCTO AND FK_CLIFOR = :FK_CLIFOR "
                               "AND FK_EMPRESAS = :FK_EMPRESAS AND PK_CPAG <> :PK_CPAG") + semCancelados,
                {{"NUMDOCTO", numero},
                 {"FK_CLIFOR", fincpag::Inteiro(ds, "FK_CLIFOR")},
                 {"FK_EMPRESAS", fincpag::Inteiro(ds, "FK_EMPRESAS")},
                 {"PK_CPAG", fincpag::Inteiro(ds, "PK_CPAG")}});
            if (!outro.isEmpty())
                AddError(fincpag::U("Documento já cadastrado para este fornecedor !"), QStringLiteral("NUMDOCTO"));
        }
    }
    titulo::ValidaObrigatorios(this, ds, checa);
    if (checa("DTENTRADA") && !fincpag::Data(ds, "DTENTRADA").isValid())
        AddError(fincpag::U("Informe a \"Data Entrada\" do Título !"), QStringLiteral("DTENTRADA"));

    titulo::ValidaVencimento(this, ds, checa, titulo::Pagar, m_pergunta, QString(), QStringLiteral("P"));
    titulo::ValidaMulta(this, ds, checa);

    if (checa("FK_CONTACORRENTE") && fincpag::VazioOuZero(ds, "FK_CONTACORRENTE")) {
        auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
        if (preferencia->CarregaPreferencia(QStringLiteral("CP"), int(fincpag::Inteiro(ds, "FK_EMPRESAS"))) != 0) {
            if (preferencia->ContaCorrenteCPag() >= 1)
                fincpag::Escrita(ds, "FK_CONTACORRENTE")->SetAsInteger(preferencia->ContaCorrenteCPag());
            else
                AddError(fincpag::U("Obrigatório informar o Campo \"Conta Corrente\" !"),
                         QStringLiteral("FK_CONTACORRENTE"));
        }
    }

    titulo::ValidaJurosDescontos(this, ds, checa, QStringLiteral("DTDESCANTECIPATE"));
}

// --- computed values

TKxDecimal TfinCPag::SaldoAdiantamento(qint64 cliFor, TKxConnection* connection)
{
    // Receivables keep client advances in the same table: only the payables' rows count.
    return titulo::SaldoAdiantamento(cliFor, QStringLiteral("TIPO = 'P'"), connection);
}

// --- situations and occurrences

void TfinCPag::GravaOcorrencia(int situacao, const QString& texto)
{
    fincpag::InsereOcorrencia(Connection(), fincpag::Inteiro(GetValidQry(), "PK_CPAG"), situacao, texto);
}

void TfinCPag::GravaOcorrenciaTitulo(qint64 titulo, int situacao, const QString& texto)
{
    fincpag::InsereOcorrencia(Connection(), titulo, situacao, texto);
}

void TfinCPag::AlteraSituacao(int situacao, const QString& texto)
{
    try {
        fincpag::Escrita(GetValidQry(), "FK_SITUACAO")->SetAsInteger(situacao);
        GravaOcorrencia(situacao, texto);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(fincpag::U("-Erro na atualização da situação atual do documento !\r\n>> ") + error.Message());
    }
}

QString TfinCPag::DescricaoOrigem(int origemDoc, TKxConnection* connection)
{
    return titulo::DescricaoOrigem(origemDoc, connection);
}

// --- what the screen may do with the title

bool TfinCPag::PodeExcluir()
{
    TKxDataSet* ds = GetValidQry();
    const qint64 situacao = fincpag::Inteiro(ds, "FK_SITUACAO");
    const qint64 origem = fincpag::Inteiro(ds, "FK_ORIGEMDOC");
    const bool situacaoPermite = situacao == SitCPagPendente || situacao == SitCPagAprovacaoAlcada;
    const bool origemPermite = origem == OrigemCPagManual || origem == OrigemCPagSemOrigem ||
                               origem == OrigemCPagDiversa || origem == OrigemCPagComissao ||
                               origem == OrigemCPagAuto;
    if (situacaoPermite && origemPermite)
        return true;
    throw EFinCPagNaoPermitido(fincpag::U("-Exclusão não permitida! \r\nTítulo encontra-se na Situação de: \"") +
                               DescricaoSituacao(int(situacao), Connection()) + QLatin1String("\"") +
                               fincpag::U(", gerado por  \"") + DescricaoOrigem(int(origem), Connection()) +
                               QLatin1String("\""));
}

bool TfinCPag::PodeAlterar()
{
    try {
        TKxDataSet* ds = GetValidQry();
        // The stored row decides: the one loaded may have been paid or
        // cancelled by another workstation since.
        const auto linhas = kxsql::Select(Connection(),
                                          QStringLiteral("SELECT PK_CPAG, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, "
                                                         "DTOCORRENCIA FROM FINCPAG WHERE FK_EMPRESAS = :FK_EMPRESAS "
                                                         "AND PK_CPAG = :PK_CPAG"),
                                          {{"FK_EMPRESAS", fincpag::EmpresaSessao()},
                                           {"PK_CPAG", fincpag::Inteiro(ds, "PK_CPAG")}});
        if (linhas.isEmpty())
            return true;
        const int situacao = linhas[0][3].isNull() ? 0 : linhas[0][3].toInt();
        switch (situacao) {
        case SitCPagPendente:
        case SitCPagBaixaParcial:
        case SitCPagAguardandoBordero:
        case SitCPagAprovacaoAlcada:
        case SitCPagAprovacaoControladoria:
        case SitCPagAprovacaoFiscal:
            return true;
        default:
            break;
        }
        throw EFinCPagNaoPermitido(fincpag::U("-Alteração não permitida!\r\nTítulo encontra-se na Situação de: \"") +
                                   DescricaoSituacao(situacao, Connection()) + QLatin1String("\""));
    } catch (const EFinCPagNaoPermitido&) {
        throw;
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(fincpag::U("-Erro na autorização para alterar informações !\r\n>> ") + error.Message());
    }
}
