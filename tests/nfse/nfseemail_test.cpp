// The message of an issued NFS-e: the body line by line, with and without the
// company's municipal registration and the portal's address.
#include "nfseemail.h"

#include <gtest/gtest.h>

namespace {

TEST(NFSeEmail, CorpoComESemInscricaoMunicipal)
{
    TNFSeEmail::TDados d;
    d.NumeroNfe = QStringLiteral("201400000012");
    d.CodigoVerificacao = QStringLiteral("X9Y8Z7");
    d.TotalGeral = TKxDecimal(1502000, 4);
    d.NomeEmpresa = QStringLiteral("EMPRESA TESTE LTDA");
    d.Cnpj = QStringLiteral("11.222.333/0001-81");
    d.Ccm = QStringLiteral("1.234.567-8");
    d.Link = QStringLiteral("https://nfse.teste/notaprint.aspx?ccm=1.234.567-8&nf=201400000012&cod=X9Y8Z7");
    d.Portal = QStringLiteral("https://nfse.teste/");
    const QStringList inicio{"Esta mensagem refere-se à Nota Fiscal Eletrônica de Serviços No.201400000012",
                             "emitida pelo prestador de serviços: ",
                             "",
                             "Razão Social: EMPRESA TESTE LTDA",
                             "CNPJ: 11.222.333/0001-81",
                             "Valor: R$ 150,2",
                             "",
                             "Para visualizá-la acesse o link a seguir: "};
    const QStringList link{d.Link, "",
                           "Se, por motivos de segurança, optar por não acessar o endereço acima, acesse",
                           "diretamente o portal da Prefeitura Municipal de São Paulo através do", "endereço:"};
    const QStringList fim{"",
                          "Verifique a autenticidade desta NF-e informando os dados a seguir:",
                          "CNPJ do Prestador: 11.222.333/0001-81",
                          "Número da Nota Fiscal Eletrônica (NF-e): 201400000012",
                          "Código de Verificação: X9Y8Z7",
                          "",
                          "Anexo do RPS, apenas para vizualização e conferencia.",
                          "",
                          "Cordialmente,",
                          "Departamento Financeiro"};
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + link + QStringList{d.Portal} + fim).join("\r\n"));
    // Without the registration: no link paragraph; without a portal: no portal line.
    d.Ccm.clear();
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + QStringList{d.Portal} + fim).join("\r\n"));
    d.Portal.clear();
    EXPECT_EQ(TNFSeEmail::Corpo(d), (inicio + fim).join("\r\n"));
    EXPECT_EQ(TNFSeEmail::Assunto, "Nota Fiscal Eletrônica (NFS-e)");
}

TEST(NFSeEmail, ValorComOsDecimaisNecessarios)
{
    const struct {
        TKxDecimal valor;
        const char* texto;
    } casos[] = {
        {TKxDecimal(3000000, 4), "300"}, {TKxDecimal(1505000, 4), "150,5"}, {TKxDecimal(123456789, 4), "12345,6789"},
        {TKxDecimal(5, 2), "0,05"},       {TKxDecimal(-25, 1), "-2,5"},      {TKxDecimal(1000, 0), "1000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TNFSeEmail::Valor(c.valor), c.texto);
}

} // namespace
