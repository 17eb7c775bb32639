#include "cpagautohandle.h"

#include "fincampos.h"
#include "fincpag.h"
#include "fincpagauto.h"
#include "fincpagrateio.h"
#include "finpreferencia.h"

#include "cooperador.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

namespace cpagautohandle {

using fincampos::Inteiro;
using fincampos::Texto;
using fincampos::U;
using fincampos::Valor;

qint64 EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

const char* const kOutraEstacao =
    "-Esta despesa fixa está sendo gerada ou alterada em outra estação de trabalho; nenhum título foi gerado. "
    "Tente novamente.";

struct TLinhaRateio {
    QVariant apropFinan;
    QVariant centroCusto;
    QVariant cliente;
    TKxDecimal valor;
};

// The template's rows spread over the value of the title: each in
// proportion to four places, the remainder on the last row.
QVector<TLinhaRateio> RateioDoValor(QVector<TLinhaRateio> linhas, const TKxDecimal& valor)
{
    TKxDecimal soma(0, 4);
    for (const TLinhaRateio& l : std::as_const(linhas))
        soma += l.valor;
    if (linhas.isEmpty() || soma.Sign() <= 0 || soma == valor)
        return linhas;
    TKxDecimal distribuido(0, 4);
    for (int i = 0; i < linhas.size(); ++i) {
        if (i + 1 < linhas.size()) {
            linhas[i].valor = (linhas[i].valor * valor).Dividido(soma, 4);
            distribuido += linhas[i].valor;
        } else {
            linhas[i].valor = valor - distribuido;
        }
    }
    return linhas;
}

int CelulaDoUsuario()
{
    TCooperador* usuario = RunTimeSession()->GetSession() ? RunTimeSession()->GetSession()->GetCooperador() : nullptr;
    if (!usuario)
        return 0;
    const QList<int> celulas = usuario->GetCelulas();
    return celulas.isEmpty() ? 0 : celulas.first();
}

void Define(TKxDataSet* ds, const char* campo, const QVariant& valor)
{
    if (TKxField* f = ds->FindField(QString::fromLatin1(campo)))
        f->SetValue(valor);
}

} // namespace cpagautohandle

int TCPagAutoHandle::LarguraParcela(int qtdeParcelas)
{
    const int c = (qtdeParcelas > 1 && qtdeParcelas != TfinCPagAuto::ParcelasIndividual) ? qtdeParcelas - 1 : 1;
    if (c >= 1 && c <= 99)
        return 2;
    return QString::number(c).size();
}

int TCPagAutoHandle::UltimaParcela(int qtdeParcelas, int primeira)
{
    if (qtdeParcelas == 1 || qtdeParcelas == TfinCPagAuto::ParcelasIndividual)
        return primeira;
    return qtdeParcelas + primeira - 1;
}

QString TCPagAutoHandle::NumeroDocumento(const QString& base, int parcela, int largura)
{
    return base.trimmed() + QLatin1Char('/') + QStringLiteral("%1").arg(parcela, largura, 10, QLatin1Char('0'));
}

QString TCPagAutoHandle::MensagemConfirmacao(bool individual, int primeira, int ultima)
{
    return QStringLiteral("Confirma criação ")
           + (individual ? QStringLiteral(" de parcela individual ") : QStringLiteral(" de parcela(s) fixa(s) "))
           + QLatin1Char('"') + QStringLiteral("%1").arg(primeira, 3, 10, QLatin1Char('0')) + QStringLiteral(" à ")
           + QLatin1Char('"') + QStringLiteral("%1").arg(ultima, 3, 10, QLatin1Char('0')) + QLatin1Char('"')
           + QStringLiteral(" ?");
}

int TCPagAutoHandle::LePrimeiraParcela(const QString& resposta)
{
    const QString texto = resposta.trimmed();
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const int numero = texto.toInt(&ok);
    if (!ok || numero < 1)
        throw EKxError(QStringLiteral("-Número da parcela inválida !"));
    return numero;
}

