// The operations on the titles a document created (a note, a template, a
// renegotiation): deleting, cancelling and reversing them as a set, copying a
// title for a new value, and the return-note settlement of a sale's titles.
#include "fincrec.h"

#include "baixacrechandle.h"
#include "fincrecdocbaixa.h"
#include "fincrecrateio.h"

#include "config.h"
#include "finocorrencia.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "pedidonota.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QTime>

#include <map>

namespace titulosorigem {

struct TTituloOrigem {
    qint64 chave = 0;
    int situacao = 0;
    QString numDocto;
    QString numBancario;
};

QVector<TTituloOrigem> Titulos(TKxConnection* c, const QString& condicao, const QVariantMap& params)
{
    QVector<TTituloOrigem> titulos;
    const auto linhas =
        kxsql::Select(c,
                      QStringLiteral("SELECT PK_CREC, FK_SITUACAO, NUMDOCTO, NUMBANCARIO FROM FINCREC WHERE ") +
                          condicao + QStringLiteral(" ORDER BY PK_CREC"),
                      params);
    for (const kxsql::TRow& linha : linhas)
        titulos.append({kxsql::Key(linha[0]), linha[1].toInt(), kxsql::Text(linha[2]).trimmed(),
                        kxsql::Text(linha[3]).trimmed()});
    return titulos;
}

QVariantMap Origem(qint64 origemId, int origem)
{
    return {{QStringLiteral("ORIGEMID"), origemId}, {QStringLiteral("ORIGEM"), origem}};
}

// A deleted title takes everything that hangs on it: its occurrences, its
// links to receipts, its apportionment and its taxes.
void ExcluiDependentes(TKxConnection* c, const QString& titulos, const QVariantMap& params)
{
    for (const char* tabela : {"FINCRECOCORRENCIA", "FINCRECDOCBAIXALINK", "FINCRECAPROPRATEIO", "FINCRECIMPOSTO"})
        kxsql::Exec(c,
                    QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabela) +
                        QStringLiteral(" WHERE FK_CREC IN (") + titulos + QLatin1Char(')'),
                    params);
}

TKxDecimal Valor(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsBCD() : TKxDecimal();
}

TKxDecimal Centavos(const TKxDecimal& valor)
{
    return valor.Rescaled(2);
}

QString ValorPadrao(const TKxDecimal& valor)
{
    return KxFormatDecimal(RoundValue(valor));
}

// Rows of a detail copied for a new value: each row's share of the source
// value applied to the new one, in cents. With `fechaTotal` the last row takes
// the rounding remainder, so rows that made up the source value make up the
// new one.
void CopiaLinhas(TKxDataSet* origem, TKxDataSet* destino, const char* campoValor, qint64 novoTitulo,
                 const TKxDecimal& valorOrigem, const TKxDecimal& novoValor, bool fechaTotal)
{
    TKxDecimal somaOrigem;
    for (origem->First(); !origem->Eof(); origem->Next())
        somaOrigem += Valor(origem, campoValor);
    const int linhas = origem->RecordCount();
    int linha = 0;
    TKxDecimal jaDado;
    for (origem->First(); !origem->Eof(); origem->Next(), ++linha) {
        TKxDecimal novo;
        if (!valorOrigem.IsZero()) {
            if (fechaTotal && linha == linhas - 1)
                novo = (somaOrigem * novoValor).Dividido(valorOrigem, 2) - jaDado;
            else
                novo = (Valor(origem, campoValor) * novoValor).Dividido(valorOrigem, 2);
        }
        jaDado += novo;
        destino->Append();
        CopyRecordValues(origem, destino, false);
        destino->Edit();
        destino->FieldByName(QStringLiteral("FK_CREC"))->SetAsLargeInt(novoTitulo);
        destino->FieldByName(QString::fromLatin1(campoValor))->SetAsBCD(novo);
        destino->Post();
    }
}

bool SituacaoBaixavel(int situacao)
{
    switch (situacao) {
    case 1: case 2: case 5: case 6: case 7: case 8: case 9: case 99:
        return true;
    default:
        return false;
    }
}

}  // namespace titulosorigem

