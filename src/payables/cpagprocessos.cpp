// The processes on a whole payable title or on the titles one document made:
// deleting them with what hangs on them, cancelling them, moving a title to
// another supplier, copying and duplicating it, and the bank-instruction
// state changes typed by hand.
#include "baixacpaghandle.h"
#include "fincpag.h"

#include "fincpagdocbaixa.h"
#include "fincpagrateio.h"

#include "fincampos.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

#include <functional>

namespace cpagprocessos {

using fincampos::U;
using fincampos::Inteiro;
using fincampos::Texto;

TKxDecimal Valor(TKxDataSet* ds, const char* campo)
{
    return fincampos::Valor(ds, campo, TKxDecimal(0, 4));
}

// The loaded title's row; refuses when nothing is loaded.
TKxDataSet* Carregado(TEntidadeCustom* titulo)
{
    TKxDataSet* ds = titulo->GetValidQry();
    if (!ds || !ds->Active() || ds->IsEmpty())
        throw EKxError(U("-Título não carregado!"));
    return ds;
}

// Writes the data set and its details at once. Inside a caller's transaction
// the change log would otherwise stay until the commit, and a second apply
// before it would write the same rows again.
void AplicaAgora(TKxDataSet* ds)
{
    const std::function<void(TKxDataSet*)> merge = [&merge](TKxDataSet* d) {
        if (!d || !d->Active())
            return;
        for (int i = 0; i < d->DetailCount(); ++i)
            merge(d->GetDetail(i));
        d->MergeChangeLog();
    };
    ds->ApplyChanges(false);
    merge(ds);
}

// Everything that hangs on one title, then the title: occurrences, the
// write-offs linked only to it (their cheque links go with them), the
// links, apportionment, payment instructions and taxes.
void ExcluiComDependentes(TKxConnection* c, qint64 titulo)
{
    const QVariantMap p{{QStringLiteral("T"), titulo}};
    const auto baixas =
        kxsql::Select(c, QStringLiteral("SELECT FK_CPAGDOCBAIXA FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG = :T"), p);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAGOCORRENCIA WHERE FK_CPAG = :T"), p);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAGDOCBAIXALINK WHERE FK_CPAG = :T"), p);
    for (const kxsql::TRow& baixa : baixas)
        kxsql::Exec(c,
                    QStringLiteral("DELETE FROM FINCPAGDOCBAIXA WHERE PK_CPAGDOCBAIXA = :B AND NOT EXISTS "
                                   "(SELECT 1 FROM FINCPAGDOCBAIXALINK L WHERE L.FK_CPAGDOCBAIXA = :B)"),
                    {{QStringLiteral("B"), baixa[0]}});
    for (const char* tabela : {"FINCPAGAPROPRATEIO", "FINCPAGINSTRPAGTO", "FINCPAGIMPOSTO"})
        kxsql::Exec(c, QStringLiteral("DELETE FROM %1 WHERE FK_CPAG = :T").arg(QString::fromLatin1(tabela)), p);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAG WHERE PK_CPAG = :T"), p);
}

struct TTituloOrigem {
    qint64 chave = 0;
    int situacao = 0;
};

QVector<TTituloOrigem> TitulosOrigem(TKxConnection* c, qint64 origemId, int origem)
{
    QVector<TTituloOrigem> titulos;
    for (const kxsql::TRow& linha :
         kxsql::Select(c,
                       QStringLiteral("SELECT PK_CPAG, FK_SITUACAO FROM FINCPAG WHERE FK_ORIGEMDOCID = :ID "
                                      "AND FK_ORIGEMDOC = :ORIGEM ORDER BY FK_ORIGEMDOC, FK_ORIGEMDOCID, PK_CPAG"),
                       {{QStringLiteral("ID"), origemId}, {QStringLiteral("ORIGEM"), origem}}))
        titulos.append({kxsql::Key(linha[0]), linha[1].toInt()});
    return titulos;
}

