#include "registroonlineboletohandle.h"

#include "fincampos.h"
#include "fincrec.h"
#include "freeboletorotinas.h"

#include "cofresegredos.h"
#include "consultawssettings.h"
#include "empresa.h"
#include "enviarboletodao.h"
#include "entidadecustom.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxhttpsclient.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "runtimesession.h"
#include "session.h"


namespace registroonline {

TEmpresa* Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

QString Cnpj()
{
    return OnlyDigits(Empresa()->GetFieldAsString(TEmpresa::CNPJ));
}

QString Texto(TKxDataSet* ds, const char* coluna)
{
    TKxField* campo = ds->FindField(QLatin1String(coluna));
    return campo && !campo->IsNull() ? campo->AsString() : QString();
}

TKxDecimal Valor(TKxDataSet* ds, const char* coluna)
{
    TKxField* campo = ds->FindField(QLatin1String(coluna));
    return campo && !campo->IsNull() ? campo->AsBCD() : TKxDecimal();
}

QDate Data(TKxDataSet* ds, const char* coluna)
{
    TKxField* campo = ds->FindField(QLatin1String(coluna));
    return campo && !campo->IsNull() ? campo->AsDate() : QDate();
}

// The digits of the value written with `casas` decimals ("0,.00": cents).
QString Digitos(const TKxDecimal& valor, int casas)
{
    return OnlyDigits(KxFormatDecimal(valor.Rescaled(casas)));
}

// Padded on the left with "0", or cut to its first characters when longer.
QString Preenche(const QString& texto, int tamanho)
{
    return texto.length() >= tamanho ? texto.left(tamanho) : texto.rightJustified(tamanho, QLatin1Char('0'));
}

QString SemAcento(const QString& texto)
{
    return RemoveAccents(texto);
}

const QString Registrado = QStringLiteral("TÍTULO REGISTRADO ON-LINE NO BANCO");

} // namespace registroonline

const QByteArray TRegistroOnLineBoletoHandle::UserAgent =
    QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2");

TRegistroOnLineBoletoHandle::TRegistroOnLineBoletoHandle(TLog log)
    : Endereco(TConsultaWsSettings::EnderecoRegistroBoleto())
    , m_log(std::move(log))
{
}

TRegistroOnLineBoletoHandle::~TRegistroOnLineBoletoHandle() = default;

void TRegistroOnLineBoletoHandle::Log(const QString& linha) const
{
    QString texto = linha;
    for (const QString& segredo : m_segredos)
        if (!segredo.isEmpty())
            texto.replace(segredo, QStringLiteral("****"));
    if (m_log)
        m_log(texto);
}

TKxDataSet* TRegistroOnLineBoletoHandle::SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataFinal,
                                                                   const QDate& dataInicial)
{
    m_titulos.reset();
    m_credenciaisInvalidas = false;
    m_titulos = TEnviarBoletoDAO::SelecionaTitulosRegistro(contaCorrente, dataInicial, dataFinal).CriaQuery();
    m_titulos->Open();
    return m_titulos.get();
}

QStringList TRegistroOnLineBoletoHandle::Partes(const QString& resposta)
{
    QStringList partes;
    QString atual;
    QChar aspa;
    for (const QChar c : resposta) {
        if (!aspa.isNull()) {
            atual += c;
            if (c == aspa)
                aspa = QChar();
            continue;
        }
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!atual.isEmpty())
                partes << atual;
            atual.clear();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            aspa = c;
        atual += c;
    }
    if (!atual.isEmpty())
        partes << atual;
    return partes;
}

QString TRegistroOnLineBoletoHandle::Digito237(const QString& carteira, const QString& nossoNumero)
{
    return freeboleto::Modulo11P(registroonline::Preenche(carteira.trimmed(), 2) + nossoNumero.trimmed(), 7);
}

TKxHttpsResposta TRegistroOnLineBoletoHandle::Posta(const QString& pagina, const QByteArray& corpo) const
{
    // A new client for every request, as the gateway has always seen them.
    TKxHttpsClient cliente;
    cliente.UserAgent = UserAgent;
    cliente.ConnectTimeoutMs = 20000;
    cliente.ReadTimeoutMs = 20000;
    cliente.CaFile = CaFile;
    QString base = Endereco.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return cliente.Post(base + pagina, corpo, TKxHttpsClient::TipoFormulario);
}

