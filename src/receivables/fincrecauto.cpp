#include "fincrecauto.h"

#include "fincampos.h"
#include "fincrec.h"
#include "fincrecrateio.h"
#include "findatamodule.h"
#include "finpreferencia.h"
#include "finretry.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxvalues.h"

#include <QHash>
#include <QRegularExpression>

namespace fincrecauto {

using fincampos::Data;
using fincampos::Escrita;
using fincampos::Inteiro;
using fincampos::Texto;
using fincampos::U;
using fincampos::Valor;

bool Nulo(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return !f || f->IsNull();
}

// Set (not null) and below 1.
bool DefinidoAbaixoDeUm(TKxDataSet* ds, const char* campo)
{
    return !Nulo(ds, campo) && Inteiro(ds, campo) < 1;
}

bool DefinidoAcimaDeZero(TKxDataSet* ds, const char* campo)
{
    return !Nulo(ds, campo) && Inteiro(ds, campo) > 0;
}

bool EmEdicao(TKxDataSet* ds)
{
    return ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The message of an error line, without the field it was recorded against.
QString SemCampo(const QString& linha)
{
    static const QRegularExpression campo(QStringLiteral(" \\[[^\\]]*,Error\\]$"));
    QString texto = linha;
    texto.remove(campo);
    return texto;
}

QString Digitos(qint64 valor, int largura)
{
    return QString::number(valor).rightJustified(largura, QLatin1Char('0'));
}

// A template as the generation reads it, from the locked row.
struct TModelo {
    qint64 chave = 0;
    QString numDocto;
    QString descricao;
    int diaVencto = 0;
    int qtdeParcelas = 0;
    QString mesAnoInicial;
    QString periodicidade;
    qint64 cliFor = 0;
    QVariant indice, tipoCobranca, contaCorrente, diasProtesto;
    TKxDecimal valorParcela, valorDescAntecip, percJuros, valorMulta, valorMora;
    QString tipoJuros;
    int diasJuros = 0, diasMulta = 0, diasMora = 0;
};

struct TLinhaRateio {
    QVariant apropFinan;
    QVariant centroCusto;
    TKxDecimal valor;
};

TModelo LeModeloTravado(TKxConnection* c, qint64 chave)
{
    // The lock keeps a second workstation's run of the same template waiting
    // until this one ends; it then finds these titles and is refused.
    const auto linhas = kxsql::Select(
        c,
        QStringLiteral("SELECT PK_CRECAUTO, NUMDOCTO, DESCRICAO, DIAVENCTO, QTDEPARCELAS, MESANOINICIAL, "
                       "PERIODICIDADE, FK_CLIFOR, FK_INDICE, FK_TIPOCOBRANCA, FK_CONTACORRENTE, DIASPROTESTO, "
                       "VALORPARCELA, VALORDESCANTECIP, PERCJUROSAPARTIR, VALORMULTAAPARTIR, VALORMORAAPARTIR, "
                       "TIPOJUROSAPARTIR, QTDEDIASJUROSAPARTIR, QTDEDIASMULTAAPARTIR, QTDEDIASMORAAPARTIR "
                       "FROM FINCRECAUTO WHERE PK_CRECAUTO = :K WITH LOCK"),
        {{QStringLiteral("K"), chave}});
    if (linhas.isEmpty())
        throw EKxError(U("-Receita fixa não encontrada !"));
    const kxsql::TRow& l = linhas[0];
    TModelo m;
    m.chave = chave;
    m.numDocto = kxsql::Text(l[1]).trimmed();
    m.descricao = kxsql::Text(l[2]);
    m.diaVencto = l[3].toInt();
    m.qtdeParcelas = l[4].toInt();
    m.mesAnoInicial = kxsql::Text(l[5]).trimmed();
    m.periodicidade = kxsql::Text(l[6]).trimmed();
    m.cliFor = kxsql::Key(l[7]);
    m.indice = l[8];
    m.tipoCobranca = l[9];
    m.contaCorrente = l[10];
    m.diasProtesto = l[11];
    m.valorParcela = fincampos::Decimal(l[12]);
    m.valorDescAntecip = fincampos::Decimal(l[13]);
    m.percJuros = fincampos::Decimal(l[14]);
    m.valorMulta = fincampos::Decimal(l[15]);
    m.valorMora = fincampos::Decimal(l[16]);
    m.tipoJuros = kxsql::Text(l[17]).trimmed();
    m.diasJuros = l[18].toInt();
    m.diasMulta = l[19].toInt();
    m.diasMora = l[20].toInt();
    return m;
}

QVector<TLinhaRateio> LeRateio(TKxConnection* c, qint64 chave)
{
    QVector<TLinhaRateio> linhas;
    for (const kxsql::TRow& l : kxsql::Select(c,
                                              QStringLiteral("SELECT FK_APROPFINAN, FK_CENTROCUSTO, VALORRATEIO "
                                                             "FROM FINCRECAUTOAPROPRATEIO WHERE FK_CRECAUTO = :K "
                                                             "ORDER BY PK_CRECAUTOAPROPRATEIO"),
                                              {{QStringLiteral("K"), chave}}))
        linhas.append({l[0], l[1], fincampos::Decimal(l[2])});
    return linhas;
}

// The stored apportionment must name its appropriations (and cost centres,
// when the preference asks for them) and add up to the instalment value.
void ConfereRateio(const QVector<TLinhaRateio>& rateio, const TKxDecimal& valorParcela, bool lote)
{
    const QString fim = lote ? QStringLiteral("!") : QStringLiteral(" !");
    if (rateio.isEmpty())
        throw EKxError(U("-Obrigatório informar pelos menos um \"Rateio de Apropriação\"") + fim);
    const bool exigeCentro = TfinPreferencia::ExigeCentroCusto();
    TKxDecimal total;
    for (const TLinhaRateio& linha : rateio) {
        if (linha.apropFinan.toLongLong() <= 0)
            throw EKxError(U("-Obrigatório informar o Código de Apropriação para o Rateio") + fim);
        if (exigeCentro && linha.centroCusto.toLongLong() <= 0)
            throw EKxError(U("-Obrigatório informar o Código de Centro de Custo para o Rateio") + fim);
        total += linha.valor;
    }
    const TKxDecimal diferenca = valorParcela - total;
    if (diferenca.Sign() > 0)
        throw EKxError(U("-\"Rateio de Apropriação\" não totaliza 100% do valor do título") + fim +
                       QStringLiteral("\r\nValor da Diferença: ") + KxFormatDecimal(diferenca.Rescaled(2)));
    if (diferenca.Sign() < 0)
        throw EKxError(U("-Rateio não permitido") + fim +
                       U("\r\nOs valores rateados no \"Rateio de Apropriação\"\r\nultrapassam o valor total do título") +
                       fim);
}

}  // namespace fincrecauto

void TfinCRecAuto::DefineEntity()
{
    using namespace fincrecauto;
    SetTableName(QStringLiteral("finCRecAuto"));
    SetKeyField(QStringLiteral("PK_CRecAuto"));
    SetRefreshCache(true);
}

void TfinCRecAuto::Cleanup() {}

void TfinCRecAuto::AfterSave()
{
    using namespace fincrecauto;
    TEntidadeCustom::AfterSave();
}

// --- defaults

void TfinCRecAuto::AplicaPadroes()
{
    using namespace fincrecauto;
    TKxDataSet* ds = GetValidQry();
    if (!EmEdicao(ds))
        return;
    ds->FieldByName(QStringLiteral("FK_INDICE"))->SetAsString(QStringLiteral("R$"));
    AplicaPreferencia();
    AplicaInstrucaoCobranca();
}

void TfinCRecAuto::AplicaPreferencia()
{
    using namespace fincrecauto;
    TKxDataSet* ds = GetValidQry();
    try {
        const auto linhas = kxsql::Select(
            Connection(),
            QStringLiteral("SELECT P.FK_INDICE, P.FK_CONTACORRENTE_CREC, P.DIASPROTESTO FROM ALLEMPRESAS E "
                           "JOIN FINPREFERENCIA P ON P.PK_PREFERENCIA = E.FK_FINPREFERENCIA "
                           "WHERE E.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), findatamodule::EmpresaSessao()}});
        if (linhas.isEmpty())
            return;
        const kxsql::TRow& p = linhas[0];
        Escrita(ds, "FK_INDICE")->SetValue(p[0]);
        Escrita(ds, "FK_CONTACORRENTE")->SetValue(p[1]);
        Escrita(ds, "DIASPROTESTO")->SetValue(p[2]);
    } catch (const EKxError& e) {
        Mensagem(U("Erro na busca das informações de Preferência Financeiro!\r\n>> ") + e.Message());
    }
}

void TfinCRecAuto::AplicaInstrucaoCobranca()
{
    using namespace fincrecauto;
    TKxDataSet* ds = GetValidQry();
    if (!EmEdicao(ds))
        return;
    const int instrucao = TfinPreferencia::GetInstrucaoCobranca(Inteiro(ds, "FK_CLIFOR"));
    if (instrucao <= 0)
        return;
    const auto linhas = kxsql::Select(
        Connection(),
        QStringLiteral("SELECT JUROSDIASCOB, JUROSPERCCOB, JUROSTIPOCOB, MORADIARIADIASCOB, MORADIARIAPERCCOB, "
                       "MULTADIASCOB, MULTAPERCCOB, DIASENVIOPROTESTO, FK_TIPOCOBRANCA "
                       "FROM FININSTRUCAOCOBRANCA WHERE PK_INSTRUCAOCOBRANCA = :K"),
        {{QStringLiteral("K"), instrucao}});
    if (linhas.isEmpty())
        return;
    const kxsql::TRow& i = linhas[0];
    // Percentages and day counts of the instruction are whole numbers.
    const auto inteiro = [](const QVariant& v) { return fincampos::Decimal(v).Rescaled(0).Units(); };
    const TKxDecimal parcela = Valor(ds, "VALORPARCELA");
    const TKxDecimal cem = TKxDecimal::FromInt(100);

    if (Texto(ds, "QTDEDIASJUROSAPARTIR") == QLatin1String("0"))
        Escrita(ds, "QTDEDIASJUROSAPARTIR")->SetAsInteger(int(inteiro(i[0])));
    if (Valor(ds, "PERCJUROSAPARTIR").Sign() <= 0)
        Escrita(ds, "PERCJUROSAPARTIR")->SetAsBCD(TKxDecimal::FromInt(inteiro(i[1])));
    if (Texto(ds, "TIPOJUROSAPARTIR").isEmpty())
        Escrita(ds, "TIPOJUROSAPARTIR")->SetAsString(kxsql::Text(i[2]).trimmed());
    if (!Nulo(ds, "QTDEDIASMORAAPARTIR") && Inteiro(ds, "QTDEDIASMORAAPARTIR") <= 0)
        Escrita(ds, "QTDEDIASMORAAPARTIR")->SetAsInteger(int(inteiro(i[3])));
    if (Valor(ds, "VALORMORAAPARTIR").Sign() <= 0 && inteiro(i[4]) > 0)
        Escrita(ds, "VALORMORAAPARTIR")->SetAsBCD((parcela * TKxDecimal::FromInt(inteiro(i[4]))).Dividido(cem, 4));
    if (!Nulo(ds, "QTDEDIASMULTAAPARTIR") && Inteiro(ds, "QTDEDIASMULTAAPARTIR") <= 0)
        Escrita(ds, "QTDEDIASMULTAAPARTIR")->SetAsInteger(int(inteiro(i[5])));
    if (inteiro(i[6]) > 0 && Valor(ds, "VALORMULTAAPARTIR").Sign() <= 0)
        Escrita(ds, "VALORMULTAAPARTIR")->SetAsBCD((parcela * TKxDecimal::FromInt(inteiro(i[6]))).Dividido(cem, 4));
    if (Inteiro(ds, "DIASPROTESTO") < 1)
        Escrita(ds, "DIASPROTESTO")->SetAsInteger(int(inteiro(i[7])));
    if (Texto(ds, "FK_TIPOCOBRANCA").isEmpty())
        Escrita(ds, "FK_TIPOCOBRANCA")->SetValue(i[8]);
}

// --- dates

QDate TfinCRecAuto::DataInicial(const QString& mesAno)
{
    using namespace fincrecauto;
    const QString texto = mesAno.trimmed();
    if (texto.isEmpty())
        return QDate();
    const QString dia = Digitos(Inteiro(GetValidQry(), "DIAVENCTO"), 2);
    return QDate::fromString(dia + QLatin1Char('/') + texto.mid(0, 2) + QLatin1Char('/') + texto.mid(3, 4),
                             QStringLiteral("dd/MM/yyyy"));
}

bool TfinCRecAuto::MesAnoValido(const QString& mesAno)
{
    using namespace fincrecauto;
    return DataInicial(mesAno).isValid();
}

QDate TfinCRecAuto::DataParcela(int parcela, const QString& periodicidade, const QDate& inicio)
{
    using namespace fincrecauto;
    const int passos = parcela - 1;
    const QString codigo = periodicidade.trimmed().toUpper();
    if (codigo == QLatin1String("S"))
        return inicio.addDays(7LL * passos);
    if (codigo == QLatin1String("Q"))
        return inicio.addDays(15LL * passos);
    if (codigo == QLatin1String("T"))
        return inicio.addMonths(3 * passos);
    return inicio.addMonths(passos);
}

bool TfinCRecAuto::PodeExcluir(qint64 modelo)
{
    using namespace fincrecauto;
    bool naoAberto = false;
    try {
        const auto linhas = kxsql::Select(Connection(),
                                          QStringLiteral("SELECT FIRST 1 PK_CREC FROM FINCREC WHERE FK_ORIGEMDOC = 40 "
                                                         "AND FK_ORIGEMDOCID = :K AND FK_SITUACAO <> 1"),
                                          {{QStringLiteral("K"), modelo}});
        naoAberto = !linhas.isEmpty();
    } catch (const EKxError& e) {
        Mensagem(U("Erro na autorização para exclusão de receitas fixas !\r\n>> ") + e.Message());
    }
    return !naoAberto;
}

// --- checks

void TfinCRecAuto::ValidField(const QString& fieldName, bool allFields)
{
    using namespace fincrecauto;
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) {
        return allFields || fieldName.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0;
    };
    const auto erro = [this](const char* texto, const char* campo) {
        AddError(U(texto), QString::fromLatin1(campo));
    };

    if (checa("DIAVENCTO")) {
        if (Inteiro(ds, "DIAVENCTO") <= 0)
            erro("Informe o dia de vencimento !", "DIAVENCTO");
        else if (Inteiro(ds, "DIAVENCTO") > 31)
            erro("Dia de Vencimento Inválido !", "DIAVENCTO");
    }
    if (checa("QTDEPARCELAS") && Inteiro(ds, "QTDEPARCELAS") < 1)
        erro("Obrigatório informar o Campo \"Qtde. de Parcelas\" !", "QTDEPARCELAS");
    if (checa("MESANOINICIAL")) {
        const QString mesAno = Texto(ds, "MESANOINICIAL");
        if (mesAno.isEmpty())
            erro("Obrigatório informar o campo \"Mes/Ano Inicial\" !", "MESANOINICIAL");
        else if (!MesAnoValido(mesAno))
            erro("Mes/Ano Inicial Inválido !", "MESANOINICIAL");
    }
    if (checa("VALORPARCELA") && Valor(ds, "VALORPARCELA").Sign() <= 0)
        erro("Obrigatório informar o campo \"Valor da Parcela\" !", "VALORPARCELA");
    if (checa("FK_INDICE") && Texto(ds, "FK_INDICE").isEmpty())
        erro("Obrigatório informar o Campo \"Índice\" !", "FK_INDICE");
    if (checa("FK_TIPODOC") && Texto(ds, "FK_TIPODOC").isEmpty())
        erro("Obrigatório informar o Campo \"Tipo Docto.\" !", "FK_TIPODOC");
    if (checa("FK_CLIFOR") && Texto(ds, "FK_CLIFOR").isEmpty())
        erro("Obrigatório informar o Campo \"Cliente\" !", "FK_CLIFOR");
    if (checa("FK_CONTACORRENTE") && Texto(ds, "FK_CONTACORRENTE").isEmpty())
        erro("Obrigatório informar o Campo \"Conta Corrente\" !", "FK_CONTACORRENTE");

    const QString tipoJuros = Texto(ds, "TIPOJUROSAPARTIR");
    const TKxDecimal percJuros = Valor(ds, "PERCJUROSAPARTIR");
    if (checa("TIPOJUROSAPARTIR") && !tipoJuros.isEmpty()) {
        if (tipoJuros != QLatin1String("D") && tipoJuros != QLatin1String("M"))
            erro("Opção informada está inválida !", "TIPOJUROSAPARTIR");
        if (percJuros.Sign() <= 0)
            erro("Obrigatório informar o Campo \"Percentual Juros Apartir\" !", "PERCJUROSAPARTIR");
    }
    if (checa("PERCJUROSAPARTIR")) {
        if (percJuros.Sign() > 0) {
            if (percJuros.Rescaled(0) > TKxDecimal::FromInt(100))
                erro("Percentual de juros não pode ultrapassar a 100% !", "PERCJUROSAPARTIR");
            if (DefinidoAbaixoDeUm(ds, "QTDEDIASJUROSAPARTIR"))
                erro("Obrigatório informar o Campo \"Qtde. Dias Juros Apartir\" !", "QTDEDIASJUROSAPARTIR");
            if (tipoJuros.isEmpty())
                erro("Obrigatório informar o Campo \"Tipo Juros\" !", "TIPOJUROSAPARTIR");
        } else if (fieldName.compare(QLatin1String("PERCJUROSAPARTIR"), Qt::CaseInsensitive) == 0 &&
                   (!tipoJuros.isEmpty() || !Nulo(ds, "QTDEDIASJUROSAPARTIR"))) {
            // No interest: its kind and its days go with it.
            Escrita(ds, "TIPOJUROSAPARTIR")->SetAsString(QString());
            Escrita(ds, "QTDEDIASJUROSAPARTIR")->Clear();
        }
    }
    if (checa("QTDEDIASJUROSAPARTIR") && DefinidoAcimaDeZero(ds, "QTDEDIASJUROSAPARTIR") && percJuros.Sign() <= 0)
        erro("Obrigatório informar o valor a \"Taxa de Juros\" !", "PERCJUROSAPARTIR");
    if (checa("VALORDESCANTECIP") && Valor(ds, "VALORDESCANTECIP").Sign() > 0 &&
        DefinidoAbaixoDeUm(ds, "QTDEDIASDESCANTECIP"))
        erro("Obrigatório informar o Campo \"Qtde. Dias p/ Desc.Antecip.\" !", "VALORDESCANTECIP");
    if (checa("QTDEDIASDESCANTECIP") && DefinidoAcimaDeZero(ds, "QTDEDIASDESCANTECIP") &&
        Valor(ds, "VALORDESCANTECIP").Sign() <= 0)
        erro("Obrigatório informar o \"Valor de Desconto Pgto. Antecip.\" !", "QTDEDIASDESCANTECIP");
    if (checa("VALORMULTAAPARTIR") && Valor(ds, "VALORMULTAAPARTIR").Sign() > 0 &&
        DefinidoAbaixoDeUm(ds, "QTDEDIASMULTAAPARTIR"))
        erro("Obrigatório informar o \"Qtde. Dias Multa a partir\" !", "VALORMULTAAPARTIR");
    if (checa("QTDEDIASMULTAAPARTIR") && DefinidoAcimaDeZero(ds, "QTDEDIASMULTAAPARTIR") &&
        Valor(ds, "VALORMULTAAPARTIR").Sign() <= 0)
        erro("Obrigatório informar o \"Valor da Multa\" !", "QTDEDIASMULTAAPARTIR");
    if (checa("VALORMORAAPARTIR") && Valor(ds, "VALORMORAAPARTIR").Sign() > 0 &&
        DefinidoAbaixoDeUm(ds, "QTDEDIASMORAAPARTIR"))
        erro("Obrigatório informar o \"Qtde. Dias Mora a partir\" !", "VALORMORAAPARTIR");
    if (checa("QTDEDIASMORAAPARTIR") && DefinidoAcimaDeZero(ds, "QTDEDIASMORAAPARTIR") &&
        Valor(ds, "VALORMORAAPARTIR").Sign() <= 0)
        erro("Obrigatório informar o \"Valor da Mora Diária\" !", "QTDEDIASMORAAPARTIR");
}

// --- document numbers

int TfinCRecAuto::LarguraParcela(int qtdeParcelas)
{
    using namespace fincrecauto;
    const int k = qtdeParcelas > 1 ? qtdeParcelas - 1 : 1;
    if (k >= 1 && k <= 99)
        return 2;
    return int(QString::number(k).size());
}

QString TfinCRecAuto::NumeroDocumento(bool lote, const QString& numDocto, qint64 modelo, int parcela, int largura,
                                      qint64 cliente)
{
    using namespace fincrecauto;
    if (lote)
        return Digitos(modelo, 6) + QLatin1Char('/') + Digitos(parcela, largura) + QLatin1Char('/') +
               QString::number(cliente);
    return numDocto.trimmed() + QLatin1Char('/') + Digitos(parcela, largura);
}

QString TfinCRecAuto::MensagemGeracao(int titulos, int qtdeParcelas, bool lote)
{
    using namespace fincrecauto;
    if (titulos == 0)
        return lote ? U("Nenhuma Receita Foi Gerada!") : U("Nenhuma Receita Foi Gerada !");
    return Digitos(titulos, LarguraParcela(qtdeParcelas)) +
           (lote ? U(" Receita(s) Gerada(s) com Sucesso!") : U(" Receita(s) Gerada(s) c/ Sucesso !"));
}

// --- generation

int TfinCRecAuto::GeraReceitas(qint64 modelo, const TOpcoesGeracao& opcoes)
{
    using namespace fincrecauto;
    const bool lote = opcoes.Lote;
    if (lote && opcoes.Clientes.isEmpty())
        throw EKxError(U("-É necessário Filtrar os clientes selecionados!"));
    if (opcoes.ParcelaInicial < 1)
        throw EKxError(U("-Número da parcela inválida !"));

    TKxConnection* c = GetDefaultConnection();
    int gerados = 0;
    TFinRetry::Executa(c, [&]() {
        gerados = 0;
        const TModelo m = LeModeloTravado(c, modelo);

        auto entidade = TEntidadeCustom::Create<TfinCRecAuto>();
        if (!entidade->Load(modelo) || !entidade->ValidateRecord())
            throw EKxError(QStringLiteral("-") + SemCampo(entidade->Errors().value(0)));
        const QDate inicio = entidade->DataInicial(m.mesAnoInicial);
        const QVector<TLinhaRateio> rateio = LeRateio(c, modelo);
        ConfereRateio(rateio, m.valorParcela, lote);

        const int primeira = opcoes.ParcelaInicial;
        const int ultima = m.qtdeParcelas > 1 ? primeira + m.qtdeParcelas - 1 : primeira;
        const int largura = LarguraParcela(m.qtdeParcelas);
        const QDate hoje = c->DATE();
        const int empresa = findatamodule::EmpresaSessao();
        const QVector<qint64> clientes = opcoes.Clientes.isEmpty() ? QVector<qint64>{m.cliFor} : opcoes.Clientes;

        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        TfinCRecApropFinanRateio* rateioTitulo = titulo->Rateio();
        QHash<int, std::pair<QDate, QDate>> datasDaParcela;  // due date and forecast by instalment
        for (const qint64 cliente : clientes) {
            const QString numeroInicial = NumeroDocumento(lote, m.numDocto, modelo, primeira, largura, cliente);
            const QString numeroFinal = NumeroDocumento(lote, m.numDocto, modelo, ultima, largura, cliente);
            for (int parcela = primeira; parcela <= ultima; ++parcela) {
                const QString numero = NumeroDocumento(lote, m.numDocto, modelo, parcela, largura, cliente);
                if (numero.size() > 15)
                    throw EKxError(QStringLiteral("-") +
                                   U(lote ? "Número de Documento Inválido. O Tamanho ultrapassa a 15 posições!"
                                          : "Número de Documento Inválido. O Tamanho ultrapassa a 15 posições !") +
                                   QStringLiteral("\r\nDocto. Atual: ") + numero +
                                   U("\r\nProcesso Cancelado !"));
                if (parcela == primeira) {
                    const auto existentes = kxsql::Select(
                        c,
                        QStringLiteral("SELECT FIRST 1 CREC.PK_CREC FROM FINCREC CREC, FINCRECAUTO CRECAUTO "
                                       "WHERE CREC.FK_ORIGEMDOCID = CRECAUTO.PK_CRECAUTO "
                                       "AND CREC.FK_EMPRESAS = :EMPRESA AND CREC.FK_ORIGEMDOC = 40 "
                                       "AND CREC.NUMDOCTO BETWEEN :INICIAL AND :FINAL "
                                       "AND CREC.FK_CLIFOR = :CLIENTE AND CREC.FK_SITUACAO <> 3"),
                        {{QStringLiteral("EMPRESA"), empresa},
                         {QStringLiteral("INICIAL"), numeroInicial},
                         {QStringLiteral("FINAL"), numeroFinal},
                         {QStringLiteral("CLIENTE"), cliente}});
                    if (!existentes.isEmpty())
                        throw EKxError(U("-Documento(s) já existente entre \"") + numeroInicial + U("\" e \"") +
                                       numeroFinal + U("\" !"));
                }
                if (!inicio.isValid())
                    throw EKxError(U("-Data Inicial \"Mes/Ano\" Inválido !"));

                // Due dates count from the template's client, also on a batch run:
                // each instalment's pair is worked out for the first client only.
                auto datas = datasDaParcela.constFind(parcela);
                if (datas == datasDaParcela.constEnd())
                    datas = datasDaParcela.insert(
                        parcela, {TfinPreferencia::CalculaVencimento(parcela, m.cliFor, inicio, false, m.periodicidade,
                                                                     QStringLiteral("R")),
                                  TfinPreferencia::CalculaVencimento(parcela, m.cliFor, inicio, true, m.periodicidade,
                                                                     QStringLiteral("R"))});
                const QDate vencimento = datas->first;
                const QDate previsao = datas->second;
                const QDate emissao = opcoes.EmissaoIgualVencimento ? vencimento : hoje;
                const QDate referencia =
                    opcoes.ReferenciaAnterior ? QDate(emissao.year(), emissao.month(), 1).addMonths(-1) : emissao;

                titulo->Insert();
                TKxDataSet* ds = titulo->DataSet();
                const auto campo = [ds](const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)); };
                campo("FK_ORIGEMDOC")->SetAsInteger(OrigemCRecAuto);
                campo("FK_ORIGEMDOCID")->SetAsLargeInt(modelo);
                campo("NUMDOCTO")->SetAsString(numero);
                campo("FK_EMPRESAS")->SetAsInteger(empresa);
                campo("FK_CLIFOR")->SetAsLargeInt(cliente);
                campo("FK_TIPODOC")->SetAsInteger(100);
                campo("FK_SITUACAO")->SetAsInteger(SitCRecAberto);
                campo("DTEMISSAO")->SetAsDate(emissao);
                campo("DTVENCIMENTO")->SetAsDate(vencimento);
                campo("DTPREVISAOREC")->SetAsDate(previsao);
                campo("FK_INDICE")->SetValue(m.indice);
                campo("FK_TIPOCOBRANCA")->SetValue(m.tipoCobranca);
                campo("FK_CONTACORRENTE")->SetValue(m.contaCorrente);
                campo("DIASPROTESTO")->SetValue(m.diasProtesto);
                campo("DESCRICAO")->SetAsString(m.descricao);
                campo("VALORPARCELA")->SetAsBCD(m.valorParcela);
                campo("VALORDESCONTO")->SetAsBCD(m.valorDescAntecip);
                if (m.percJuros.Sign() > 0)
                    campo("PERCJUROSAPARTIR")->SetAsBCD(m.percJuros);
                if (!m.tipoJuros.isEmpty())
                    campo("TIPOJUROSAPARTIR")->SetAsString(m.tipoJuros);
                if (m.diasJuros > 0)
                    campo("DTJUROSAPARTIR")->SetAsDate(vencimento.addDays(m.diasJuros));
                if (m.diasMulta > 0)
                    campo("DTMULTAAPARTIR")->SetAsDate(vencimento.addDays(m.diasMulta));
                if (m.valorMulta.Sign() > 0)
                    campo("VALORMULTAAPARTIR")->SetAsBCD(m.valorMulta);
                if (m.diasMora > 0)
                    campo("DTMORAAPARTIR")->SetAsDate(vencimento.addDays(m.diasMora));
                if (m.valorMora.Sign() > 0)
                    campo("VALORMORAAPARTIR")->SetAsBCD(m.valorMora);
                campo("MESREF")->SetAsString(referencia.toString(QStringLiteral("MM")));
                campo("ANOREF")->SetAsString(referencia.toString(QStringLiteral("yyyy")));
                if (!titulo->Save())
                    throw EKxError(U("-<<Erro na geração de \"receitas fixas\" em Contas a Receber>>\r\n") +
                                   titulo->ErrorText());

                for (const TLinhaRateio& linha : rateio) {
                    rateioTitulo->Insert();
                    TKxDataSet* r = rateioTitulo->GetValidQry();
                    r->FieldByName(QStringLiteral("FK_CREC"))->SetValue(campo("PK_CREC")->Value());
                    r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetValue(linha.apropFinan);
                    r->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetValue(linha.centroCusto);
                    r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(linha.valor);
                    if (!rateioTitulo->Save())
                        throw EKxError(U("-Erro na geração do rateio por Apropriação: ") + rateioTitulo->ErrorText());
                }
                ++gerados;
            }
        }
        if (gerados > 0)
            fincrec::AplicaAgora(titulo->DataSet());
    });
    return gerados;
}

