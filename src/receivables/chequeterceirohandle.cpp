#include "chequeterceirohandle.h"

#include "baixacrechandle.h"

#include "chequeterceirodao.h"
#include "fincrec.h"
#include "fincrecdocbaixa.h"
#include "fincrecrateio.h"

#include "finadiantamento.h"
#include "fincampos.h"
#include "finconexaopadrao.h"
#include "finmovctacorr.h"
#include "finretry.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace chequeterceiro {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TChequeTerceiroHandle::TGeraTitulo& GeraTitulo()
{
    static TChequeTerceiroHandle::TGeraTitulo servico;
    return servico;
}

int EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

QString Chave(const TChequeRecebido& c)
{
    return c.Numero.trimmed().toUpper() + QLatin1Char('\x1f') + c.Banco.trimmed() + QLatin1Char('\x1f') +
           c.Cedente.trimmed().toUpper();
}

// Writes one received cheque in state 1 and answers its key.
qint64 InsereCheque(TKxConnection* c, const TChequeRecebido& cheque, qint64 cliFor)
{
    const qint64 chave = c->NextID(QStringLiteral("FINCHEQUETERCEIRO"), false);
    kxsql::Exec(c,
                QStringLiteral("INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, CEDENTE, FK_BANCO, "
                               "FK_CHEQUETERCEIROSTATUS, DATAEMISSAO, DATARECEBIMENTO, OBS, FK_CLIFOR) VALUES (:K, "
                               ":NUMERO, :VALOR, :CEDENTE, :BANCO, 1, :EMISSAO, :RECEBIMENTO, :OBS, :CLIFOR)"),
                {{"K", chave},
                 {"NUMERO", cheque.Numero.trimmed()},
                 {"VALOR", QVariant::fromValue(cheque.Valor)},
                 {"CEDENTE", cheque.Cedente.trimmed().toUpper()},
                 {"BANCO", cheque.Banco.trimmed()},
                 {"EMISSAO", cheque.DataEmissao},
                 {"RECEBIMENTO", cheque.DataRecebimento},
                 {"OBS", cheque.Referencia.trimmed().isEmpty() ? QVariant() : cheque.Referencia.trimmed().toUpper()},
                 {"CLIFOR", cliFor > 0 ? QVariant(cliFor) : QVariant()}});
    return chave;
}

struct TChequeGravado {
    qint64 chave = 0;
    QString numero;
    QString cedente;
    TKxDecimal valor;
    int status = 0;
    qint64 conta = 0;
    qint64 cliFor = 0;
    QDate emissao;
    QDate recebimento;
};

QList<TChequeGravado> LeCheques(TKxConnection* c, const QList<qint64>& chaves)
{
    const auto linhas = kxsql::Select(
        c, QStringLiteral("SELECT PK_CHEQUETERCEIRO, NUMERO, CEDENTE, VALOR, FK_CHEQUETERCEIROSTATUS, "
                          "FK_CONTACORRENTE, FK_CLIFOR, DATAEMISSAO, DATARECEBIMENTO FROM FINCHEQUETERCEIRO WHERE ") +
               TChequeTerceiroDAO::CondicaoChaves(QStringLiteral("PK_CHEQUETERCEIRO"), chaves));
    QHash<qint64, TChequeGravado> porChave;
    for (const kxsql::TRow& l : linhas) {
        TChequeGravado g;
        g.chave = kxsql::Key(l[0]);
        g.numero = kxsql::Text(l[1]).trimmed();
        g.cedente = kxsql::Text(l[2]).trimmed();
        g.valor = fincampos::Decimal(l[3]);
        g.status = l[4].toInt();
        g.conta = l[5].isNull() ? 0 : kxsql::Key(l[5]);
        g.cliFor = l[6].isNull() ? 0 : kxsql::Key(l[6]);
        g.emissao = l[7].toDate();
        g.recebimento = l[8].toDate();
        porChave.insert(g.chave, g);
    }
    QList<TChequeGravado> r;
    for (qint64 chave : chaves) {
        if (!porChave.contains(chave))
            throw EKxError(U("-Cheque de terceiro %1 não encontrado!").arg(chave));
        r << porChave.value(chave);
    }
    return r;
}