void TRegistroOnLineBoletoHandle::RegistraTitulo()
{
    if (!m_titulos || m_titulos->IsEmpty())
        return;
    const QString banco = registroonline::Texto(m_titulos.get(), "NUMEROBANCO").trimmed();
    if (banco == QLatin1String("237"))
        RegistraBradesco();
    else if (banco == QLatin1String("341"))
        RegistraItau();
}

void TRegistroOnLineBoletoHandle::RegistraBradesco()
{
    using namespace registroonline;
    TKxDataSet* ds = m_titulos.get();
    QStringList partes;
    try {
        if (!TKxHttpsClient::EnderecoSeguro(Endereco))
            throw EKxError(QStringLiteral("O endereço do registro on-line de boletos não está configurado (https)."));
        const QString cnpj = Cnpj();
        const QString cep = OnlyDigits(Texto(ds, "CEP"));
        const QString corpoCampos[][2] = {
            {QStringLiteral("&NumTitulo"), OnlyDigits(Texto(ds, "NUMDOCTO"))},
            {QStringLiteral("&Fk_CliFor"), Texto(ds, "FK_CLIFOR")},
            {QStringLiteral("&DtEmiss"), Data(ds, "DTEMISSAO").toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("&DtVencto"), Data(ds, "DTVENCIMENTO").toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("&Vlr"), Digitos(Valor(ds, "VALORPARCELA"), 2)},
            {QStringLiteral("&CliNome"), SemAcento(Texto(ds, "NOME"))},
            {QStringLiteral("&Ender"), SemAcento(Texto(ds, "ENDERECO"))},
            {QStringLiteral("&Num"), Texto(ds, "NUMERO")},
            {QStringLiteral("&Compl"), SemAcento(Texto(ds, "COMPLEMENTO"))},
            {QStringLiteral("&Cep"), cep.left(5)},
            {QStringLiteral("&CepComp"), cep.mid(5, 3)},
            {QStringLiteral("&Bairro"), SemAcento(Texto(ds, "BAIRRO")).trimmed()},
            {QStringLiteral("&Cidade"), SemAcento(Texto(ds, "MUNICIPIO")).trimmed()},
            {QStringLiteral("&UF"), Texto(ds, "FK_UF")},
            {QStringLiteral("&nuCPFCNPJ"), cnpj.left(8)},
            {QStringLiteral("&ctrlCPFCNPJ"), cnpj.mid(12, 2)},
            {QStringLiteral("&Carteira"), Preenche(Texto(ds, "CARTEIRA").trimmed(), 2)},
            {QStringLiteral("&AgConta"), Texto(ds, "NUMEROAGENCIA").trimmed() + Preenche(Texto(ds, "NUMEROCONTA").trimmed(), 14)},
            {QStringLiteral("&CnpjCert"), cnpj},
            {QStringLiteral("&TpCpfCnpj"), Texto(ds, "TIPOPESSOA").trimmed() == QLatin1String("F") ? QStringLiteral("1") : QStringLiteral("2")},
            {QStringLiteral("&CpfCnpj"), Preenche(Texto(ds, "CPF").trimmed(), 14)},
            {QStringLiteral("&percJuros"), Digitos(Valor(ds, "PERCJUROS"), 5)},
            {QStringLiteral("&vlrMulta"), Digitos(Valor(ds, "VLRMULTA"), 5)},
        };
        QList<QPair<QString, QString>> campos;
        for (const auto& campo : corpoCampos)
            campos.append({campo[0], campo[1]});
        const TKxHttpsResposta resposta = Posta(QStringLiteral("/cob/index.php?"), TKxHttpsClient::CorpoFormulario(campos));
        if (!resposta.Ok)
            throw EKxError(resposta.Erro);
        partes = Partes(QString::fromUtf8(resposta.Corpo));
        if (partes.isEmpty())
            throw EKxError(QStringLiteral("resposta vazia"));
        if (partes.at(0).trimmed() == QLatin1String("0")) {
            if (partes.size() < 4)
                throw EKxError(QStringLiteral("resposta sem o nosso número"));
            GravaRegistro237(partes.at(3).trimmed());
            Log(QStringLiteral("Titulo: ") + Texto(ds, "NUMDOCTO") + QStringLiteral(", Registrado com sucesso."));
            Log(QStringLiteral("Nosso Número: ") + partes.at(3).trimmed());
        } else {
            Log(QStringLiteral("Atenção, houve um erro: "));
            Log(partes.at(0) + QStringLiteral(" - ") + partes.value(1));
        }
    } catch (const EKxError&) {
        Log(QStringLiteral("Falha no registro."));
        if (partes.size() >= 2)
            Log(partes.at(0) + QStringLiteral(" - ") + partes.at(1));
    }
}

