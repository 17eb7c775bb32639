#include "fincpagauto.h"

#include "fincampos.h"
#include "fincpag.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <cmath>

namespace fincpagauto {

using fincampos::Inteiro;
using fincampos::Texto;
using fincampos::U;
using fincampos::Valor;

bool Preenchido(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() && !f->AsString().trimmed().isEmpty();
}

QString TextoBruto(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool Editando(TKxDataSet* ds)
{
    return ds && ds->Active() && (ds->State() == dsInsert || ds->State() == dsEdit);
}

} // namespace fincpagauto

void TfinCPagAuto::DefineEntity()
{
    SetTableName(QStringLiteral("finCPagAuto"));
    SetKeyField(QStringLiteral("PK_CPagAuto"));
    SetRefreshCache(true);
}

void TfinCPagAuto::ValidField(const QString& fieldName, bool allFields)
{
    using namespace fincpagauto;
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const QString campo = fieldName.toUpper();
    const auto checa = [&](const char* nome) { return allFields || campo == QLatin1String(nome); };

    if (checa("DIAVENCTO")) {
        const qint64 dia = Inteiro(ds, "DIAVENCTO");
        if (dia <= 0)
            AddError(U("Informe o dia de vencimento !"), QStringLiteral("DiaVencto"));
        else if (dia > 31)
            AddError(U("Dia de Vencimento Inválido !"), QStringLiteral("DiaVencto"));
    }
    if (checa("QTDEPARCELAS") && Inteiro(ds, "QTDEPARCELAS") < 1)
        AddError(U("Obrigatório informar o Campo \"Qtde. de Parcelas\" !"), QStringLiteral("QtdeParcelas"));
    if (checa("MESANOINICIAL")) {
        const QString mesAno = TextoBruto(ds, "MESANOINICIAL");
        if (mesAno.isEmpty())
            AddError(U("Obrigatório informar o campo \"Mes/Ano Inicial\" !"), QStringLiteral("MesAnoInicial"));
        else if (!MesAnoValido(mesAno))
            AddError(U("Mes/Ano Inicial Inválido !"), QStringLiteral("MesAnoInicial"));
    }
    if (checa("VALORPARCELA") && Valor(ds, "VALORPARCELA").Sign() <= 0)
        AddError(U("Obrigatório informar o campo \"Valor da Parcela\" !"), QStringLiteral("ValorParcela"));
    if (checa("FK_INDICE") && TextoBruto(ds, "FK_INDICE").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Índice\" !"), QStringLiteral("FK_Indice"));
    if (checa("FK_TIPODOC") && TextoBruto(ds, "FK_TIPODOC").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Tipo Docto.\" !"), QStringLiteral("FK_TipoDoc"));
    if (checa("FK_CLIFOR") && TextoBruto(ds, "FK_CLIFOR").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Cliente\" !"), QStringLiteral("FK_CliFor"));
    if (checa("FK_CONTACORRENTE") && TextoBruto(ds, "FK_CONTACORRENTE").isEmpty())
        AddError(U("Obrigatório informar o Campo \"Conta Corrente\" !"), QStringLiteral("FK_ContaCorrente"));

    const TKxDecimal percJuros = Valor(ds, "PERCJUROSAPARTIR");
    if (checa("TIPOJUROSAPARTIR")) {
        const QString tipo = Texto(ds, "TIPOJUROSAPARTIR");
        if (!tipo.isEmpty() && tipo != QLatin1String("D") && tipo != QLatin1String("M"))
            AddError(U("Opção informada está inválida !"), QStringLiteral("TipoJurosApartir"));
        if (!tipo.isEmpty() && percJuros.Sign() <= 0)
            AddError(U("Obrigatório informar o Campo \"Percentual Juros Apartir\" !"),
                     QStringLiteral("TipoJurosApartir"));
    }
    if (checa("PERCJUROSAPARTIR")) {
        if (percJuros.Sign() > 0) {
            if (std::llround(percJuros.ToDouble()) > 100)
                AddError(U("Percentual de juros não pode ultrapassar a 100% !"), QStringLiteral("PercJurosApartir"));
            if (Preenchido(ds, "QTDEDIASJUROSAPARTIR") && Inteiro(ds, "QTDEDIASJUROSAPARTIR") < 1)
                AddError(U("Obrigatório informar o Campo \"Qtde. Dias Juros Apartir\" !"),
                         QStringLiteral("PercJurosApartir"));
            if (TextoBruto(ds, "TIPOJUROSAPARTIR").isEmpty())
                AddError(U("Obrigatório informar o Campo \"Tipo Juros\" !"), QStringLiteral("PercJurosApartir"));
        } else if (ds->Active() && !ds->IsEmpty()
                   && (Preenchido(ds, "TIPOJUROSAPARTIR") || Preenchido(ds, "QTDEDIASJUROSAPARTIR"))) {
            fincampos::Escrita(ds, "TIPOJUROSAPARTIR")->Clear();
            fincampos::Escrita(ds, "QTDEDIASJUROSAPARTIR")->Clear();
        }
    }
    if (checa("QTDEDIASJUROSAPARTIR") && Preenchido(ds, "QTDEDIASJUROSAPARTIR")
        && Inteiro(ds, "QTDEDIASJUROSAPARTIR") > 0 && Valor(ds, "PERCJUROSAPARTIR").Sign() <= 0)
        AddError(U("Obrigatório informar o valor a \"Taxa de Juros\" !"), QStringLiteral("QtdeDiasJurosApartir"));

    // A value with its count of days: each needs the other.
    struct TPar {
        const char* valor;
        const char* dias;
        const char* semDias;
        const char* semValor;
    };
    static const TPar pares[] = {
        {"VALORDESCANTECIP", "QTDEDIASDESCANTECIP", "Obrigatório informar o Campo \"Qtde. Dias p/ Desc.Antecip.\" !",
         "Obrigatório informar o \"Valor de Desconto Pgto. Antecip.\" !"},
        {"VALORMULTAAPARTIR", "QTDEDIASMULTAAPARTIR", "Obrigatório informar o \"Qtde. Dias Multa a partir\" !",
         "Obrigatório informar o \"Valor da Multa\" !"},
        {"VALORMORAAPARTIR", "QTDEDIASMORAAPARTIR", "Obrigatório informar o \"Qtde. Dias Mora a partir\" !",
         "Obrigatório informar o \"Valor da Mora Diária\" !"},
    };
    for (const TPar& par : pares) {
        const TKxDecimal valor = Valor(ds, par.valor);
        const bool temDias = Preenchido(ds, par.dias);
        const qint64 dias = Inteiro(ds, par.dias);
        if (checa(par.valor) && valor.Sign() > 0 && temDias && dias < 1)
            AddError(U(par.semDias), QString::fromLatin1(par.valor));
        if (checa(par.dias) && temDias && dias > 0 && valor.Sign() <= 0)
            AddError(U(par.semValor), QString::fromLatin1(par.dias));
    }
}