QList<qint64> SemRepetir(const QList<qint64>& chaves)
{
    QList<qint64> r;
    QSet<qint64> vistos;
    for (qint64 k : chaves)
        if (!vistos.contains(k)) {
            vistos.insert(k);
            r << k;
        }
    return r;
}

// The receivable a returned cheque raises, with its one apportionment row,
// saved in the caller's transaction.
void GeraTituloDevolucao(const TChequeGravado& cheque)
{
    if (!GeraTitulo())
        throw EKxError(U("-Geração de títulos a receber indisponível: o cheque devolvido não pode gerar o título!"));
    TChequeTerceiroHandle::TTituloDevolucao dados;
    dados.NumDocto = QStringLiteral("CHQ") + cheque.numero;
    dados.Empresa = EmpresaSessao();
    dados.CliFor = cheque.cliFor;
    dados.Valor = cheque.valor;
    dados.Emissao = cheque.recebimento;
    dados.Vencimento = cheque.emissao;
    dados.Descricao = QStringLiteral("CHEQUE TERCEIRO");
    dados.TipoDoc = TChequeTerceiroHandle::TipoDocCheque;
    dados.OrigemDoc = TChequeTerceiroHandle::OrigemCheque;
    dados.OrigemDocId = cheque.chave;
    dados.DoctoInterno = QStringLiteral("Cedente: ") + cheque.cedente;
    TEntidadeCustom::Ptr<TfinCRec> titulo = GeraTitulo()(dados);
    TKxDataSet* ds = titulo->DataSet();
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Post();
    TfinCRecApropFinanRateio* rateio = titulo->Rateio();
    rateio->Insert();
    TKxDataSet* r = rateio->GetValidQry();
    r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(TChequeTerceiroHandle::ApropDevolucao);
    r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(cheque.valor);
    if (!rateio->Save())
        throw EKxError(U("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    ds->Edit();
    if (!titulo->Save())
        throw EKxError(U("-Erro na geração de lançamentos em Contas a Receber: ") + titulo->ErrorText());
    fincrec::AplicaAgora(ds);
    titulo->GravaOcorrencia(ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger(), U("GRAVAÇÃO DE TÍTULO"));
}

}  // namespace chequeterceiro

// --- distribution

QList<TParcelaCheque> TChequeTerceiroHandle::Distribui(const QList<TKxDecimal>& saldos,
                                                       const QList<TKxDecimal>& cheques, bool liquidar)
{
    QList<TParcelaCheque> parcelas;
    if (saldos.isEmpty() || cheques.isEmpty())
        return parcelas;
    TKxDecimal totalTitulos(0, 4), totalCheques(0, 4);
    for (const TKxDecimal& s : saldos)
        totalTitulos += s;
    for (const TKxDecimal& v : cheques)
        totalCheques += v;
    const int tituloExcedente = totalCheques > totalTitulos ? int(saldos.size()) - 1 : -1;
    const int chequeFechamento = totalCheques < totalTitulos && liquidar ? int(cheques.size()) - 1 : -1;

    QList<TKxDecimal> restante = cheques;
    QList<int> pendentes;
    for (int i = 0; i < cheques.size(); ++i)
        pendentes << i;
    for (int t = 0; t < saldos.size() && !pendentes.isEmpty(); ++t) {
        TKxDecimal aberto = saldos[t];
        QList<int> consumidos;
        for (int e : pendentes) {
            TParcelaCheque p;
            p.Titulo = t;
            p.Cheque = e;
            bool cheio = false;
            if (aberto >= restante[e]) {
                if (e == chequeFechamento) {
                    p.Valor = aberto;
                    p.Desconto = aberto - restante[e];
                } else {
                    p.Valor = restante[e];
                }
                consumidos << e;
            } else {
                p.Valor = aberto;
                restante[e] -= aberto;
                cheio = true;
                if (t == tituloExcedente) {
                    p.OutrosAcres = restante[e];
                    cheio = false;
                } else if (p.Valor.IsZero()) {
                    // Used up exactly: nothing to record, the next title goes on.
                    break;
                }
            }
            aberto -= p.Valor;
            parcelas << p;
            if (cheio)
                break;
        }
        for (int e : consumidos)
            pendentes.removeOne(e);
    }
    return parcelas;
}

// --- receipt

bool TChequeTerceiroHandle::SimplesCadastro()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return false;
    TPrefComercial* pref = empresa->GetPrefComercial();
    return pref && pref->Active() && !pref->IsEmpty() &&
           pref->GetFieldAsBoolean(TPrefComercial::ChqTerceiroSimplesCadastro);
}