int TfinCRec::ExcluiTitulosPendentesOrigem(qint64 origemId, int origem)
{
    using namespace titulosorigem;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const QVariantMap params = Origem(origemId, origem);
    const auto titulos =
        Titulos(c, QStringLiteral("FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM AND FK_SITUACAO <> 3"),
                params);
    if (titulos.isEmpty())
        throw EfinCRecNaoEncontrado(QString::fromUtf8("Não existem informações a serem canceladas!"));
    for (const TTituloOrigem& titulo : titulos)
        if (titulo.situacao != SitCRecAberto)
            throw EfinCRecNaoPermitido(QString::fromUtf8("Processo não permitido!"));
    const QString abertos = QStringLiteral(
        "SELECT PK_CREC FROM FINCREC WHERE FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM AND FK_SITUACAO = 1");
    ExcluiDependentes(c, abertos, params);
    const qint64 excluidos = kxsql::Exec(c,
                                         QStringLiteral("DELETE FROM FINCREC WHERE FK_ORIGEMDOCID = :ORIGEMID "
                                                        "AND FK_ORIGEMDOC = :ORIGEM AND FK_SITUACAO = 1"),
                                         params);
    transacao.Commit();
    return int(excluidos);
}

int TfinCRec::ExcluiTitulosOrigem(qint64 origemId, int origem)
{
    using namespace titulosorigem;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const QVariantMap params = Origem(origemId, origem);
    const auto titulos = Titulos(c, QStringLiteral("FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM"), params);
    if (titulos.isEmpty())
        return 0;
    for (const TTituloOrigem& titulo : titulos) {
        if (titulo.situacao != SitCRecAberto)
            throw EfinCRecNaoPermitido(QString::fromUtf8("-Exclusão não permitida! \r\nTítulo [") + titulo.numDocto +
                                       QString::fromUtf8("] encontra-se na Situação de: \"") +
                                       DescricaoSituacao(titulo.situacao, c) + QLatin1Char('"'));
        if (!titulo.numBancario.isEmpty())
            throw EfinCRecNaoPermitido(QString::fromUtf8("-Exclusão não permitida! \r\nTítulo [") + titulo.numDocto +
                                       QString::fromUtf8("] Já tem Nosso Número informado."));
    }
    ExcluiDependentes(c,
                      QStringLiteral("SELECT PK_CREC FROM FINCREC WHERE FK_ORIGEMDOCID = :ORIGEMID "
                                     "AND FK_ORIGEMDOC = :ORIGEM"),
                      params);
    const qint64 excluidos = kxsql::Exec(
        c, QStringLiteral("DELETE FROM FINCREC WHERE FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM"), params);
    transacao.Commit();
    return int(excluidos);
}

int TfinCRec::ExcluiTitulo(qint64 titulo)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const QVariantMap params{{QStringLiteral("TITULO"), titulo}};
    if (kxsql::Select(c, QStringLiteral("SELECT PK_CREC FROM FINCREC WHERE PK_CREC = :TITULO AND FK_SITUACAO = 1"),
                      params)
            .isEmpty())
        return 0;
    titulosorigem::ExcluiDependentes(c, QStringLiteral(":TITULO"), params);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCREC WHERE PK_CREC = :TITULO"), params);
    transacao.Commit();
    return 1;
}