// --- clients of a batch template

namespace fincrecauto {

QVector<TfinCRecAuto::TCliente> Clientes(const QString& condicao, const QVariantMap& params)
{
    QVector<TfinCRecAuto::TCliente> clientes;
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT ACF.PK_CLIFOR, ACF.NOME FROM ALLCLIFOR ACF "
                       "LEFT JOIN ALLENDCLIFOR AECF ON (AECF.FK_CLIFOR = ACF.PK_CLIFOR) "
                       "WHERE (ACF.CLIENTE = '1') AND (AECF.ENDDEFAULT = '1') AND (AECF.COBRANCA = '1') AND ") +
            condicao + QStringLiteral(" ORDER BY ACF.PK_CLIFOR"),
        params);
    for (const kxsql::TRow& l : linhas)
        clientes.append({kxsql::Key(l[0]), kxsql::Text(l[1]).trimmed()});
    return clientes;
}

}  // namespace fincrecauto

QVector<TfinCRecAuto::TCliente> TfinCRecAuto::ClientesPorCodigo(qint64 inicial, qint64 final)
{
    if (final < inicial)
        throw EKxError(fincrecauto::U("-O Cliente Final não pode ser MENOR que o Cliente Inicial"));
    return fincrecauto::Clientes(QStringLiteral("(ACF.PK_CLIFOR BETWEEN :INICIAL AND :FINAL)"),
                                 {{QStringLiteral("INICIAL"), inicial}, {QStringLiteral("FINAL"), final}});
}