// The new title's copy of the source row, with a new key and nothing paid.
TEntidadeCustom::Ptr<TfinCPag> NovaCopia(TKxDataSet* fonte)
{
    TEntidadeCustom::Ptr<TfinCPag> novo = TEntidadeCustom::Create<TfinCPag>();
    novo->Load(-1);
    TKxDataSet* destino = novo->DataSet();
    destino->Append();
    CopyRecordValues(fonte, destino, false);
    if (destino->State() == dsBrowse)
        destino->Edit();
    destino->FieldByName(QStringLiteral("VALORPAGO"))->SetAsBCD(TKxDecimal(0, 4));
    destino->FieldByName(QStringLiteral("VALORBRUTOPAGO"))->SetAsBCD(TKxDecimal(0, 4));
    destino->FieldByName(QStringLiteral("DTLIQUIDACAO"))->Clear();
    destino->Post();
    return novo;
}

// Appends a copy of each source row to the detail entity of the new title.
void CopiaLinha(TKxDataSet* origem, TKxDataSet* destino, qint64 novoTitulo)
{
    destino->Append();
    CopyRecordValues(origem, destino, false);
    if (destino->State() == dsBrowse)
        destino->Edit();
    destino->FieldByName(QStringLiteral("FK_CPAG"))->SetAsLargeInt(novoTitulo);
}

std::unique_ptr<TKxDataSet> Linhas(TKxConnection* c, const QString& sql, qint64 titulo)
{
    std::unique_ptr<TKxDataSet> ds = std::make_unique<TKxDataSet>();
    ds->SetConnection(c);
    ds->SetCommandText(sql);
    ds->SetParamByName(QStringLiteral("T"), titulo);
    ds->Open();
    return ds;
}

// One bank-instruction state change of the loaded title. `instrucao` is the
// new state of its first payment instruction, empty to leave it, "*" to
// delete all of them after the occurrence.
bool MudaSituacaoBanco(TfinCPag* titulo, int situacao, const QString& instrucao, const char* texto)
{
    TKxDataSet* ds = Carregado(titulo);
    TKxConnection* c = titulo->Connection();
    const qint64 chave = Inteiro(ds, "PK_CPAG");
    TKxField* campo = ds->FieldByName(QStringLiteral("FK_SITUACAO"));
    const QVariant lida = campo->OldValue().isNull() ? campo->Value() : campo->OldValue();
    {
        kxsql::TTransacaoPropria transacao(c);
        // Guarded by the situation as loaded: a title another workstation
        // moved meanwhile is left to be loaded again.
        const qint64 mudou = kxsql::Exec(c,
                                         QStringLiteral("UPDATE FINCPAG SET FK_SITUACAO = :S, DTOCORRENCIA = "
                                                        "CURRENT_DATE WHERE PK_CPAG = :T AND FK_SITUACAO = :LIDA"),
                                         {{QStringLiteral("S"), situacao},
                                          {QStringLiteral("T"), chave},
                                          {QStringLiteral("LIDA"), lida.toInt()}});
        if (mudou != 1)
            throw EFinCPagAlterado(QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
        const QVariantMap p{{QStringLiteral("T"), chave}};
        if (!instrucao.isEmpty() && instrucao != QLatin1String("*")) {
            const auto primeira = kxsql::Select(
                c,
                QStringLiteral("SELECT FIRST 1 PK_CPAGINSTRPAGTO FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = :T "
                               "ORDER BY PK_CPAGINSTRPAGTO"),
                p);
            if (!primeira.isEmpty())
                kxsql::Exec(c, QStringLiteral("UPDATE FINCPAGINSTRPAGTO SET SITUACAO = :S WHERE PK_CPAGINSTRPAGTO = :K"),
                            {{QStringLiteral("S"), instrucao}, {QStringLiteral("K"), primeira[0][0]}});
        }
        titulo->GravaOcorrenciaTitulo(chave, situacao, U(texto));
        if (instrucao == QLatin1String("*"))
            kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = :T"), p);
        transacao.Commit();
    }
    titulo->Load(chave);
    return true;
}

} // namespace cpagprocessos