void TChequeTerceiroHandle::ValidaCheque(const TChequeRecebido& cheque, const QList<TChequeRecebido>& anteriores)
{
    using chequeterceiro::U;
    if (cheque.Numero.trimmed().isEmpty())
        throw EKxError(U("-Informe o número do cheque!"));
    if (cheque.Valor.Sign() <= 0)
        throw EKxError(U("-O valor do cheque deve ser maior que zero!"));
    if (cheque.Banco.trimmed().isEmpty())
        throw EKxError(U("-Informe o banco do cheque!"));
    if (!cheque.DataRecebimento.isValid())
        throw EKxError(U("-Informe a data de recebimento do cheque!"));
    if (!cheque.DataEmissao.isValid())
        throw EKxError(U("-Informe a data de vencimento do cheque!"));
    const QString chave = chequeterceiro::Chave(cheque);
    for (const TChequeRecebido& a : anteriores)
        if (chequeterceiro::Chave(a) == chave)
            throw EKxError(U("-Atenção, nºcheque, banco e cedente já informados anteriormente!"));
}

QList<qint64> TChequeTerceiroHandle::Registra(qint64 cliFor, const QList<TChequeRecebido>& cheques)
{
    using chequeterceiro::U;
    if (cliFor <= 0)
        throw EKxError(U("-É obrigatório informar o cliente."));
    if (cheques.isEmpty())
        throw EKxError(U("-Insira ao menos 1 cheque para prosseguir."));
    for (int i = 0; i < cheques.size(); ++i)
        ValidaCheque(cheques[i], cheques.mid(0, i));
    QList<qint64> chaves;
    TKxConnection* c = GetDefaultConnection();
    TFinRetry::Executa(c, [&] {
        chaves.clear();
        for (const TChequeRecebido& cheque : cheques)
            chaves << chequeterceiro::InsereCheque(c, cheque, cliFor);
    });
    return chaves;
}

void TChequeTerceiroHandle::PreencheLancamento(titulo::TLancamento& lancamento, const TParcelaCheque& parcela,
                                               TKxDataSet* titulo, const QDate& data, const QDate& emissao,
                                               const QString& numero)
{
    lancamento.Data = data;
    lancamento.DtEmissaoDocto = emissao;
    lancamento.TipoDoc = TipoDocCheque;
    if (const qint64 conta = fincampos::Inteiro(titulo, "FK_CONTACORRENTE"); conta > 0)
        lancamento.ContaCorrente = conta;
    lancamento.ContaDoTitulo = false;
    lancamento.NumDocto = numero.trimmed().left(15);
    lancamento.ValorDocto = parcela.Valor;
    if (parcela.Desconto.Sign() > 0)
        lancamento.Desconto = parcela.Desconto;
    if (parcela.OutrosAcres.Sign() > 0) {
        lancamento.OutrosAcrescimos = parcela.OutrosAcres;
        lancamento.DescricaoAcrescimos = QStringLiteral("EXCEDENTE CHEQUE TERCEIRO");
    }
}

