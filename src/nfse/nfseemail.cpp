#include "nfseemail.h"

#include <QStringList>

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