int TfinCRec::CancelaTitulosOrigem(qint64 origemId, int origem, int devolucao)
{
    using namespace titulosorigem;
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const QVariantMap params = Origem(origemId, origem);
    // Titles settled by a renegotiation's receipt stay as they are and do not
    // stop the others.
    const auto outros = kxsql::Select(
        c,
        QStringLiteral("SELECT FIRST 1 CR.PK_CREC FROM FINCREC CR "
                       "LEFT JOIN FINCRECDOCBAIXALINK LK ON LK.FK_CREC = CR.PK_CREC "
                       "LEFT JOIN FINCRECDOCBAIXA BX ON BX.PK_CRECDOCBAIXA = LK.FK_CRECDOCBAIXA "
                       "WHERE CR.FK_ORIGEMDOCID = :ORIGEMID AND CR.FK_ORIGEMDOC = :ORIGEM "
                       "AND (BX.FK_TIPODOC IS NULL OR BX.FK_TIPODOC <> 160) AND CR.FK_SITUACAO <> 1"),
        params);
    if (!outros.isEmpty())
        throw EfinCRecNaoPermitido(
            QString::fromUtf8("-Processo não permitido! Existe(m) título(s) que não estão pendentes/em aberto!"));
    QString texto = QString::fromUtf8("TÍTULO CANCELADO.");
    if (devolucao == 1)
        texto += QString::fromUtf8(" MOTIVO: DEVOLUÇÃO");
    const auto titulos = Titulos(
        c, QStringLiteral("FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM AND FK_SITUACAO = 1"), params);
    for (const TTituloOrigem& titulo : titulos) {
        kxsql::Exec(c,
                    QStringLiteral("UPDATE FINCREC SET FK_SITUACAO = 3, DTOCORRENCIA = CURRENT_DATE "
                                   "WHERE PK_CREC = :TITULO AND FK_SITUACAO = 1"),
                    {{QStringLiteral("TITULO"), titulo.chave}});
        GravaOcorrenciaTitulo(titulo.chave, SitCRecCancelado, texto);
    }
    transacao.Commit();
    return titulos.size();
}

void TfinCRec::EstornaTitulosOrigem(qint64 origemId, int origem, int tipoDoc)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    const auto titulos =
        titulosorigem::Titulos(c, QStringLiteral("FK_ORIGEMDOCID = :ORIGEMID AND FK_ORIGEMDOC = :ORIGEM"),
                               titulosorigem::Origem(origemId, origem));
    for (const titulosorigem::TTituloOrigem& chave : titulos) {
        TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->Load(chave.chave);
        titulo->EstornaTitulo(tipoDoc);
    }
    transacao.Commit();
}

void TfinCRec::EstornaTitulo(int tipoDoc)
{
    TKxDataSet* ds = GetValidQry();
    TKxField* situacao = ds->FindField(QStringLiteral("FK_SITUACAO"));
    const TKxDecimal saldo = SaldoAReceber();
    if (saldo.Sign() > 0 && situacao && situacao->AsInteger() == SitCRecAberto)
        BaixaEstorno(tipoDoc, nullptr, saldo);
    else
        throw EKxError(QString::fromUtf8("-Título já consta como recebido, não pode ser estonado!"));
}

void TfinCRec::BaixaEstorno(int tipoDoc, TPedidoNota* notaDevolucao, const TKxDecimal& valor)
{
    TValoresBaixaCRec valores;
    valores.ValorDocto = valor;
    valores.Data = Connection()->DATE();
    valores.TipoDoc = tipoDoc;
    valores.NumDocto = tipoDoc == 141 ? QStringLiteral("Cancelamento") : QStringLiteral("Estorno");
    // The account is the title's, which the posting replaces with the
    // company's loss account when there is one.
    valores.NotaDevolucao = notaDevolucao;
    try {
        TBaixaCRecHandle::Baixa(this, valores);
    } catch (const EBaixaRecusada& e) {
        throw EKxError(QString::fromUtf8("-Estorno não realizado:\r\n") + e.Message());
    }
}