QVector<TfinCRecAuto::TCliente> TfinCRecAuto::ClientesPorCategoria(qint64 categoria)
{
    QStringList colunas;
    for (int i = 1; i <= 10; ++i)
        colunas << QStringLiteral("(ACF.FK_FILTRO%1 = :CATEGORIA)").arg(i);
    return fincrecauto::Clientes(QLatin1Char('(') + colunas.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
                                 {{QStringLiteral("CATEGORIA"), categoria}});
}

QVector<TfinCRecAuto::TCliente> TfinCRecAuto::ClientesPorCep(const QString& inicial, const QString& final)
{
    const auto digitos = [](QString cep) { return cep.remove(QLatin1Char('-')).trimmed(); };
    const QString de = digitos(inicial);
    const QString ate = digitos(final);
    static const QRegularExpression cep(QStringLiteral("^[0-9]{1,8}$"));
    if (!cep.match(de).hasMatch() || !cep.match(ate).hasMatch())
        throw EKxError(fincrecauto::U("-Informe um CEP válido (até 8 dígitos) !"));
    if (ate < de)
        throw EKxError(fincrecauto::U("-O CEP Final não pode ser MENOR que o CEP Inicial"));
    return fincrecauto::Clientes(QStringLiteral("(AECF.CEP BETWEEN :INICIAL AND :FINAL)"),
                                 {{QStringLiteral("INICIAL"), de}, {QStringLiteral("FINAL"), ate}});
}

