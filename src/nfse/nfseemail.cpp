#include "nfseemail.h"

#include "config.h"
#include "consultawssettings.h"
#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "kxexception.h"
#include "nfseimpressao.h"
#include "notaeletronica.h"
#include "runtimesession.h"
#include "session.h"
#include "kxsysutils.h"

#include <QDir>
#include <QFile>
#include <QStringList>

std::function<void(const TNFSeEmail::TMensagem&)> TNFSeEmail::Remetente;

const QString TNFSeEmail::Assunto = QStringLiteral("Nota Fiscal Eletrônica (NFS-e)");

QString TNFSeEmail::Valor(const TKxDecimal& valor)
{
    QString texto = valor.ToString();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TNFSeEmail::Corpo(const TDados& d)
{
    QStringList l;
    l << QStringLiteral("Esta mensagem refere-se à Nota Fiscal Eletrônica de Serviços No.") + d.NumeroNfe
      << QStringLiteral("emitida pelo prestador de serviços: ") << QString()
      << QStringLiteral("Razão Social: ") + d.NomeEmpresa << QStringLiteral("CNPJ: ") + d.Cnpj
      << QStringLiteral("Valor: R$ ") + Valor(d.TotalGeral) << QString()
      << QStringLiteral("Para visualizá-la acesse o link a seguir: ");
    if (!d.Ccm.trimmed().isEmpty())
        l << d.Link << QString()
          << QStringLiteral("Se, por motivos de segurança, optar por não acessar o endereço acima, acesse")
          << QStringLiteral("diretamente o portal da Prefeitura Municipal de São Paulo através do")
          << QStringLiteral("endereço:");
    if (!d.Portal.trimmed().isEmpty())
        l << d.Portal.trimmed();
    l << QString() << QStringLiteral("Verifique a autenticidade desta NF-e informando os dados a seguir:")
      << QStringLiteral("CNPJ do Prestador: ") + d.Cnpj
      << QStringLiteral("Número da Nota Fiscal Eletrônica (NF-e): ") + d.NumeroNfe
      << QStringLiteral("Código de Verificação: ") + d.CodigoVerificacao << QString()
      << QStringLiteral("Anexo do RPS, apenas para vizualização e conferencia.") << QString()
      << QStringLiteral("Cordialmente,") << QStringLiteral("Departamento Financeiro");
    return l.join(QStringLiteral("\r\n"));
}

QString TNFSeEmail::PastaTemporaria()
{
    const QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    return pasta.isEmpty() ? KxPastaSessao() : pasta;
}

QString TNFSeEmail::ArquivoTemporario(const QString& nome, const QString& padrao)
{
    QString limpo;
    for (const QChar c : nome.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            limpo += c;
    if (limpo.isEmpty())
        limpo = padrao;
    return QDir(PastaTemporaria()).filePath(limpo + QStringLiteral(".pdf"));
}

QString TNFSeEmail::ModeloLink()
{
    QString modelo = GetConfigGeral()->GetValue(QStringLiteral("LinkNFEletronica")).toString().trimmed();
    if (modelo.isEmpty())
        modelo = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::LinkNFSePref).trimmed();
    QString host = TConsultaWsSettings::EnderecoNFSeSaoPaulo();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (modelo.isEmpty() && !host.isEmpty())
        modelo = host + QStringLiteral("/contribuinte/notaprint.aspx?ccm=@CCM&nf=@NF&cod=@COD");
    return modelo;
}

bool TNFSeEmail::Envia(const TNota& nota, const QString& modeloLink, const QString& copia, QString* motivo)
{
    if (nota.Email.trimmed().isEmpty()) {
        if (motivo)
            *motivo = QStringLiteral("Não Enviado: Endereço de e-mail não definido para: ") + nota.Nome;
        return false;
    }
    if (!Remetente)
        throw EKxError(QStringLiteral("-O envio de e-mail não está disponível."));
    // The file is named for the RPS.
    const QString arquivo = ArquivoTemporario(nota.Numero, QStringLiteral("NFSe"));
    // The PDF carries the client's data: it never stays behind.
    const struct TRemove {
        QString a;
        ~TRemove() { QFile::remove(a); }
    } remove{arquivo};

    TDMImpressaoFiscalPrint modulo;
    TNFSeImpressao::Prepara(modulo, nota.Xml);
    modulo.GeraPDFNFSe(arquivo);

    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TDados d;
    d.NumeroNfe = nota.NumeroNfe;
    d.CodigoVerificacao = nota.CodigoVerificacao;
    d.TotalGeral = nota.TotalGeral;
    d.NomeEmpresa = empresa->GetFieldAsString(TEmpresa::NomeEmpresa);
    d.Cnpj = empresa->GetFieldAsString(TEmpresa::CNPJ);
    d.Ccm = empresa->GetFieldAsString(TEmpresa::ccm);
    if (!modeloLink.trimmed().isEmpty())
        d.Link = TNFEEletronicaConsultaDAO::Link(modeloLink, d.Ccm, nota.NumeroNfe, nota.CodigoVerificacao);
    d.Portal = TConsultaWsSettings::EnderecoPortalNFSe();

    TMensagem m;
    m.Para = nota.Email.trimmed();
    m.Assunto = Assunto;
    m.Corpo = Corpo(d);
    m.Anexo = arquivo;
    m.Copia = copia.trimmed();
    Remetente(m);
    return true;
}
