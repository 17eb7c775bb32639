#include "nfsehandle.h"

#include "nfeeletronicadao.h"
#include "nfseabrasfdao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "kxrounding.h"
#include "kxsysutils.h"
#include "kxtextutils.h"
#include "municipio.h"
#include "notasaidadao.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

const QString TNFSeHandle::MsgLocalPrestacao =
    QStringLiteral("Não Foi definido o Local de Prestação do Serviço na Formula Fiscal.");

TNFSeHandle::TDados::TDados(int pedidoNota)
    : m_nota(pedidoNota), m_q(TNFSeAbrasfDao::SqlDadosRps(pedidoNota).CriaQuery())
{
    m_q->Open();
}

TNFSeHandle::TDados::~TDados() = default;

bool TNFSeHandle::TDados::Vazio() const
{
    return m_q->IsEmpty();
}

QString TNFSeHandle::TDados::Texto(const char* coluna) const
{
    return m_q->IsEmpty() ? QString() : m_q->FieldByName(QString::fromLatin1(coluna))->AsString();
}

double TNFSeHandle::TDados::Valor(const char* coluna) const
{
    return m_q->IsEmpty() ? 0.0 : m_q->FieldByName(QString::fromLatin1(coluna))->AsFloat();
}

QDate TNFSeHandle::TDados::Data(const char* coluna) const
{
    return m_q->IsEmpty() ? QDate() : m_q->FieldByName(QString::fromLatin1(coluna))->AsDate();
}

QString TNFSeHandle::TrataTexto(const QString& texto)
{
    QString t = texto;
    for (const QString& s : {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""), QStringLiteral("'"),
                             QStringLiteral("´"), QStringLiteral("`"), QStringLiteral("!"), QStringLiteral("º"),
                             QStringLiteral("ª"), QStringLiteral("  "), QStringLiteral("&")})
        t.replace(s, QStringLiteral(" "), Qt::CaseInsensitive);
    return RemoveAccents(t);
}

QString TNFSeHandle::Dinheiro(double valor)
{
    const qint64 centavos = std::llround(valor * 100.0);
    const qint64 a = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

double TNFSeHandle::Arredonda(double valor)
{
    return RoundByMask(QStringLiteral("0.00"), valor);
}

QString TNFSeHandle::DinheiroArredondado(double valor)
{
    return Dinheiro(Arredonda(valor));
}

QString TNFSeHandle::Taxa(double valor)
{
    QString t = KxFloatToStr(valor);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        t[virgula] = QLatin1Char('.');
    return t;
}

QString TNFSeHandle::DataHora(const QDate& data)
{
    return data.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00");
}

QString TNFSeHandle::SemTraco(const QString& texto)
{
    QString t = texto;
    const qsizetype traco = t.indexOf(QLatin1Char('-'));
    if (traco >= 0)
        t.remove(traco, 1);
    return t;
}

QString TNFSeHandle::PrimeiroEmail(const QString& texto)
{
    if (texto.contains(QLatin1Char(',')))
        return texto.left(texto.indexOf(QLatin1Char(',')));
    if (texto.contains(QLatin1Char(';')))
        return texto.left(texto.indexOf(QLatin1Char(';')));
    return texto;
}

QString TNFSeHandle::GetTitulos(int pedidoNota)
{
    const auto q = TNFEEletronicaDAO::SqlTitulosNota(pedidoNota).CriaQuery();
    q->Open();
    QString t;
    for (q->First(); !q->Eof(); q->Next())
        t += QStringLiteral("|Titulo.:") + q->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed() +
             QStringLiteral(" Vencto.:") +
             q->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    return t;
}

namespace {

QString CodigoServico(int pedidoNota, const char* coluna)
{
    const auto q = TNFSeAbrasfDao::SqlCodigoServico(pedidoNota).CriaQuery();
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QString::fromLatin1(coluna))->AsString();
}

TEmpresa* Empresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

} // namespace

QString TNFSeHandle::GetItemListaServico(int pedidoNota)
{
    return CodigoServico(pedidoNota, "FK_CODIGOSERVICO");
}

QString TNFSeHandle::GetCodTribMunicipio(int pedidoNota)
{
    return CodigoServico(pedidoNota, "CODTRIBMUNICIPIO");
}

bool TNFSeHandle::PossuiImpostoRetido(int pedidoNota)
{
    return TNotaSaidaDAO::PossuiImpostoRetido(pedidoNota);
}