TEntidadeCustom::Ptr<TfinCRec> TfinCRec::CopiaTitulo(TfinCRec* origem, const TKxDecimal& novoValor)
{
    using titulosorigem::CopiaLinhas;
    TKxDataSet* fonte = origem->GetValidQry();
    const qint64 chaveOrigem = fonte->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
    const TKxDecimal valorOrigem = titulosorigem::Valor(fonte, "VALORPARCELA");

    TEntidadeCustom::Ptr<TfinCRec> novo = TEntidadeCustom::Create<TfinCRec>();
    novo->Load(-1);
    TKxDataSet* destino = novo->DataSet();
    destino->Append();
    CopyRecordValues(fonte, destino, false);
    destino->Edit();
    destino->FieldByName(QStringLiteral("VALORRECEBIDO"))->SetAsBCD(TKxDecimal());
    destino->FieldByName(QStringLiteral("VALORBRUTORECEBIDO"))->SetAsBCD(TKxDecimal());
    destino->FieldByName(QStringLiteral("NUMBANCARIO"))->SetAsString(QString());
    destino->Post();
    const qint64 chaveNova = destino->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();

    const QVariantMap params{{QStringLiteral("TITULO"), chaveOrigem}};
    std::unique_ptr<TKxDataSet> rateios =
        TSqlComando{QStringLiteral("SELECT * FROM FINCRECAPROPRATEIO WHERE FK_CREC = :TITULO ORDER BY PK_CRECAPROPRATEIO"),
                    params}
            .CriaQuery();
    rateios->Open();
    novo->Rateio()->Load(-1);
    CopiaLinhas(rateios.get(), novo->Rateio()->DataSet(), "VALORRATEIO", chaveNova, valorOrigem, novoValor, true);

    std::unique_ptr<TKxDataSet> impostos =
        TSqlComando{QStringLiteral("SELECT * FROM FINCRECIMPOSTO WHERE FK_CREC = :TITULO ORDER BY PK_CRECIMPOSTO"),
                    params}
            .CriaQuery();
    impostos->Open();
    novo->Impostos()->Load(-1);
    CopiaLinhas(impostos.get(), novo->Impostos()->DataSet(), "VALOR", chaveNova, valorOrigem, novoValor, false);
    return novo;
}

void TfinCRec::GravaOcorrenciaTitulo(qint64 titulo, int situacao, const QString& texto)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    finocorrencia::Grava(c, finocorrencia::TTitulo::Receber, titulo, situacao, texto, QStringLiteral("HH:mm"), true);
    transacao.Commit();
}

void TfinCRec::AtribuiNumeroBancario(qint64 titulo, const QString& numero)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    kxsql::Exec(c, QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO WHERE PK_CREC = :TITULO"),
                {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("TITULO"), titulo}});
    transacao.Commit();
}

void TfinCRec::AtribuiNumeroBancarioConta(qint64 titulo, const QString& numero, qint64 conta)
{
    TKxConnection* c = Connection();
    kxsql::TTransacaoPropria transacao(c);
    kxsql::Exec(c,
                QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO, FK_CONTACORRENTE = :CONTA "
                               "WHERE PK_CREC = :TITULO"),
                {{QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("CONTA"), conta},
                 {QStringLiteral("TITULO"), titulo}});
    transacao.Commit();
}

std::unique_ptr<TKxDataSet> TfinCRec::SqlTitulosOrigem(qint64 origemId, int origem)
{
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT CR.PK_CREC, CR.FK_EMPRESAS, EMP.NOMEEMPRESA, CR.NUMDOCTO, CR.VALORPARCELA, "
                                   "CR.VALORRECEBIDO, CR.DTPREVISAOREC, CR.FK_SITUACAO, "
                                   "SIT.DESCRICAO AS SITUACAOTITULO FROM FINCREC CR "
                                   "INNER JOIN FINSITUACAO SIT ON SIT.PK_SITUACAO = CR.FK_SITUACAO "
                                   "INNER JOIN ALLEMPRESAS EMP ON EMP.PK_EMPRESAS = CR.FK_EMPRESAS "
                                   "WHERE CR.FK_ORIGEMDOCID = :ORIGEMID AND CR.FK_ORIGEMDOC = :ORIGEM "
                                   "ORDER BY CR.PK_CREC"),
                    titulosorigem::Origem(origemId, origem)}
            .CriaQuery();
    query->Open();
    return query;
}

