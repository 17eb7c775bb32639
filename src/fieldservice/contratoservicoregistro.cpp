/*
 * Keeps one contract header and its three detail lists in four data sets. The register owns all
 * four, and each takes the same PK_CONTRATOSERVICO parameter. Abre or Novo loads them, Edita puts
 * the header in edit, and Grava or Cancela ends the edit. Grava and Exclui write the header and
 * the lists inside one transaction. The AfterInsert handlers set in the constructor give new rows
 * their defaults, and detail rows take the header's key through Chave.
 */
#include "contratoservicoregistro.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"

namespace contratoservicoregistro {

TKxDataSet* Cria(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TKxDataSet(dono);
    q->Name = QString::fromLatin1(nome);
    q->SetConnection(TKxConnection::GetDefault());
    q->SetCommandText(sql);
    q->SetRefreshCache(true);
    return q;
}

bool Vazio(TKxField* campo)
{
    // Null, blank and "0" all count as not informed, so a key field holding 0 fails the required
    // checks in Grava.
    return campo->IsNull() || campo->AsString().trimmed().isEmpty() || campo->AsString().trimmed() == QLatin1String("0");
}

} // namespace contratoservicoregistro

using contratoservicoregistro::Cria;

TContratoServicoRegistro::TContratoServicoRegistro(QObject* owner)
    : QObject(owner)
    , m_contrato(Cria(this, "qFatContratoServico",
                      QStringLiteral("SELECT * FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = :PK_CONTRATOSERVICO")))
    , m_itens(Cria(this, "qFatContratoServicoItem",
                   QStringLiteral("SELECT * FROM FATCONTRATOSERVICOITEM WHERE FK_CONTRATOSERVICO = :PK_CONTRATOSERVICO "
                                  "ORDER BY NUMEROITEM")))
    , m_vendedores(Cria(this, "qFatVendedorContratoServico",
                        QStringLiteral("SELECT * FROM FATVENDEDORCONTRATOSERVICO WHERE FK_CONTRATOSERVICO = "
                                       ":PK_CONTRATOSERVICO")))
    , m_despesas(Cria(this, "qFatContratoServicoDesp",
                      QStringLiteral("SELECT * FROM FATCONTRATOSERVICODESP WHERE FK_CONTRATOSERVICO = "
                                     ":PK_CONTRATOSERVICO")))
{
    m_contrato->AfterInsert = [](TKxClientDataSet* ds) {
        // The date comes from the connection's clock and is cut to midnight before it goes into
        // EMISSAO.
        const QDateTime agora = TKxConnection::GetDefault()->DATETIME();
        ds->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
        ds->FieldByName(QStringLiteral("EMISSAO"))->SetAsDateTime(QDateTime(agora.date(), QTime()));
        ds->FieldByName(QStringLiteral("TIPOCONTRATOSERVICO"))->SetAsString(QStringLiteral("C"));
        ds->FieldByName(QStringLiteral("FK_STATUSCONTRATOSERVICO"))->SetAsInteger(5);
    };
    // Each list row belongs to the contract in hand.
    for (TKxDataSet* detalhe : {m_itens, m_vendedores, m_despesas}) {
        detalhe->AfterInsert = [this, detalhe](TKxClientDataSet* ds) {
            // Chave reads the header's current row, so a detail row inserted while the header is
            // closed or empty gets 0.
            ds->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(Chave());
            // The table's default, so that the row in hand is the row stored.
            if (detalhe == m_itens)
                ds->FieldByName(QStringLiteral("COBRAR"))->SetAsString(QStringLiteral("1"));
        };
    }
}

TContratoServicoRegistro::~TContratoServicoRegistro() = default;

qint64 TContratoServicoRegistro::Chave() const
{
    if (!m_contrato->Active() || m_contrato->IsEmpty())
        return 0;
    return m_contrato->FieldByName(QStringLiteral("PK_CONTRATOSERVICO"))->AsLargeInt();
}

bool TContratoServicoRegistro::EmEdicao() const
{
    return m_contrato->State() == dsEdit || m_contrato->State() == dsInsert;
}

void TContratoServicoRegistro::Abre(qint64 contrato)
{
    // The header and all three lists are reopened with the same key, so they always show the same
    // contract.
    for (TKxDataSet* q : {m_contrato, m_itens, m_vendedores, m_despesas}) {
        q->Close();
        q->SetParamByName(QStringLiteral("PK_CONTRATOSERVICO"), contrato);
        q->Open();
    }
}

void TContratoServicoRegistro::Novo()
{
    Abre(-1);
    m_contrato->Insert();
}

void TContratoServicoRegistro::Edita()
{
    if (!EmEdicao())
        m_contrato->Edit();
}

void TContratoServicoRegistro::Grava()
{
    using contratoservicoregistro::Vazio;
    // Pending detail edits are posted first, so their rows join the cached changes that are
    // applied below.
    for (TKxDataSet* q : {m_itens, m_vendedores, m_despesas}) {
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Post();
    }
    auto campo = [this](const char* nome) { return m_contrato->FieldByName(QString::fromLatin1(nome)); };
    if (Vazio(campo("FK_CLIFOR")))
        throw EKxError(QStringLiteral("-Obrigatório informar o campo \"Cliente\" !"));
    if (Vazio(campo("FK_EMPRESAS")))
        throw EKxError(QStringLiteral("-Obrigatório informar o campo \"Empresa\" !"));
    // NUMERO is checked as text, so "0" passes here; only null or blank is refused.
    if (campo("NUMERO")->IsNull() || campo("NUMERO")->AsString().trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Obrigatório informar o campo \"Número\" !"));
    if (EmEdicao())
        m_contrato->Post();
    TKxTransacao tx(m_contrato->Connection());
    try {
        // The header is applied before the lists, which point to it through FK_CONTRATOSERVICO. An
        // EKxError from any of them rolls back everything and is rethrown.
        m_contrato->ApplyChanges(false);
        for (TKxDataSet* q : {m_itens, m_vendedores, m_despesas})
            q->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        throw;
    }
}

void TContratoServicoRegistro::Cancela()
{
    for (TKxDataSet* q : {m_contrato, m_itens, m_vendedores, m_despesas}) {
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Cancel();
        // CancelUpdates also drops changes that were posted to the cache but never applied, not
        // only the row being edited.
        q->CancelUpdates();
    }
}

void TContratoServicoRegistro::Exclui()
{
    if (Chave() <= 0)
        return;
    // Machines that left under the contract keep it.
    if (!kxsql::Select(m_contrato->Connection(),
                       QStringLiteral("SELECT FIRST 1 1 FROM MANSAIDAEQUIPAMENTO WHERE FK_CONTRATOSERVICO = :C"),
                       {{QStringLiteral("C"), Chave()}})
             .isEmpty())
        throw EKxError(QStringLiteral("-Exclusão não permitida !\r\nExiste saída de equipamentos deste contrato !"));
    TKxTransacao tx(m_contrato->Connection());
    try {
        // The lists first, then the contract.
        for (TKxDataSet* q : {m_itens, m_vendedores, m_despesas}) {
            // Deleting the current row moves to another one, so deleting until empty clears the
            // whole list. The header is deleted last because the lists point to it.
            q->First();
            while (!q->IsEmpty())
                q->Delete();
            q->ApplyChanges(false);
        }
        m_contrato->Delete();
        m_contrato->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        // After the rollback the deletions are still cached; Cancela drops them from all four
        // sets.
        Cancela();
        throw;
    }
}