// --- deletion

void TfinCRecAuto::ExcluiModelo(qint64 modelo, bool lote)
{
    using namespace fincrecauto;
    Q_UNUSED(lote);
    TKxConnection* c = GetDefaultConnection();
    TKxTransacao transacao(c);
    const QVariantMap chave{{QStringLiteral("K"), modelo}};
    kxsql::Select(c, QStringLiteral("SELECT PK_CRECAUTO FROM FINCRECAUTO WHERE PK_CRECAUTO = :K WITH LOCK"), chave);
    const auto titulos = kxsql::Select(c,
                                       QStringLiteral("SELECT FK_SITUACAO FROM FINCREC WHERE FK_ORIGEMDOC = 40 "
                                                      "AND FK_ORIGEMDOCID = :K"),
                                       chave);
    bool algumAtivo = false;
    for (const kxsql::TRow& t : titulos) {
        if (t[0].toInt() != SitCRecAberto)
            throw EKxError(U("-Processo não permitido! Existe(m) Título(s) que não se encontram em \"Aberto\" !\r\n"
                             "Selecione a opção \"Consulta Despesas Geradas\" para exclusão de títulos autorizados."));
        algumAtivo = true;
    }
    // A template that never made a title goes without the title step.
    if (algumAtivo) {
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->ExcluiTitulosPendentesOrigem(modelo, OrigemCRecAuto);
    }
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCRECAUTOAPROPRATEIO WHERE FK_CRECAUTO = :K"), chave);
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINCRECAUTO WHERE PK_CRECAUTO = :K"), chave);
    transacao.Commit();
}