void TfinCRec::BaixaPorDevolucao(qint64 notaVenda, int origem, QString& mensagem, TPedidoNota* notaDevolucao,
                                 int tipoDoc)
{
    using namespace titulosorigem;
    mensagem.clear();
    const TKxDecimal devolvido = notaDevolucao->GetFieldAsDecimal(TPedidoNota::totalGeral);
    const QString chaveDevolucao = QString::number(notaDevolucao->PKValue().toLongLong());

    struct TEntrada {
        qint64 chave = 0;
        TKxDecimal saldo;
        TKxDecimal cota;
    };
    std::unique_ptr<TKxDataSet> titulos = SqlTitulosOrigem(notaVenda, origem);
    QVector<TEntrada> entradas;
    TKxDecimal totalBaixavel;
    TKxDecimal totalOutros;
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->Load(titulos->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt());
        const TKxDecimal saldo = titulo->SaldoAReceber();
        if (saldo.Sign() > 0 && devolvido.Sign() > 0 &&
            SituacaoBaixavel(titulos->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger())) {
            totalBaixavel += saldo;
            entradas.append({titulos->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(), Centavos(saldo), {}});
        } else {
            totalOutros += saldo;
        }
    }

    TConfig* config = GetConfigGeral();
    if (!config->IsSet(QStringLiteral("RetDevBaixaFin"))) {
        if (totalBaixavel.Sign() > 0 || totalOutros.Sign() > 0)
            mensagem = QString::fromUtf8("Ocorreu devolução da Nota %1, por meio da Nota de Devolução %2 \r\n"
                                         "Se faz necessário verificar a questão financeira dos títulos.")
                           .arg(notaVenda)
                           .arg(chaveDevolucao);
        return;
    }

    // The equal split runs over the titles that can take a settlement only,
    // so that titles already settled or cancelled keep no share of the return.
    const bool rateia = config->IsSet(QStringLiteral("RateioRetDevBaixaFin"));
    if (rateia && !entradas.isEmpty()) {
        TKxDecimal soma;
        TKxDecimal excesso;
        int maior = -1;
        for (int i = 0; i < entradas.size(); ++i) {
            TEntrada& entrada = entradas[i];
            entrada.cota = devolvido.Dividido(TKxDecimal::FromInt(entradas.size()), 2);
            soma += entrada.cota;
            if (entrada.saldo < entrada.cota) {
                excesso += entrada.cota - entrada.saldo;
                entrada.cota = entrada.saldo;
            }
            if (maior < 0 || entrada.saldo >= entradas[maior].saldo)
                maior = i;
        }
        if (excesso.Sign() > 0)
            entradas[maior].cota += excesso;
        entradas.last().cota += devolvido - soma;
    }
    std::map<qint64, TKxDecimal> cotas;
    for (const TEntrada& entrada : entradas)
        cotas[entrada.chave] = entrada.cota;

    QString linhas;
    TKxDecimal restante = devolvido;
    for (titulos->Last(); !titulos->Bof(); titulos->Prior()) {
        const qint64 chave = titulos->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
        TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->Load(chave);
        TKxDecimal disponivel = rateia ? (cotas.count(chave) ? cotas[chave] : TKxDecimal()) : restante;
        if (totalBaixavel < disponivel)
            disponivel = TKxDecimal();
        const bool baixavel = cotas.count(chave) > 0;
        QString prefixo;
        if (baixavel && disponivel.Sign() > 0) {
            const TKxDecimal saldo = titulo->SaldoAReceber();
            const TKxDecimal valor = saldo < disponivel ? saldo : disponivel;
            titulo->BaixaEstorno(tipoDoc, notaDevolucao, valor);
            restante -= valor;
            prefixo = QString::fromUtf8("Baixado por devolução: ");
        } else {
            prefixo = QString::fromUtf8("NÃO pode ser Baixado pela devolução: ");
        }
        TKxDataSet* ds = titulo->GetValidQry();
        const QDate previsao = ds->FieldByName(QStringLiteral("DTPREVISAOREC"))->AsDate();
        linhas += prefixo + QString::fromUtf8("Empresa %1, Título: %2, Valor: %3 Valor Recebido: %4, "
                                              "Dt.Prev.Pag: %5, Situação: %6\r\n")
                                .arg(ds->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsString(),
                                     ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString(),
                                     ValorPadrao(Valor(ds, "VALORPARCELA")), ValorPadrao(Valor(ds, "VALORRECEBIDO")),
                                     previsao.toString(QStringLiteral("dd/MM/yyyy")),
                                     titulos->FieldByName(QStringLiteral("SITUACAOTITULO"))->AsString());
    }
    if (!linhas.isEmpty())
        mensagem = QString::fromUtf8("Ocorreu devolução da Nota %1, por meio da Nota de Devolução %2 \r\n"
                                     "Se faz necessário verificar a questão financeira dos seguinte títulos: \r\n")
                       .arg(notaVenda)
                       .arg(chaveDevolucao) +
                   linhas;
}