void TChequeTerceiroHandle::Liquida(TKxDataSet* titulo, const std::function<bool()>& baixa)
{
    using chequeterceiro::U;
    bool baixou = false;
    try {
        baixou = baixa();
    } catch (const EBaixaRecusada& e) {
        throw EKxError(U("-Título %1: ").arg(fincampos::Texto(titulo, "NUMDOCTO")) + e.Message());
    }
    if (!baixou)
        throw EKxError(U("-A baixa do título %1 não foi realizada!").arg(fincampos::Texto(titulo, "NUMDOCTO")));
}

QList<qint64> TChequeTerceiroHandle::RecebeTitulos(qint64 cliFor, const QList<qint64>& titulos,
                                                   const QList<TChequeRecebido>& cheques, bool liquidar)
{
    using chequeterceiro::U;
    if (cliFor <= 0)
        throw EKxError(U("-É obrigatório informar o cliente."));
    if (titulos.isEmpty())
        throw EKxError(U("-Selecione ao menos 1 título para prosseguir."));
    if (cheques.isEmpty())
        throw EKxError(U("-Insira ao menos 1 cheque para prosseguir."));
    for (int i = 0; i < cheques.size(); ++i)
        ValidaCheque(cheques[i], cheques.mid(0, i));
    TKxConnection* c = GetDefaultConnection();
    if (TfinCRec::SaldoAdiantamento(cliFor, c).Sign() > 0)
        throw EKxError(U("-Existe Saldo de adiantamento para esse Cliente."));

    QList<qint64> chavesCheques;
    TFinRetry::Executa(c, [&] {
        TfinConexaoPadrao padrao(c);
        // The titles that still load, in the order given.
        std::vector<TEntidadeCustom::Ptr<TfinCRec>> entidades;
        QList<TKxDecimal> saldos;
        for (qint64 chave : chequeterceiro::SemRepetir(titulos)) {
            auto titulo = TEntidadeCustom::Create<TfinCRec>();
            titulo->SetInterativo(false);
            if (!titulo->Load(chave) || titulo->DataSet()->IsEmpty())
                continue;
            TKxDataSet* t = titulo->DataSet();
            if (fincampos::Inteiro(t, "FK_CLIFOR") != cliFor)
                throw EKxError(U("-O título %1 não é do cliente informado!").arg(fincampos::Texto(t, "NUMDOCTO")));
            const int situacao = int(fincampos::Inteiro(t, "FK_SITUACAO"));
            if (situacao != SitCRecAberto && situacao != SitCRecBaixaParcial)
                throw EKxError(U("-O título %1 não está em aberto!").arg(fincampos::Texto(t, "NUMDOCTO")));
            titulo->SetCodCliFor(cliFor);
            saldos << titulo->SaldoAReceber();
            entidades.push_back(std::move(titulo));
        }
        if (entidades.empty())
            throw EKxError(U("-Nenhum dos títulos selecionados está disponível para baixa!"));
        QList<TKxDecimal> valores;
        for (const TChequeRecebido& cheque : cheques)
            valores << cheque.Valor;

        QHash<int, qint64> gravados;  // entry -> stored cheque
        QSet<QPair<qint64, qint64>> links;
        chavesCheques.clear();
        for (const TParcelaCheque& p : Distribui(saldos, valores, liquidar)) {
            TfinCRec* titulo = entidades[size_t(p.Titulo)].get();
            const TChequeRecebido& cheque = cheques[p.Cheque];
            TKxDataSet* t = titulo->DataSet();
            TValoresBaixaCRec recebimento;
            PreencheLancamento(recebimento, p, t, cheque.DataRecebimento, cheque.DataEmissao, cheque.Numero);
            // A settlement its checks refuse stops the run: nothing is posted.
            Liquida(t, [&] { return TBaixaCRecHandle::Baixa(titulo, recebimento); });
            TKxDataSet* b = titulo->Baixa()->DataSet();
            const qint64 chaveBaixa = fincampos::Inteiro(b, "PK_CRECDOCBAIXA");
            // Several settlements of one title in this transaction: each starts
            // from the title as the last one left it.
            fincrec::MergeAgora(t);
            fincrec::MergeAgora(b);

            if (!gravados.contains(p.Cheque)) {
                const qint64 chave = chequeterceiro::InsereCheque(c, cheque, 0);
                gravados.insert(p.Cheque, chave);
                chavesCheques << chave;
            }
            const qint64 chaveCheque = gravados.value(p.Cheque);
            if (!links.contains({chaveBaixa, chaveCheque})) {
                links.insert({chaveBaixa, chaveCheque});
                kxsql::Exec(c,
                            QStringLiteral("INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, "
                                           "FK_CRECDOCBAIXA, FK_CHEQUETERCEIRO) VALUES (:K, :B, :C)"),
                            {{"K", c->NextID(QStringLiteral("FINCRECCHEQUETERCEIROLINK"), false)},
                             {"B", chaveBaixa},
                             {"C", chaveCheque}});
            }
        }
    });
    return chavesCheques;
}