int TNFSeHandle::LocalPrestacao(int pedidoNota)
{
    const int local = TNFSeAbrasfDao::GetLocalPrestacao(pedidoNota);
    if (local == 0)
        throw EKxError(MsgLocalPrestacao);
    return local;
}

QString TNFSeHandle::EmpresaCampo(int coluna)
{
    return Empresa()->GetFieldAsString(coluna);
}

bool TNFSeHandle::EmpresaSimples()
{
    return EmpresaCampo(TEmpresa::optanteSimples).trimmed() == QStringLiteral("1");
}

double TNFSeHandle::AliqIssCidade()
{
    TMunicipio* cidade = Empresa()->GetMunicipio();
    if (!cidade || cidade->IsEmpty())
        return 0.0;
    return cidade->GetInternalDataSet()->FieldByName(QStringLiteral("ALIQISS"))->AsFloat();
}

QString TNFSeHandle::IbgeCidade()
{
    TMunicipio* cidade = Empresa()->GetMunicipio();
    if (!cidade || cidade->IsEmpty())
        return {};
    return OnlyDigits(cidade->GetInternalDataSet()->FieldByName(QStringLiteral("CODIBGE"))->AsString());
}

qint64 TNFSeHandle::ProximoLote(const QString& gerador)
{
    return GetDefaultConnection()->NextID(gerador, true);
}

QString TNFSeHandle::ValorLiquidoSimples(const TDados& d)
{
    const qint64 liquido = std::llround(d.Valor("TotalServico") * 10000.0) - std::llround(d.Valor("VlrIssRetido") * 10000.0);
    return Dinheiro(double(liquido) / 10000.0);
}

QString TNFSeHandle::ValorLiquidoCompleto(const TDados& d)
{
    const auto c = [](double v) { return std::llround(Arredonda(v) * 100.0); };
    qint64 liquido = std::llround(d.Valor("TotalServico") * 100.0) - c(d.Valor("VlrIssRetido")) - c(d.Valor("VlrInss")) -
                     c(d.Valor("VlrIr"));
    if (PossuiImpostoRetido(d.Nota()))
        liquido -= c(d.Valor("VlrPis")) + c(d.Valor("VlrCofins")) + c(d.Valor("VlrCsll"));
    return Dinheiro(double(liquido) / 100.0);
}