TKxDecimal TCPagAutoHandle::LeValor(const QString& resposta)
{
    TKxDecimal valor;
    QString texto = resposta.trimmed();
    if (texto.contains(QLatin1Char(',')))
        texto = texto.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (!TKxDecimal::TryParse(texto, &valor))
        return TKxDecimal(0, 4);
    return valor.Rescaled(4);
}

QString TCPagAutoHandle::MensagemResultado(int geradas, int largura)
{
    if (geradas < 1)
        return QStringLiteral("Nenhuma Despesa Foi Gerada !");
    return QStringLiteral("%1").arg(geradas, largura, 10, QLatin1Char('0'))
           + QStringLiteral(" Despesa(s) Gerada(s) c/ Sucesso !");
}

bool TCPagAutoHandle::ExisteDocumentoGerado(qint64 cliFor, const QString& primeiro, const QString& ultimo,
                                            qint64 empresa)
{
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 CPAG.NUMDOCTO FROM FINCPAG CPAG, FINCPAGAUTO CPAGAUTO "
                       "WHERE (CPAG.FK_ORIGEMDOCID = CPAGAUTO.PK_CPAGAUTO) AND CPAG.FK_EMPRESAS = :EMPRESA "
                       "AND CPAG.FK_ORIGEMDOC = :ORIGEM AND CPAG.NUMDOCTO BETWEEN :PRIMEIRO AND :ULTIMO "
                       "AND CPAG.FK_CLIFOR = :CLIFOR AND CPAG.FK_SITUACAO <> :CANCELADO"),
        {{QStringLiteral("EMPRESA"), empresa > 0 ? empresa : cpagautohandle::EmpresaSessao()},
         {QStringLiteral("ORIGEM"), int(OrigemCPagAuto)},
         {QStringLiteral("PRIMEIRO"), primeiro},
         {QStringLiteral("ULTIMO"), ultimo},
         {QStringLiteral("CLIFOR"), cliFor},
         {QStringLiteral("CANCELADO"), int(SitCPagCancelado)}});
    return !linhas.isEmpty();
}

