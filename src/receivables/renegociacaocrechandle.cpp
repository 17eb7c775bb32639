#include "renegociacaocrechandle.h"

#include "baixacrechandle.h"

#include "crecdao.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"
#include "fincrecreneglink.h"
#include "finpreferencia.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

namespace renegociacaocrec {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxField* Campo(TKxDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

TKxDecimal Decimal(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    if (!v.isNull())
        TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

int Inteiro(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Keys come from the wizard's grid: each must be a key, nothing else reaches a statement.
QList<qint64> Chaves(const QStringList& chaves)
{
    QList<qint64> r;
    for (const QString& texto : chaves) {
        bool ok = false;
        const qint64 chave = texto.trimmed().toLongLong(&ok);
        if (!ok || chave <= 0)
            throw EKxError(U("-Chave de título inválida na renegociação: ") + texto);
        if (!r.contains(chave))
            r << chave;
    }
    return r;
}

// Interest and fine of a new instalment from the client's collection
// instruction; nothing (rate 0, no dates, no fine) without one.
struct TJurosMulta {
    TKxDecimal perc;
    QString tipo;
    QDate dtJuros;
    TKxDecimal multa;
    QDate dtMulta;
};

TJurosMulta JurosMulta(TfinCRec* modelo, const TParcelaRenegociacao& parcela)
{
    TJurosMulta r;
    if (!modelo->UsaInstrucaoCobranca())
        return r;
    const qint64 cliente = Campo(modelo->DataSet(), "FK_CLIFOR")->AsLargeInt();
    const int instrucao = TfinPreferencia::GetInstrucaoCobranca(cliente);
    if (instrucao <= 0)
        return r;
    const TSqlComando sql = TCRecDAO::SqlInstrucaoCobranca(instrucao);
    const auto linhas = kxsql::Select(modelo->Connection(), sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return r;
    const kxsql::TRow& i = linhas[0];
    // DESCONTOPERCDIARIO, DESCONTODIASLIMITE, JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB, MORADIARIAPERCCOB,
    // MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB, ...
    r.perc = Decimal(i[2]);
    r.tipo = kxsql::Text(i[3]).trimmed();
    r.dtJuros = parcela.DtVencto.addDays(Inteiro(i[4]));
    // The fine's percentage counts as a whole number, as the instruction screen takes it.
    const TKxDecimal multaPerc = TKxDecimal::FromInt(Decimal(i[7]).Dividido(TKxDecimal::FromInt(1), 0).Units());
    r.multa = (parcela.Valor * multaPerc).Dividido(TKxDecimal::FromInt(100), 4);
    r.dtMulta = parcela.DtVencto.addDays(Inteiro(i[8]));
    return r;
}

void SetaData(TKxField* campo, const QDate& data)
{
    if (data.isValid())
        campo->SetAsDate(data);
    else
        campo->Clear();
}

// One new instalment: a copy of the model with its own number, dates, value and
// collection defaults, saved with its apportionment and taxes. Its key.
qint64 GravaParcela(TfinCRec* modelo, const TParcelaRenegociacao& parcela, const QDate& hoje, const QString& origens)
{
    TEntidadeCustom::Ptr<TfinCRec> novo = TfinCRec::CopiaTitulo(modelo, parcela.Valor);
    novo->SetInterativo(false);
    const TJurosMulta jm = JurosMulta(modelo, parcela);
    TKxDataSet* n = novo->DataSet();
    n->Edit();
    Campo(n, "NUMDOCTO")->SetAsString(parcela.Titulo);
    Campo(n, "DTEMISSAO")->SetAsDate(hoje);
    Campo(n, "DTVENCIMENTO")->SetAsDate(parcela.DtVencto);
    Campo(n, "DTPREVISAOREC")->SetAsDate(parcela.DtVencto);
    Campo(n, "VALORPARCELA")->SetAsBCD(parcela.Valor);
    Campo(n, "PERCJUROSAPARTIR")->SetAsBCD(jm.perc);
    if (jm.tipo.isEmpty())
        Campo(n, "TIPOJUROSAPARTIR")->Clear();
    else
        Campo(n, "TIPOJUROSAPARTIR")->SetAsString(jm.tipo);
    SetaData(Campo(n, "DTJUROSAPARTIR"), jm.dtJuros);
    Campo(n, "VALORMULTAAPARTIR")->SetAsBCD(jm.multa);
    SetaData(Campo(n, "DTMULTAAPARTIR"), jm.dtMulta);
    Campo(n, "FK_SITUACAO")->SetAsInteger(SitCRecAberto);
    Campo(n, "FK_ORIGEMDOC")->SetAsInteger(OrigemCRecRenegociacao);
    Campo(n, "FK_ORIGEMDOCID")->SetAsInteger(0);
    Campo(n, "FK_ORIGEMRENEGOCIACAO")->SetAsString(origens);
    if (!novo->Save())
        throw EKxError(U("-Parcela \"") + parcela.Titulo + U("\" não gerada:\r\n") + novo->ErrorText());
    const qint64 chave = Campo(n, "PK_CREC")->AsLargeInt();
    novo->Commit();
    novo->GravaOcorrenciaTitulo(chave, SitCRecAberto, U("GRAVAÇÃO DE TÍTULO"));
    return chave;
}

// The old title closed by a renegotiation settlement of its open balance.
void BaixaTitulo(qint64 chave, const QDate& hoje, const QString& observacao)
{
    TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
    if (!titulo->Load(chave))
        throw EfinCRecNaoEncontrado(U("-Título de ID %1 não localizado para a renegociação!").arg(chave));
    TKxDataSet* t = titulo->DataSet();
    const int situacao = Campo(t, "FK_SITUACAO")->AsInteger();
    if (situacao == SitCRecCancelado || situacao == SitCRecBaixaTotal || situacao == SitCRecRenegociado)
        throw EfinCRecNaoPermitido(U("-O título \"%1\" não está em aberto e não pode ser renegociado!")
                                       .arg(Campo(t, "NUMDOCTO")->AsString().trimmed()));
    const TKxDecimal saldo = titulo->SaldoAReceber();
    TValoresBaixaCRec valores;
    valores.ValorDocto = saldo;
    valores.Data = hoje;
    valores.TipoDoc = 160;
    valores.NumDocto = QStringLiteral("RENEGOCIADO");
    valores.Usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    valores.Observacao = observacao;
    valores.Confere = false;
    TBaixaCRecHandle::Baixa(titulo.get(), valores);
}

}  // namespace renegociacaocrec

std::unique_ptr<TKxDataSet> TRenegociacaoCRecHandle::SqlTitulos(qint64 cliente, const QDate& dataIni,
                                                               const QDate& dataFim)
{
    const TSqlComando condicao{
        QStringLiteral("CR.FK_CLIFOR = :RENEG_CLIENTE AND CR.DTVENCIMENTO BETWEEN :RENEG_INI AND :RENEG_FIM "
                       "AND CR.FK_SITUACAO NOT IN (3, 10, 26)"),
        {{QStringLiteral("RENEG_CLIENTE"), cliente},
         {QStringLiteral("RENEG_INI"), dataIni},
         {QStringLiteral("RENEG_FIM"), dataFim}}};
    TSqlComando sql = TCRecDAO::SqlConsultaTitulos(condicao);
    sql.Sql += QStringLiteral(" ORDER BY CR.DTVENCIMENTO, CR.PK_CREC");
    std::unique_ptr<TKxDataSet> query = sql.CriaQuery();
    query->Open();
    return query;
}

TKxDecimal TRenegociacaoCRecHandle::TotalDevido(const QStringList& chaves)
{
    TKxDecimal total(0, 2);
    for (const qint64 chave : renegociacaocrec::Chaves(chaves)) {
        TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
        if (titulo->Load(chave))
            total += titulo->SaldoAReceber();
    }
    return total.Rescaled(2);
}

QList<TKxDecimal> TRenegociacaoCRecHandle::DivideValor(const TKxDecimal& total, int quantidade)
{
    QList<TKxDecimal> valores;
    if (quantidade <= 0)
        return valores;
    const qint64 centavos = total.Rescaled(2).Units();
    const qint64 base = centavos / quantidade;
    const qint64 resto = centavos % quantidade;
    // Half a cent goes to the even cent.
    qint64 parcela = base;
    if (2 * resto > quantidade || (2 * resto == quantidade && (base % 2) != 0))
        ++parcela;
    for (int i = 0; i < quantidade; ++i)
        valores << TKxDecimal(parcela, 2);
    const qint64 diferenca = parcela * quantidade - centavos;
    if (diferenca > 0)
        valores[0] = TKxDecimal(parcela - diferenca, 2);
    else if (diferenca < 0)
        valores[quantidade - 1] = TKxDecimal(parcela - diferenca, 2);
    return valores;
}

QDate TRenegociacaoCRecHandle::Vencimento(int mesInicial, int dia, int indice, const QDate& hoje)
{
    const int ano = mesInicial < hoje.month() ? hoje.year() + 1 : hoje.year();
    const QDate primeiro = QDate(ano, mesInicial, 1).addMonths(indice);
    return QDate(primeiro.year(), primeiro.month(), qMin(dia, primeiro.daysInMonth()));
}

QList<TParcelaRenegociacao> TRenegociacaoCRecHandle::GeraParcelas(const TKxDecimal& total, int quantidade,
                                                                 int mesInicial, int dia, const QDate& hoje)
{
    QList<TParcelaRenegociacao> parcelas;
    const QList<TKxDecimal> valores = DivideValor(total, quantidade);
    TKxConnection* c = GetDefaultConnection();
    for (int i = 0; i < valores.size(); ++i) {
        const qint64 numero = c->GenId(QStringLiteral("NUMCREC"), 1);
        parcelas << TParcelaRenegociacao{QStringLiteral("R%1-%2")
                                             .arg(numero, 6, 10, QLatin1Char('0'))
                                             .arg(i + 1, 2, 10, QLatin1Char('0')),
                                         Vencimento(mesInicial, dia, i, hoje), valores[i]};
    }
    return parcelas;
}

void TRenegociacaoCRecHandle::Renegocia(const QList<TParcelaRenegociacao>& parcelas, TfinCRec* modelo,
                                        const QStringList& chaves, const QString& observacao)
{
    using namespace renegociacaocrec;
    if (!modelo || !modelo->DataSet()->Active() || modelo->DataSet()->IsEmpty())
        throw EKxError(U("-Nenhum título carregado para a renegociação!"));
    const QList<qint64> antigos = Chaves(chaves);
    if (antigos.isEmpty())
        throw EKxError(U("-Selecione ao menos um título"));
    if (parcelas.isEmpty())
        throw EKxError(U("-Informe as parcelas da renegociação!"));
    QStringList textos;
    for (const qint64 chave : antigos)
        textos << QString::number(chave);
    const QString origens = textos.join(QLatin1Char(','));

    TKxConnection* c = modelo->Connection();
    TKxWaitGuard espera(U("Gerando a(s) Parcela(s) da Renegociação"), int(parcelas.size()));
    kxsql::TTransacaoPropria transacao(c);
    try {
        const QDate hoje = c->DATE();
        TFinCRecRenegLink link;
        link.LoadByPk(-1);
        qint64 ultima = 0;
        for (const TParcelaRenegociacao& parcela : parcelas) {
            const qint64 nova = GravaParcela(modelo, parcela, hoje, origens);
            for (const qint64 antigo : antigos) {
                link.Append();
                link.SetFieldAsInteger(TFinCRecRenegLink::Fk_CRec, antigo);
                link.SetFieldAsInteger(TFinCRecRenegLink::Fk_CRecReneg, nova);
                link.Post();
            }
            ultima = nova;
            KxWaitStep();
        }
        link.ApplyUpdates();
        for (const qint64 antigo : antigos) {
            BaixaTitulo(antigo, hoje, observacao);
            // Commissions that waited on an old title now wait on the last instalment.
            kxsql::Exec(c, QStringLiteral("UPDATE COMISSAOLINKCREC SET FK_CREC = :NOVO WHERE FK_CREC = :ANTIGO"),
                        {{QStringLiteral("NOVO"), ultima}, {QStringLiteral("ANTIGO"), antigo}});
        }
        transacao.Commit();
    } catch (...) {
        transacao.Rollback();
        throw;
    }
}