// --- states

QList<QPair<int, QString>> TChequeTerceiroHandle::Status()
{
    const TSqlComando sql = TChequeTerceiroDAO::SqlStatus();
    QList<QPair<int, QString>> r;
    for (const kxsql::TRow& l :
         kxsql::Select(GetDefaultConnection(), sql.Sql + QStringLiteral(" ORDER BY pk_chequeterceirostatus")))
        r << qMakePair(l[0].toInt(), kxsql::Text(l[1]).trimmed());
    return r;
}

QList<int> TChequeTerceiroHandle::EstadosOferecidos(int atual, const QList<QPair<int, QString>>& status)
{
    QList<int> r;
    const auto oferece = [&](int chave) {
        switch (atual) {
        case 1:
            return chave != 1 && chave != 3 && chave != 5 && chave != 7;
        case 2:
        case 7:
            return chave == 4 || chave == 5 || chave == 6;
        case 3:
            return chave == 5 || chave == 7;
        case 5:
            return chave == 6;
        default:
            return false;
        }
    };
    for (const auto& s : status)
        if (oferece(s.first) && s.second != QLatin1String("Depositado") && !r.contains(s.first))
            r << s.first;
    return r;
}

void TChequeTerceiroHandle::ModificaStatus(const QList<qint64>& cheques, int novoStatus, const QDate& data)
{
    using chequeterceiro::U;
    const QList<qint64> chaves = chequeterceiro::SemRepetir(cheques);
    if (chaves.isEmpty())
        throw EKxError(U("-Selecione ao menos um Cheque"));
    if (!data.isValid())
        throw EKxError(U("-Informe a \"Data Operação\"!"));
    TKxConnection* c = GetDefaultConnection();
    const QList<chequeterceiro::TChequeGravado> lidos = chequeterceiro::LeCheques(c, chaves);
    const int atual = lidos.first().status;
    for (const auto& g : lidos)
        if (g.status != atual)
            throw EKxError(U("-Selecione Apenas Cheques com mesmo Status."));
    if (!EstadosOferecidos(atual, Status()).contains(novoStatus))
        throw EKxError(U("-O status escolhido não é permitido para os cheques selecionados!"));
    const bool simples = SimplesCadastro();
    if (novoStatus == 5 && simples) {
        // Checked by name before anything is written: the returned cheque's
        // receivable is apportioned to it.
        if (kxsql::Select(c, QStringLiteral("SELECT 1 FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"),
                          {{"K", ApropDevolucao}})
                .isEmpty())
            throw EKxError(U("-A Apropriação Financeira %1 não está cadastrada: o título do cheque devolvido é "
                             "lançado nela. Cadastre-a antes de devolver o cheque.")
                               .arg(ApropDevolucao));
        if (!chequeterceiro::GeraTitulo())
            throw EKxError(U("-Geração de títulos a receber indisponível: o cheque devolvido não pode gerar o título!"));
    }

    TFinRetry::Executa(c, [&] {
        TfinConexaoPadrao padrao(c);
        for (const chequeterceiro::TChequeGravado& g : lidos) {
            QString coluna;
            switch (novoStatus) {
            case 2:
                coluna = QStringLiteral("DATADEPOSITO");
                break;
            case 4:
                coluna = QStringLiteral("DATACOMPENSACAO");
                break;
            case 5:
                coluna = QStringLiteral("DATADEVOLUCAO");
                break;
            case 6:
                coluna = QStringLiteral("DATADEVOLUCAOCLIENTE");
                break;
            default:
                break;
            }
            if (novoStatus == 5) {
                auto movimento = TEntidadeCustom::Create<TfinMovCtaCorr>();
                if (!movimento->EstornaMovimentosOrigem(OrigemCheque, g.chave, g.conta))
                    throw EKxError(U("-Erro ao estornar Crédito na Conta corrente!"));
            }
            QString sql = QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = :NOVO");
            QVariantMap params{{"NOVO", novoStatus}, {"K", g.chave}, {"ANTIGO", atual}};
            if (!coluna.isEmpty()) {
                sql += QStringLiteral(", ") + coluna + QStringLiteral(" = :DATA");
                params.insert(QStringLiteral("DATA"), data);
            }
            sql += QStringLiteral(" WHERE PK_CHEQUETERCEIRO = :K AND FK_CHEQUETERCEIROSTATUS = :ANTIGO");
            if (kxsql::Exec(c, sql, params) != 1)
                throw EKxError(U("-O cheque %1 foi alterado por outra estação!").arg(g.numero));
            if (novoStatus == 5 && simples)
                chequeterceiro::GeraTituloDevolucao(g);
        }
    });
}