int TCPagAutoHandle::Gera(const TGeracao& geracao)
{
    using namespace cpagautohandle;
    TKxConnection* c = GetDefaultConnection();
    kxsql::TTransacaoPropria transacao(c);

    // Another workstation generating from, or changing, the same template
    // holds this row until it ends.
    try {
        const auto bloqueio =
            kxsql::Select(c, QStringLiteral("SELECT PK_CPAGAUTO FROM FINCPAGAUTO WHERE PK_CPAGAUTO = :K WITH LOCK"),
                          {{QStringLiteral("K"), geracao.Modelo}});
        if (bloqueio.isEmpty())
            throw EKxError(QStringLiteral("-Despesa fixa não encontrada !"));
    } catch (const EKxDatabaseError& erro) {
        if (erro.IsUpdateConflict())
            throw EKxError(U(kOutraEstacao));
        throw;
    }

    auto modelo = TEntidadeCustom::Create<TfinCPagAuto>();
    if (!modelo->Load(geracao.Modelo))
        throw EKxError(QStringLiteral("-Despesa fixa não encontrada !"));
    if (!modelo->ValidateRecord())
        throw EKxError(QStringLiteral("-") + modelo->ErrorText());
    TKxDataSet* m = modelo->GetValidQry();

    const int qtde = int(Inteiro(m, "QTDEPARCELAS"));
    const bool individual = qtde == TfinCPagAuto::ParcelasIndividual;
    const TKxDecimal valor = individual ? geracao.Valor.Rescaled(4) : Valor(m, "VALORPARCELA");
    if (valor.Sign() <= 0)
        throw EKxError(QStringLiteral("-VALOR de parcela inválida !"));
    if (geracao.PrimeiraParcela < 1)
        throw EKxError(QStringLiteral("-Número da parcela inválida !"));
    if (!geracao.EmissaoIgualVencimento && (!geracao.Emissao.isValid() || !geracao.Entrada.isValid()))
        throw EKxError(QStringLiteral("-Informe as datas de emissão e entrada das parcelas !"));

    const int primeira = geracao.PrimeiraParcela;
    const int ultima = UltimaParcela(qtde, primeira);
    const int largura = LarguraParcela(qtde);
    const QString base = Texto(m, "NUMDOCTO");
    const qint64 cliFor = Inteiro(m, "FK_CLIFOR");
    const qint64 empresa = Inteiro(m, "FK_EMPRESAS") > 0 ? Inteiro(m, "FK_EMPRESAS") : EmpresaSessao();
    const QString primeiroDocto = NumeroDocumento(base, primeira, largura);
    const QString ultimoDocto = NumeroDocumento(base, ultima, largura);
    for (int i = primeira; i <= ultima; ++i) {
        const QString numero = NumeroDocumento(base, i, largura);
        if (numero.size() > 50)
            throw EKxError(QStringLiteral("-Número de Documento Inválido. O Tamanho ultrapassa a 50 posições !\r\n"
                                          "Docto. Atual: ")
                           + numero + QStringLiteral("\r\nProcesso Cancelado !"));
    }
    if (ExisteDocumentoGerado(cliFor, primeiroDocto, ultimoDocto, empresa))
        throw EKxError(QStringLiteral("-Documento(s) já existente entre \"") + primeiroDocto + QStringLiteral("\" e \"")
                       + ultimoDocto + QStringLiteral("\" !"));

    const QString mesAno = fincampos::Texto(m, "MESANOINICIAL");
    const QDate dataBase = modelo->DataInicial(mesAno.mid(0, 2) + QLatin1Char('/') + mesAno.mid(3, 4));
    if (!dataBase.isValid())
        throw EKxError(QStringLiteral("-Data Inicial \"Mes/Ano\" Inválido !"));

    QVector<TLinhaRateio> rateio;
    for (const kxsql::TRow& linha :
         kxsql::Select(c,
                       QStringLiteral("SELECT FK_APROPFINAN, FK_CENTROCUSTO, FK_CLIENTE, VALORRATEIO "
                                      "FROM FINCPAGAUTOAPROPRATEIO WHERE FK_CPAGAUTO = :K ORDER BY PK_CPAGAUTOAPROPRATEIO"),
                       {{QStringLiteral("K"), geracao.Modelo}}))
        rateio.append({linha[0], linha[1], linha[2], fincampos::Decimal(linha[3])});
    rateio = RateioDoValor(rateio, valor);

    const int situacao = TfinCPag::SituacaoInicial(empresa);
    const int celula = CelulaDoUsuario();
    const QString periodicidade = Texto(m, "PERIODICIDADE");
    const QString ajuste = Texto(m, "AJUSTEPREVVENCTO");
    const int municipio = (ajuste == QLatin1String("A") || ajuste == QLatin1String("P"))
                              ? TfinPreferencia::GetMunicipioCliFor(cliFor)
                              : 0;

    int geradas = 0;
    for (int i = primeira; i <= ultima; ++i) {
        const QDate vencimento = TfinPreferencia::CalculaVencimento(i, cliFor, dataBase, false, periodicidade,
                                                                   QStringLiteral("P"));
        QDate previsao = vencimento;
        if (ajuste == QLatin1String("C"))
            previsao = TfinPreferencia::CalculaVencimento(i, cliFor, dataBase, true, periodicidade, QStringLiteral("P"));
        else if (ajuste == QLatin1String("A"))
            previsao = TfinPreferencia::AjustaDataUtil(false, municipio, vencimento);
        else if (ajuste == QLatin1String("P"))
            previsao = TfinPreferencia::AjustaDataUtil(true, municipio, vencimento);

        const QDate emissao = geracao.EmissaoIgualVencimento ? vencimento : geracao.Emissao;
        const QDate entrada = geracao.EmissaoIgualVencimento ? vencimento : geracao.Entrada;
        const QDate referencia =
            geracao.ReferenciaMesAnterior ? QDate(emissao.year(), emissao.month(), 1).addMonths(-1) : emissao;

        auto titulo = TEntidadeCustom::Create<TfinCPag>();
        // The user confirmed the whole run; nobody is asked title by title.
        titulo->SetConfirmaRetroativo(false);
        titulo->Insert();
        TKxDataSet* t = titulo->DataSet();
        Define(t, "FK_ORIGEMDOC", int(OrigemCPagAuto));
        Define(t, "FK_ORIGEMDOCID", geracao.Modelo);
        Define(t, "NUMDOCTO", NumeroDocumento(base, i, largura));
        Define(t, "FK_EMPRESAS", empresa);
        Define(t, "FK_CLIFOR", cliFor);
        Define(t, "FK_TIPODOC", TfinCPagAuto::TipoDocModelo);
        Define(t, "FK_CLIVINCULADO", m->FieldByName(QStringLiteral("FK_CLIVINCULADO"))->Value());
        Define(t, "FK_SITUACAO", situacao);
        Define(t, "DTEMISSAO", emissao);
        Define(t, "DTENTRADA", entrada);
        Define(t, "DTVENCIMENTO", vencimento);
        Define(t, "DTPREVISAOPAG", previsao);
        Define(t, "FK_INDICE", Texto(m, "FK_INDICE"));
        t->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(valor);
        t->FieldByName(QStringLiteral("VALORDESCONTO"))->SetAsBCD(Valor(m, "VALORDESCANTECIP", TKxDecimal(0, 4)));
        Define(t, "FK_CPAGINSTRPAGTO", m->FieldByName(QStringLiteral("FK_CPAGINSTRPAGTO"))->Value());
        Define(t, "FK_CONTACORRENTE", m->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->Value());
        Define(t, "DIASPROTESTO", m->FieldByName(QStringLiteral("DIASPROTESTO"))->Value());
        Define(t, "DESCRICAO", m->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        if (celula > 0)
            Define(t, "FK_CELULA", celula);
        if (Valor(m, "PERCJUROSAPARTIR").Sign() > 0)
            t->FieldByName(QStringLiteral("PERCJUROSAPARTIR"))->SetAsBCD(Valor(m, "PERCJUROSAPARTIR"));
        if (!Texto(m, "TIPOJUROSAPARTIR").isEmpty())
            Define(t, "TIPOJUROSAPARTIR", Texto(m, "TIPOJUROSAPARTIR"));
        if (Inteiro(m, "QTDEDIASJUROSAPARTIR") > 0)
            Define(t, "DTJUROSAPARTIR", vencimento.addDays(Inteiro(m, "QTDEDIASJUROSAPARTIR")));
        if (Inteiro(m, "QTDEDIASMULTAAPARTIR") > 0)
            Define(t, "DTMULTAAPARTIR", vencimento.addDays(Inteiro(m, "QTDEDIASMULTAAPARTIR")));
        if (Valor(m, "VALORMULTAAPARTIR").Sign() > 0)
            t->FieldByName(QStringLiteral("VALORMULTAAPARTIR"))->SetAsBCD(Valor(m, "VALORMULTAAPARTIR"));
        if (Inteiro(m, "QTDEDIASMORAAPARTIR") > 0)
            Define(t, "DTMORAAPARTIR", vencimento.addDays(Inteiro(m, "QTDEDIASMORAAPARTIR")));
        if (Valor(m, "VALORMORAAPARTIR").Sign() > 0)
            t->FieldByName(QStringLiteral("VALORMORAAPARTIR"))->SetAsBCD(Valor(m, "VALORMORAAPARTIR"));
        Define(t, "MESREF", referencia.toString(QStringLiteral("MM")));
        Define(t, "ANOREF", referencia.toString(QStringLiteral("yyyy")));
        if (!titulo->Save())
            throw EKxError(U("-<<Erro na geração de \"Despesas Fixas\" em Contas a Pagar>>\r\n") + titulo->ErrorText());
        if (t->State() == dsInsert || t->State() == dsEdit)
            t->Post();
        const qint64 chave = t->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();

        TfinCPagApropFinanRateio* rateioTitulo = titulo->Rateio();
        for (const TLinhaRateio& linha : std::as_const(rateio)) {
            rateioTitulo->Insert();
            TKxDataSet* r = rateioTitulo->GetValidQry();
            Define(r, "FK_CPAG", chave);
            Define(r, "FK_APROPFINAN", linha.apropFinan);
            Define(r, "FK_CENTROCUSTO", linha.centroCusto);
            Define(r, "FK_CLIENTE", linha.cliente);
            r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(linha.valor);
            if (!rateioTitulo->Save())
                throw EKxError(U("-Erro na geração do rateio por Apropriação: ") + rateioTitulo->ErrorText());
        }
        titulo->Commit();
        ++geradas;
    }
    transacao.Commit();
    return geradas;
}

void TCPagAutoHandle::ExcluiModelo(qint64 modelo)
{
    TKxConnection* c = GetDefaultConnection();
    kxsql::TTransacaoPropria transacao(c);
    try {
        kxsql::Select(c, QStringLiteral("SELECT PK_CPAGAUTO FROM FINCPAGAUTO WHERE PK_CPAGAUTO = :K WITH LOCK"),
                      {{QStringLiteral("K"), modelo}});
    } catch (const EKxDatabaseError& erro) {
        if (erro.IsUpdateConflict())
            throw EKxError(cpagautohandle::U(cpagautohandle::kOutraEstacao));
        throw;
    }
    if (!TfinCPagAuto::PodeExcluir(modelo))
        throw EFinCPagNaoPermitido(cpagautohandle::U(
            "-Processo não permitido! Existe(m) Título(s) que não se encontram em \"Aberto\" !\r\n"
            "Selecione a opção \"Consulta Despesas Geradas\" para exclusão de títulos autorizados."));
    auto titulos = TEntidadeCustom::Create<TfinCPag>();
    titulos->ExcluiTitulosOrigem(modelo, OrigemCPagAuto);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAGAUTOAPROPRATEIO WHERE FK_CPAGAUTO = :K"),
                {{QStringLiteral("K"), modelo}});
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCPAGAUTO WHERE PK_CPAGAUTO = :K"), {{QStringLiteral("K"), modelo}});
    transacao.Commit();
}

int TCPagAutoHandle::AlteraAnoInicial(const QList<qint64>& modelos, int ano)
{
    if (ano < 1000 || ano > 9999)
        throw EKxError(QStringLiteral("-Valor digitado inválido!"));
    TKxConnection* c = GetDefaultConnection();
    kxsql::TTransacaoPropria transacao(c);
    int alterados = 0;
    for (qint64 modelo : modelos) {
        const auto linhas =
            kxsql::Select(c, QStringLiteral("SELECT MESANOINICIAL FROM FINCPAGAUTO WHERE PK_CPAGAUTO = :K WITH LOCK"),
                          {{QStringLiteral("K"), modelo}});
        if (linhas.isEmpty())
            continue;
        const QString mes = linhas.first()[0].toString().left(2);
        alterados += int(kxsql::Exec(c, QStringLiteral("UPDATE FINCPAGAUTO SET MESANOINICIAL = :MESANO WHERE PK_CPAGAUTO = :K"),
                                     {{QStringLiteral("MESANO"), mes + QLatin1Char('/') + QString::number(ano)},
                                      {QStringLiteral("K"), modelo}}));
    }
    transacao.Commit();
    return alterados;
}