int TfinCPag::ExcluiTitulo(qint64 titulo)
{
    using namespace cpagprocessos;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const auto linhas = kxsql::Select(c,
                                      QStringLiteral("SELECT NUMDOCTO FROM FINCPAG WHERE PK_CPAG = :T "
                                                     "AND FK_SITUACAO IN (1, 23)"),
                                      {{QStringLiteral("T"), titulo}});
    if (linhas.isEmpty())
        return 0;
    const QString numero = kxsql::Text(linhas[0][0]).trimmed();
    // Only the titles this one's transfer made: other documents' titles may
    // carry the same number as origin key under the same origin kind.
    const auto gerados = kxsql::Select(c,
                                       QStringLiteral("SELECT PK_CPAG, FK_SITUACAO, FK_ORIGEMDOC FROM FINCPAG "
                                                      "WHERE FK_ORIGEMDOCID = :T AND FK_ORIGEMDOC = 120 "
                                                      "ORDER BY PK_CPAG"),
                                       {{QStringLiteral("T"), titulo}});
    for (const kxsql::TRow& gerado : gerados) {
        const int situacao = gerado[1].toInt();
        if (situacao != SitCPagPendente && situacao != SitCPagCancelado)
            throw EFinCPagNaoPermitido(U("-Exclusão não permitida! \r\nTítulo [") + numero +
                                       U("] encontra-se na Situação de: \"") + DescricaoSituacao(situacao, c) +
                                       U("\", gerado por  \"") + DescricaoOrigem(gerado[2].toInt(), c) +
                                       QLatin1Char('"'));
    }
    for (const kxsql::TRow& gerado : gerados) {
        if (gerado[1].toInt() == SitCPagPendente)
            ExcluiComDependentes(c, kxsql::Key(gerado[0]));
    }
    ExcluiComDependentes(c, titulo);
    transacao.Commit();
    return 1;
}

int TfinCPag::ExcluiTitulosOrigem(qint64 origemId, int origem)
{
    using namespace cpagprocessos;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    QVector<TTituloOrigem> titulos = TitulosOrigem(c, origemId, origem);
    titulos.removeIf([](const TTituloOrigem& t) { return t.situacao == SitCPagCancelado; });
    if (titulos.isEmpty())
        return 0;
    for (const TTituloOrigem& titulo : titulos) {
        if (titulo.situacao != SitCPagPendente)
            throw EFinCPagNaoPermitido(U("Processo não permitido!"));
    }
    for (const TTituloOrigem& titulo : titulos)
        ExcluiComDependentes(c, titulo.chave);
    transacao.Commit();
    return titulos.size();
}

int TfinCPag::CancelaTitulosOrigem(qint64 origemId, int origem, int devolucao)
{
    using namespace cpagprocessos;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const QVector<TTituloOrigem> titulos = TitulosOrigem(c, origemId, origem);
    const auto cancelavel = [](int situacao) {
        return situacao == SitCPagPendente || situacao == SitCPagAprovacaoControladoria;
    };
    for (const TTituloOrigem& titulo : titulos) {
        if (titulo.situacao != SitCPagCancelado && !cancelavel(titulo.situacao))
            throw EFinCPagNaoPermitido(U("-Cancelamento não permitido ! Título não encontra-se como pendente !"));
    }
    QString texto = U("TÍTULO CANCELADO.");
    if (devolucao == 1)
        texto += U(" MOTIVO: DEVOLUÇÃO");
    int cancelados = 0;
    for (const TTituloOrigem& titulo : titulos) {
        if (!cancelavel(titulo.situacao))
            continue;
        const qint64 mudou = kxsql::Exec(c,
                                         QStringLiteral("UPDATE FINCPAG SET FK_SITUACAO = 3, DTOCORRENCIA = CURRENT_DATE "
                                                        "WHERE PK_CPAG = :T AND FK_SITUACAO = :S"),
                                         {{QStringLiteral("T"), titulo.chave}, {QStringLiteral("S"), titulo.situacao}});
        if (mudou != 1)
            throw EFinCPagAlterado(QString::fromUtf8(TfinCPagDocBaixa::MsgTituloAlterado));
        GravaOcorrenciaTitulo(titulo.chave, SitCPagCancelado, texto);
        ++cancelados;
    }
    transacao.Commit();
    return cancelados;
}