void TChequeTerceiroHandle::InstalaGeraTitulo(TGeraTitulo servico)
{
    chequeterceiro::GeraTitulo() = std::move(servico);
}

// --- deposit

int TChequeTerceiroHandle::Deposita(const QList<qint64>& cheques, qint64 conta, qint64 apropriacao, bool desconto)
{
    using chequeterceiro::U;
    const QList<qint64> chaves = chequeterceiro::SemRepetir(cheques);
    if (chaves.isEmpty())
        throw EKxError(U("-Selecione ao menos um Cheque"));
    TKxConnection* c = GetDefaultConnection();
    if (conta <= 0)
        throw EKxError(U("-Informe a \"Conta Corrente para depósito\"!"));
    if (kxsql::Select(c, QStringLiteral("SELECT 1 FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"), {{"K", conta}})
            .isEmpty())
        throw EKxError(U("-Conta corrente não encontrada"));
    // A discount writes no movement, so it needs no appropriation.
    if (!desconto && apropriacao <= 0)
        throw EKxError(U("-Informe a \"Apropriação financeira para depósito\"!"));
    if (!desconto &&
        kxsql::Select(c, QStringLiteral("SELECT 1 FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"), {{"K", apropriacao}})
            .isEmpty())
        throw EKxError(U("-Apropriação não encontrada"));
    const bool simples = SimplesCadastro();
    const int novoStatus = desconto ? 7 : 2;
    const int empresa = chequeterceiro::EmpresaSessao();
    const qint64 usuario = fincampos::UsuarioLogado();

    int alterados = 0;
    for (qint64 chave : chaves) {
        bool alterou = false;
        // Each cheque stands alone: its movement, apportionment, advance and
        // state are written together or not at all.
        TFinRetry::Executa(c, [&] {
            TfinConexaoPadrao padrao(c);
            alterou = false;
            const chequeterceiro::TChequeGravado g = chequeterceiro::LeCheques(c, {chave}).first();
            if (g.status != 1 && g.status != 5)
                throw EKxError(U("-O cheque %1 não está em carteira nem devolvido: não pode ser depositado!")
                                   .arg(g.numero));
            if (!desconto) {
                if (g.valor.Sign() <= 0)
                    return;
                const QDate hoje = c->DATE();
                auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
                mov->Insert();
                TKxDataSet* m = mov->DataSet();
                m->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(empresa);
                m->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta);
                m->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->SetAsInteger(OrigemCheque);
                m->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->SetAsLargeInt(g.chave);
                m->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsInteger(SitMovAberto);
                m->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(U("Depósito Cheque: ") + g.cedente);
                m->FieldByName(QStringLiteral("FK_INDICE"))->SetAsString(QStringLiteral("R$"));
                m->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(TipoDocCheque);
                if (g.cliFor > 0)
                    m->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(g.cliFor);
                m->FieldByName(QStringLiteral("NUMDOCTO"))->SetAsString(g.numero);
                m->FieldByName(QStringLiteral("DTMOVTO"))->SetAsDate(hoje);
                m->FieldByName(QStringLiteral("VALORMOVTO"))->SetAsBCD(g.valor);
                m->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(QStringLiteral("C"));
                m->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDate(hoje);
                m->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(usuario);
                if (!mov->Save())
                    throw EKxError(QLatin1String("-") + mov->ErrorText());
                const qint64 chaveMov = fincampos::Inteiro(m, "PK_MOVCTACORR");
                mov->Commit();
                kxsql::Exec(c,
                            QStringLiteral("INSERT INTO FINMOVCTACORRAPROPRATEIO (PK_MOVCTACORRAPROPRATEIO, "
                                           "FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) VALUES (:K, :M, :A, :V)"),
                            {{"K", c->NextID(QStringLiteral("FINMOVCTACORRAPROPRATEIO"), false)},
                             {"M", chaveMov},
                             {"A", apropriacao},
                             {"V", QVariant::fromValue(g.valor)}});
                if (simples && g.cliFor > 0) {
                    // One advance row per cheque: a cheque deposited again after
                    // its return adds to it.
                    const auto anterior = kxsql::Select(
                        c,
                        QStringLiteral("SELECT VALOR FROM FINADIANTAMENTOCLI WHERE FK_CLIFOR = :C AND "
                                       "FK_ORIGEMDOC = :O AND FK_ORIGEMDOCID = :K AND TIPO = 'R'"),
                        {{"C", g.cliFor}, {"O", OrigemCheque}, {"K", g.chave}});
                    const TKxDecimal ja = anterior.isEmpty() ? TKxDecimal() : fincampos::Decimal(anterior[0][0]);
                    finadiantamento::Grava(c, g.cliFor, OrigemCheque, g.chave, ja + g.valor, QStringLiteral("C"),
                                           U("Depósito Cheque: ") + g.cedente, hoje, QStringLiteral("R"));
                }
            }
            const qint64 n = kxsql::Exec(
                c,
                QStringLiteral("UPDATE FINCHEQUETERCEIRO SET FK_CHEQUETERCEIROSTATUS = :NOVO, DATADEPOSITO = "
                               "CURRENT_DATE, FK_CONTACORRENTE = :CONTA WHERE PK_CHEQUETERCEIRO = :K AND "
                               "FK_CHEQUETERCEIROSTATUS = :ANTIGO"),
                {{"NOVO", novoStatus}, {"CONTA", conta}, {"K", g.chave}, {"ANTIGO", g.status}});
            if (n != 1)
                throw EKxError(U("-O cheque %1 foi alterado por outra estação!").arg(g.numero));
            alterou = true;
        });
        if (alterou)
            ++alterados;
    }
    return alterados;
}