void TNFSeHandle::BlocoLote(QStringList& l, const QString& numeroLote, const QString& primeiraLinha)
{
    l << QStringLiteral("formato=tx2") << QString() << QStringLiteral("INCLUIR") << primeiraLinha
      << QStringLiteral("NumeroLote=") + numeroLote << QStringLiteral("Cnpj=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("InscricaoMunicipal=") + EmpresaCampo(TEmpresa::ccm) << QStringLiteral("QuantidadeRps=1")
      << QStringLiteral("SALVAR") << QString();
}

void TNFSeHandle::CabecalhoRps(QStringList& l, const TDados& d, const QString& serie)
{
    l << QStringLiteral("INCLUIRITEM") << QStringLiteral("IdRps=R1") << QStringLiteral("NumeroRps=") + d.Texto("Numero")
      << QStringLiteral("SerieRps=") + serie << QStringLiteral("TipoRps=1")
      << QStringLiteral("DataEmissao=") + DataHora(d.Data("DataEmissao"));
}

void TNFSeHandle::FlagsSimples(QStringList& l)
{
    l << (EmpresaSimples() ? QStringLiteral("OptanteSimplesNacional=1") : QStringLiteral("OptanteSimplesNacional=2"))
      << QStringLiteral("IncentivadorCultural=2") << QStringLiteral("Status=1");
}

void TNFSeHandle::FlagIssRetido(QStringList& l, const TDados& d)
{
    l << (d.Valor("VlrIssRetido") > 0 ? QStringLiteral("IssRetido=1") : QStringLiteral("IssRetido=2"));
}

void TNFSeHandle::RetencoesFederais(QStringList& l, const TDados& d, bool arredondado, const QStringList& ordem)
{
    const bool retidos = PossuiImpostoRetido(d.Nota());
    const auto valor = [&](const char* coluna) {
        return arredondado ? DinheiroArredondado(d.Valor(coluna)) : Dinheiro(d.Valor(coluna));
    };
    for (const QString& imposto : ordem) {
        if (imposto == QStringLiteral("PIS"))
            l << QStringLiteral("ValorPis=") + (retidos ? valor("VlrPis") : QStringLiteral("0.00"));
        else if (imposto == QStringLiteral("COFINS"))
            l << QStringLiteral("ValorCofins=") + (retidos ? valor("VlrCofins") : QStringLiteral("0.00"));
        else if (imposto == QStringLiteral("CSLL"))
            l << QStringLiteral("ValorCsll=") + (retidos ? valor("VlrCsll") : QStringLiteral("0.00"));
    }
    l << QStringLiteral("ValorInss=") + valor("VlrInss") << QStringLiteral("ValorIr=") + valor("VlrIr");
}

void TNFSeHandle::BlocoPrestador(QStringList& l)
{
    l << QString() << QStringLiteral("CnpjPrestador=") + EmpresaCampo(TEmpresa::CNPJ)
      << QStringLiteral("InscricaoMunicipalPrestador=") + EmpresaCampo(TEmpresa::ccm) << QString();
}

void TNFSeHandle::BlocoTomador(QStringList& l, const TDados& d, const char* inscricaoColuna)
{
    l << (d.Texto("TipoPessoa").trimmed() == QStringLiteral("F") ? QStringLiteral("CpfTomador=")
                                                                 : QStringLiteral("CnpjTomador="))
             + d.Texto("Cpf");
    if (inscricaoColuna)
        l << QStringLiteral("InscricaoMunicipalTomador=") + d.Texto(inscricaoColuna);
    l << QStringLiteral("RazaoSocialTomador=") + TrataTexto(d.Texto("Nome"))
      << QStringLiteral("EnderecoTomador=") + TrataTexto(d.Texto("EndCli"))
      << QStringLiteral("NumeroTomador=") + d.Texto("EndCliNum")
      << QStringLiteral("ComplementoTomador=") + TrataTexto(d.Texto("EndCliComp"))
      << QStringLiteral("BairroTomador=") + TrataTexto(d.Texto("EndCliBairro"))
      << QStringLiteral("CodigoMunicipioTomador=") + SemTraco(d.Texto("CODIBGE"))
      << QStringLiteral("UfTomador=") + d.Texto("EndCliUF") << QStringLiteral("CepTomador=") + SemTraco(d.Texto("EndCliCep"))
      << QStringLiteral("TelefoneTomador=") + TNFSeAbrasfDao::GetFoneCliente(d.Texto("Pk_cliFor").toInt())
      << QStringLiteral("EmailTomador=") + d.Texto("email");
}

QString TNFSeHandle::NomeSeguro(const QString& texto)
{
    return KxNomeSeguro(texto);
}

QString TNFSeHandle::PastaLotes(bool porEmpresa)
{
    QString relativa = QStringLiteral("NFSe/TXS");
    if (porEmpresa)
        relativa = QStringLiteral("NFSe/") + NomeSeguro(OnlyDigits(EmpresaCampo(TEmpresa::CNPJ))) + QStringLiteral("/TXS");
    const QString pasta = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(relativa);
    if (!QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    return pasta;
}

QString TNFSeHandle::GravaLote(const QStringList& linhas, bool porEmpresa, const QString& nome, bool aparado)
{
    // One value is one line: a line break kept in a description would split it.
    QStringList limpas = linhas;
    for (QString& l : limpas)
        l.replace(QStringLiteral("\r\n"), QStringLiteral("|")).replace(QLatin1Char('\r'), QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char('|'));
    QString texto = limpas.join(QStringLiteral("\r\n"));
    if (aparado)
        texto = texto.trimmed();
    texto += QStringLiteral("\r\n");
    const QString caminho = QDir(PastaLotes(porEmpresa)).filePath(nome);
    const QByteArray bytes = KxCp1252Encode(texto);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    return caminho;
}

void TNFSeHandle::ErroNotaSemDados(const TDados& d)
{
    throw EKxError(QStringLiteral("Erro ao tentar gerar a nota: ") + d.Texto("Numero") +
                   QStringLiteral("\r\nVerifique se o Cliente tem Endereço de Faturamento e se a Operação é de Serviço."));
}

QString TNFSeHandle::NomeCnpjSerieNumero(const TDados& d)
{
    return NomeSeguro(EmpresaCampo(TEmpresa::CNPJ)) + QLatin1Char('_') + NomeSeguro(d.Texto("fk_serienota")) +
           QLatin1Char('_') + NomeSeguro(d.Texto("Numero")) + QStringLiteral(".txs");
}
