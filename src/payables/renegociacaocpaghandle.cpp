#include "renegociacaocpaghandle.h"

#include "baixacpaghandle.h"
#include "fincpag.h"
#include "fincpagdocbaixa.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace renegociacaocpag {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxField* Campo(TKxClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// A new instalment is not paid, not with the bank and not renegotiated: it
// starts pending, unless the old title still waits for an approval.
int SituacaoDaParcela(int situacaoAntiga)
{
    switch (situacaoAntiga) {
    case SitCPagAprovacaoAlcada:
    case SitCPagAprovacaoControladoria:
    case SitCPagAprovacaoFiscal:
        return situacaoAntiga;
    default:
        return SitCPagPendente;
    }
}

void ConfereTitulo(TfinCPag* titulo)
{
    TKxDataSet* ds = titulo ? titulo->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        throw EKxError(U("-Nenhum título carregado para a renegociação!"));
    const int situacao = Campo(ds, "FK_SITUACAO")->AsInteger();
    if (situacao == SitCPagCancelado || situacao == SitCPagBaixaTotal || situacao == SitCPagRenegociado ||
        titulo->SaldoAPagar().Sign() <= 0)
        throw EFinCPagNaoPermitido(U("-Título sem saldo a pagar, não pode ser renegociado!"));
}

// One instalment: a copy of the old title for its value, saved through the
// title's checks and written with its apportionment and taxes.
void GeraParcela(TfinCPag* antigo, TKxClientDataSet* parcelas, const QDate& hoje, int situacao)
{
    const TKxDecimal valor = Campo(parcelas, "valor")->AsBCD();
    const QDate vencimento = Campo(parcelas, "dtvencto")->AsDate();
    TEntidadeCustom::Ptr<TfinCPag> novo = antigo->DuplicaTitulo(valor);
    TKxDataSet* n = novo->DataSet();
    n->Edit();
    Campo(n, "NUMDOCTO")->SetAsString(Campo(parcelas, "titulo")->AsString().trimmed());
    Campo(n, "DTEMISSAO")->SetAsDate(hoje);
    Campo(n, "DTVENCIMENTO")->SetAsDate(vencimento);
    Campo(n, "DTPREVISAOPAG")->SetAsDate(vencimento);
    Campo(n, "VALORPARCELA")->SetAsBCD(valor);
    Campo(n, "FK_SITUACAO")->SetAsInteger(situacao);
    Campo(n, "PERCJUROSAPARTIR")->SetAsBCD(TKxDecimal(0, 4));
    Campo(n, "TIPOJUROSAPARTIR")->Clear();
    Campo(n, "DTJUROSAPARTIR")->Clear();
    Campo(n, "DTMULTAAPARTIR")->Clear();
    Campo(n, "VALORMULTAAPARTIR")->SetAsBCD(TKxDecimal(0, 4));
    if (!novo->Save())
        throw EKxError(U("-Parcela \"") + Campo(n, "NUMDOCTO")->AsString() + U("\" não gerada:\r\n") +
                       novo->ErrorText());
    const qint64 chave = Campo(n, "PK_CPAG")->AsLargeInt();
    novo->Commit();
    novo->GravaOcorrenciaTitulo(chave, SitCPagPendente, U("GRAVAÇÃO DE TÍTULO"));
}

// The old title's write-off by renegotiation, for its whole open balance.
void BaixaTitulo(TfinCPag* titulo, const QDate& hoje, const QString& observacao)
{
    TValoresBaixaCPag valores;
    valores.ValorDocto = titulo->SaldoAPagar();
    valores.Data = hoje;
    valores.TipoDoc = 160;
    valores.NumDocto = QStringLiteral("RENEGOCIADO");
    valores.Usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    valores.Observacao = observacao;
    // Posted as it stands: the renegotiation settles the whole balance
    // whatever the write-off screen's checks would ask of a payment.
    valores.Confere = false;
    TBaixaCPagHandle::Baixa(titulo, valores);
}

}  // namespace renegociacaocpag

void TRenegociacaoCPagHandle::GeraParcelas(TKxClientDataSet* parcelas, TfinCPag* titulo, const QString& observacao)
{
    using namespace renegociacaocpag;
    ConfereTitulo(titulo);
    if (!parcelas || !parcelas->Active() || parcelas->IsEmpty())
        throw EKxError(U("-Informe as parcelas da renegociação!"));

    TKxConnection* conexao = titulo->Connection();
    TKxWaitGuard espera(U("Gerando a(s) Parcela(s) da Renegociação"), parcelas->RecordCount());
    kxsql::TTransacaoPropria transacao(conexao);
    try {
        const QDate hoje = conexao->DATE();
        const int situacao = SituacaoDaParcela(Campo(titulo->DataSet(), "FK_SITUACAO")->AsInteger());
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            GeraParcela(titulo, parcelas, hoje, situacao);
            KxWaitStep();
        }
        BaixaTitulo(titulo, hoje, observacao);
        transacao.Commit();
    } catch (...) {
        transacao.Rollback();
        throw;
    }
}