TEntidadeCustom::Ptr<TfinCPag> TfinCPag::CopiaTitulo(qint64 apropFinan, qint64 centroCusto)
{
    using namespace cpagprocessos;
    TKxDataSet* fonte = Carregado(this);
    const qint64 chaveOrigem = Inteiro(fonte, "PK_CPAG");
    TEntidadeCustom::Ptr<TfinCPag> novo = NovaCopia(fonte);
    const qint64 chaveNova = Inteiro(novo->DataSet(), "PK_CPAG");

    std::unique_ptr<TKxDataSet> rateios =
        Linhas(Connection(),
               QStringLiteral("SELECT FIRST 1 * FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :T ORDER BY PK_CPAGAPROPRATEIO"),
               chaveOrigem);
    novo->Rateio()->Load(-1);
    if (!rateios->IsEmpty()) {
        TKxDataSet* destino = novo->Rateio()->DataSet();
        CopiaLinha(rateios.get(), destino, chaveNova);
        destino->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(apropFinan);
        TKxField* centro = destino->FieldByName(QStringLiteral("FK_CENTROCUSTO"));
        if (centroCusto != 0)
            centro->SetAsLargeInt(centroCusto);
        else
            centro->Clear();
        destino->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor(fonte, "VALORPARCELA"));
        destino->Post();
    }
    return novo;
}

TEntidadeCustom::Ptr<TfinCPag> TfinCPag::DuplicaTitulo(const TKxDecimal& valor)
{
    using namespace cpagprocessos;
    TKxDataSet* fonte = Carregado(this);
    const qint64 chaveOrigem = Inteiro(fonte, "PK_CPAG");
    const TKxDecimal parcela = Valor(fonte, "VALORPARCELA");
    TEntidadeCustom::Ptr<TfinCPag> novo = NovaCopia(fonte);
    const qint64 chaveNova = Inteiro(novo->DataSet(), "PK_CPAG");

    // Each row keeps its share of the old instalment, in four places, and the
    // last row takes the remainder, so rows that made up the old value make up
    // the new one.
    std::unique_ptr<TKxDataSet> rateios = Linhas(
        Connection(), QStringLiteral("SELECT * FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :T ORDER BY PK_CPAGAPROPRATEIO"),
        chaveOrigem);
    TKxDecimal somaOrigem(0, 4);
    for (rateios->First(); !rateios->Eof(); rateios->Next())
        somaOrigem += Valor(rateios.get(), "VALORRATEIO");
    novo->Rateio()->Load(-1);
    TKxDataSet* destino = novo->Rateio()->DataSet();
    const int total = rateios->RecordCount();
    int linha = 0;
    TKxDecimal dado(0, 4);
    for (rateios->First(); !rateios->Eof(); rateios->Next(), ++linha) {
        TKxDecimal parte(0, 4);
        if (parcela.Sign() != 0) {
            parte = linha + 1 < total ? (Valor(rateios.get(), "VALORRATEIO") * valor).Dividido(parcela, 4)
                                      : (somaOrigem * valor).Dividido(parcela, 4) - dado;
        }
        dado += parte;
        CopiaLinha(rateios.get(), destino, chaveNova);
        destino->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(parte);
        destino->Post();
    }

    std::unique_ptr<TKxDataSet> impostos = Linhas(
        Connection(), QStringLiteral("SELECT * FROM FINCPAGIMPOSTO WHERE FK_CPAG = :T ORDER BY PK_CPAGIMPOSTO"),
        chaveOrigem);
    novo->Imposto()->Load(-1);
    for (impostos->First(); !impostos->Eof(); impostos->Next()) {
        CopiaLinha(impostos.get(), novo->Imposto()->DataSet(), chaveNova);
        novo->Imposto()->DataSet()->Post();
    }
    return novo;
}