void TfinCPagAuto::ValoresPadrao()
{
    using namespace fincpagauto;
    TKxDataSet* ds = GetValidQry();
    if (!Editando(ds))
        return;
    fincampos::Escrita(ds, "FK_INDICE")->SetAsString(QStringLiteral("R$"));
    try {
        const qint64 empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
        const auto pref = kxsql::Select(
            Connection(),
            QStringLiteral("SELECT P.FK_INDICE, P.FK_CONTACORRENTE_CPAG, P.DIASPROTESTO FROM ALLEMPRESAS E "
                           "INNER JOIN FINPREFERENCIA P ON P.PK_PREFERENCIA = E.FK_FINPREFERENCIA "
                           "WHERE E.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), empresa}});
        if (!pref.isEmpty()) {
            const kxsql::TRow& linha = pref.first();
            fincampos::Escrita(ds, "FK_INDICE")->SetValue(linha[0]);
            fincampos::Escrita(ds, "FK_CONTACORRENTE")->SetValue(linha[1]);
            fincampos::Escrita(ds, "DIASPROTESTO")->SetValue(linha[2]);
        }
    } catch (const EKxAbort&) {
        throw;
    } catch (const std::exception& erro) {
        Mensagem(U("Erro na busca das informações de Preferência Financeiro!\r\n>> ") + QString::fromUtf8(erro.what()),
                 0);
    }
}

QDate TfinCPagAuto::DataInicial(const QString& mesAno)
{
    if (mesAno.trimmed().isEmpty())
        return {};
    const qint64 dia = fincampos::Inteiro(GetValidQry(), "DIAVENCTO");
    const QString texto = QStringLiteral("%1/%2/%3")
                              .arg(dia, 2, 10, QLatin1Char('0'))
                              .arg(mesAno.mid(0, 2), mesAno.mid(3, 4));
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
}

bool TfinCPagAuto::MesAnoValido(const QString& mesAno)
{
    return DataInicial(mesAno).isValid();
}

QDate TfinCPagAuto::DataParcela(int parcela, const QString& periodicidade, const QDate& base)
{
    if (parcela < 1 || !base.isValid())
        return {};
    const int passos = parcela - 1;
    const QString codigo = periodicidade.trimmed().toUpper();
    if (codigo == QLatin1String("S"))
        return base.addDays(7LL * passos);
    if (codigo == QLatin1String("Q"))
        return base.addDays(15LL * passos);
    int meses = 1;
    if (codigo == QLatin1String("B"))
        meses = 2;
    else if (codigo == QLatin1String("T"))
        meses = 3;
    else if (codigo == QLatin1String("6"))
        meses = 6;
    else if (codigo == QLatin1String("A"))
        meses = 12;
    // QDate::addMonths keeps the day, cut to the last day of a shorter month.
    return base.addMonths(meses * passos);
}

bool TfinCPagAuto::PodeExcluir()
{
    return PodeExcluir(fincampos::Inteiro(GetValidQry(), "PK_CPAGAUTO"));
}

bool TfinCPagAuto::PodeExcluir(qint64 modelo)
{
    const auto titulos = kxsql::Select(GetDefaultConnection(),
                                       QStringLiteral("SELECT FIRST 1 PK_CPAG FROM FINCPAG WHERE FK_ORIGEMDOCID = :MODELO "
                                                      "AND FK_ORIGEMDOC = :ORIGEM AND FK_SITUACAO <> :PENDENTE"),
                                       {{QStringLiteral("MODELO"), modelo},
                                        {QStringLiteral("ORIGEM"), int(OrigemCPagAuto)},
                                        {QStringLiteral("PENDENTE"), int(SitCPagPendente)}});
    return titulos.isEmpty();
}