void TRegistroOnLineBoletoHandle::RegistraItau()
{
    using namespace registroonline;
    TKxDataSet* ds = m_titulos.get();
    if (Texto(ds, "CARTEIRA").trimmed() != QLatin1String("109")) {
        Log(QStringLiteral("Resgistro On-line para Itaú disponivel apenas para Carteira 109."));
        return;
    }
    if (m_credenciaisInvalidas)
        return;
    // The secret and the key are kept encrypted under the installation's key
    // (older rows: encoded); they are opened only for the request and never
    // leave it.
    const QString clientId = Texto(ds, "CLIENT_ID").trimmed();
    const std::optional<QString> segredo =
        TCofreSegredos::Decifra(Texto(ds, "CLIENT_SECRET"), TCofreSegredos::TFormaAntiga::Codificada);
    const std::optional<QString> chave = TCofreSegredos::Decifra(Texto(ds, "CHAVE"), TCofreSegredos::TFormaAntiga::Codificada);
    if (!segredo || !chave) {
        m_credenciaisInvalidas = true;
        Log(QStringLiteral("As credenciais da conta corrente para o registro on-line não podem ser abertas com a chave "
                           "de segredos desta instalação (%1); informe-as novamente no cadastro da conta. Os títulos "
                           "desta conta não foram registrados.")
                .arg(TCofreSegredos::ArquivoChave()));
        return;
    }
    m_segredos = {clientId, *segredo, *chave};
    // The decoded values live only while this title's request is handled.
    struct TEsquece {
        QStringList& Segredos;
        ~TEsquece() { Segredos.clear(); }
    } esquece{m_segredos};
    if (!TKxHttpsClient::EnderecoSeguro(Endereco))
        throw EKxError(QStringLiteral("-O endereço do registro on-line de boletos não está configurado (https)."));

    const QString sequencia = QString::number(
        GetDefaultConnection()->NextID(QStringLiteral("REGTITITAU") + QString::number(Empresa()->GetFieldAsInteger(TEmpresa::PK_Empresas)), false));
    const QString cnpj = Cnpj();
    const QList<QPair<QString, QString>> campos = {
        {QStringLiteral("&client_id"), clientId},
        {QStringLiteral("&client_secret"), *segredo},
        {QStringLiteral("&itauChave"), *chave},
        {QStringLiteral("&NumTitulo"), Texto(ds, "NUMDOCTO")},
        {QStringLiteral("&Seq"), sequencia},
        {QStringLiteral("&Fk_CliFor"), Texto(ds, "FK_CLIFOR")},
        {QStringLiteral("&DtEmiss"), Data(ds, "DTEMISSAO").toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("&DtVencto"), Data(ds, "DTVENCIMENTO").toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("&Vlr"), Digitos(Valor(ds, "VALORPARCELA"), 2)},
        {QStringLiteral("&CliNome"), SemAcento(Texto(ds, "NOME")).left(30)},
        {QStringLiteral("&Ender"), SemAcento(Texto(ds, "ENDERECO") + QStringLiteral(" ,") + Texto(ds, "NUMERO")).left(40)},
        {QStringLiteral("&Compl"), SemAcento(Texto(ds, "COMPLEMENTO"))},
        {QStringLiteral("&Cep"), OnlyDigits(Texto(ds, "CEP"))},
        {QStringLiteral("&Bairro"), SemAcento(Texto(ds, "BAIRRO")).trimmed()},
        {QStringLiteral("&Cidade"), SemAcento(Texto(ds, "MUNICIPIO")).trimmed().left(20)},
        {QStringLiteral("&UF"), Texto(ds, "FK_UF")},
        {QStringLiteral("&Carteira"), Texto(ds, "CARTEIRA").trimmed()},
        {QStringLiteral("&Agencia"), Texto(ds, "NUMEROAGENCIA").trimmed()},
        {QStringLiteral("&Conta"), Texto(ds, "NUMEROCONTA").trimmed()},
        {QStringLiteral("&ContaDig"), Texto(ds, "DIGITOCONTA").trimmed()},
        {QStringLiteral("&CnpjBenef"), cnpj},
        {QStringLiteral("&CpfCnpjPagador"), Preenche(Texto(ds, "CPF").trimmed(), 14)},
        {QStringLiteral("&percJuros"), Digitos(Valor(ds, "PERCJUROS"), 5)},
        {QStringLiteral("&vlrMulta"), Digitos(Valor(ds, "VLRMULTA"), 5)},
        {QStringLiteral("&PkCrec"), Texto(ds, "PK_CREC")},
    };
    const TKxHttpsResposta resposta = Posta(QStringLiteral("/cob/itau.php?"), TKxHttpsClient::CorpoFormulario(campos));
    if (resposta.Status == 0)
        throw EKxError(QStringLiteral("-Falha na comunicação com o registro on-line de boletos: ") + resposta.Erro);
    const QStringList partes = Partes(QString::fromUtf8(resposta.Corpo));
    if (resposta.Ok && partes.value(0).trimmed() == QLatin1String("OK")) {
        GravaRegistro341(sequencia);
        Log(QStringLiteral("Titulo: ") + Texto(ds, "NUMDOCTO") + QStringLiteral(", Registrado com sucesso."));
        Log(QStringLiteral("Nosso Número: ") + sequencia);
        return;
    }
    Log(QStringLiteral("Atenção, houve um ou mais erro(s): "));
    Log(Texto(ds, "NUMDOCTO") + QStringLiteral(" - ") + Texto(ds, "NOME"));
    for (const QString& parte : partes)
        Log(parte);
}