qint64 TfinCPag::TransfereFornecedor(qint64 fornecedor, qint64 apropFinan, qint64 centroCusto,
                                     const QDate& vencimento, const QDate& emissao)
{
    using namespace cpagprocessos;
    TKxDataSet* ds = Carregado(this);
    if (SaldoAPagar().Sign() <= 0 || Inteiro(ds, "FK_SITUACAO") != SitCPagPendente)
        throw EFinCPagNaoPermitido(U("-Título já foi pago, não pode ser Transferido!"));
    const qint64 chave = Inteiro(ds, "PK_CPAG");
    const TKxDecimal saldo = SaldoAPagar();
    TKxConnection* c = Connection();

    // The new title and the old one's write-off stand or fall together: the
    // supplier is never owed twice.
    kxsql::TTransacaoPropria transacao(c);
    TEntidadeCustom::Ptr<TfinCPag> novo = CopiaTitulo(apropFinan, centroCusto);
    TKxDataSet* n = novo->DataSet();
    n->Edit();
    n->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(fornecedor);
    n->FieldByName(QStringLiteral("NUMDOCTO"))->SetAsString(Texto(ds, "NUMDOCTO") + QStringLiteral("(T)"));
    n->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->SetAsInteger(OrigemCPagTransferencia);
    n->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->SetAsLargeInt(chave);
    n->FieldByName(QStringLiteral("DTENTRADA"))->SetAsDate(emissao);
    n->FieldByName(QStringLiteral("DTEMISSAO"))->SetAsDate(emissao);
    n->FieldByName(QStringLiteral("DTVENCIMENTO"))->SetAsDate(vencimento);
    // A payable forecast: the receivables' kind would add the party's
    // collection days.
    const QDate previsao =
        TfinPreferencia::CalculaVencimento(1, fornecedor, vencimento, true, QStringLiteral("M"), QStringLiteral("P"));
    TKxField* campoPrevisao = n->FieldByName(QStringLiteral("DTPREVISAOPAG"));
    if (previsao.isValid())
        campoPrevisao->SetAsDate(previsao);
    else
        campoPrevisao->SetAsDate(vencimento);
    if (!novo->Save())
        throw EKxError(U("-Título não transferido:\r\n") + novo->ErrorText());
    const qint64 chaveNova = Inteiro(n, "PK_CPAG");
    AplicaAgora(n);

    TValoresBaixaCPag valores;
    valores.ValorDocto = saldo;
    valores.Data = c->DATE();
    valores.TipoDoc = 145;
    valores.NumDocto = QStringLiteral("transf.");
    if (const qint64 conta = Inteiro(ds, "FK_CONTACORRENTE"); conta != 0)
        valores.ContaCorrente = conta;
    else
        valores.ContaDoTitulo = false;
    try {
        TBaixaCPagHandle::Baixa(this, valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(U("-Título não transferido:\r\n") + e.Message());
    }
    transacao.Commit();
    return chaveNova;
}

bool TfinCPag::ConfirmaBanco()
{
    return cpagprocessos::MudaSituacaoBanco(this, SitCPagConfirmadoBanco, QStringLiteral("3"),
                                            "CONFIRMADO PELO BANCO REALIZADO MANUALMENTE");
}

bool TfinCPag::EstornaLiberacaoBanco()
{
    return cpagprocessos::MudaSituacaoBanco(this, SitCPagPendente, QStringLiteral("0"),
                                            "ESTORNO DE LIBERAÇÃO AO BANCO REALIZADO");
}

bool TfinCPag::EstornaEnvioBanco()
{
    return cpagprocessos::MudaSituacaoBanco(this, SitCPagPendente, QString(), "ESTORNO DE ENVIO AO BANCO REALIZADO");
}

bool TfinCPag::EstornaRejeicaoBanco()
{
    return cpagprocessos::MudaSituacaoBanco(this, SitCPagPendente, QStringLiteral("*"),
                                            "ESTORNO DE REJEITADO PELO BANCO REALIZADO");
}

void TfinCPag::ExcluiInstrPagto(qint64 titulo)
{
    kxsql::Grava(Connection(), [&] {
        kxsql::Exec(Connection(), QStringLiteral("DELETE FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = :T"),
                    {{QStringLiteral("T"), titulo}});
    });
}