void TRegistroOnLineBoletoHandle::Registra(int situacao, const QString& numero, const QString& texto)
{
    const qint64 chave = registroonline::Texto(m_titulos.get(), "PK_CREC").toLongLong();
    auto titulo = TEntidadeCustom::Create<TfinCRec>();
    if (!titulo->Load(chave))
        throw EKxError(QStringLiteral("-Título %1 não encontrado.").arg(chave));
    TKxDataSet* ds = titulo->DataSet();
    kxsql::Grava(titulo->Connection(), [&] {
        titulo->AlteraSituacao(situacao, texto);
        fincampos::Escrita(ds, "NUMBANCARIO")->SetAsString(numero);
        ds->Post();
        ds->ApplyChanges(false);
    });
}

void TRegistroOnLineBoletoHandle::GravaRegistro237(const QString& nossoNumero)
{
    const QString carteira = registroonline::Texto(m_titulos.get(), "CARTEIRA");
    Registra(5, nossoNumero + Digito237(carteira, nossoNumero), registroonline::Registrado);
}

void TRegistroOnLineBoletoHandle::GravaRegistro341(const QString& nossoNumero)
{
    Registra(5, nossoNumero, registroonline::Registrado);
}

std::unique_ptr<TKxDataSet> TRegistroOnLineBoletoHandle::ContasDaEmpresa(qint64 empresa)
{
    std::unique_ptr<TKxDataSet> contas(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT PK_CONTACORRENTE, CONTA, NOMEBANCO FROM VIEWALLCONTACORRENTE WHERE FK_EMPRESAS = :EMPRESA "
        "ORDER BY CONTA")));
    contas->SetParamByName(QStringLiteral("EMPRESA"), empresa);
    contas->Open();
    return contas;
}
