#pragma once

// A month of service notes of company 1 (registration "1.234.567-8"), for the
// RPS file road: clients in São Paulo and Campinas, two service products with
// their codes, series "A" (a combined note's series) and "B".
#include "empresa.h"
#include "erpinfo.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in the failures of this program's tests.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace nfseteste {

struct TItemTeste {
    int pk;
    const char* produto;
    double quantidade;
    double unitario;
    const char* descricao;
    double vlrPis = 0;
    double vlrIss = 0;
};

struct TNotaTeste {
    int pk;
    const char* numero;
    const char* serie;
    int cliente;           // 100 company in São Paulo, 101 person without CPF, 102 company in Campinas, 103 no registrations
    int status = 2;
    double issRetido = 0;
    const char* emissao = "2026-11-10";
    int operacao = 1;      // 1 services, 2 goods
    std::vector<TItemTeste> itens;
};

inline QString Num(double v)
{
    return QString::number(v, 'f', 4);
}

class NfseTest : public ::testing::Test {
protected:
    NfseTest()
    {
        m_banco.Execute({
            "Update AllEmpresas Set Ccm = '1.234.567-8' Where Pk_Empresas = 1",
            "Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie, NotaConjugada) Values ('A', 'A', '99', 'NF', '0')",
            "Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie, NotaConjugada) Values ('B', 'B', '99', 'NF', '1')",
            "Update Or Insert Into FatCfop (Pk_Cfop, Descricao) Values ('5933', 'Prestação de serviço')",
            "Insert Into FatOperNota (Pk_OperNota, Descricao, Servico, Sentido) Values (1, 'Serviços', '1', 'S')",
            "Insert Into FatOperNota (Pk_OperNota, Descricao, Servico, Sentido) Values (2, 'Venda', '0', 'S')",
            "Insert Into FatClasFiscal (Pk_ClasFiscal, Classificacao, Descricao) Values (1, '00000000', 'Serviços')",
            "Insert Into FatProduto (Pk_Produto, Descricao, ProdutoServico, Fk_CodigoServico, Cst1Digito, Fk_ClasFiscal) "
            "Values ('SRV1', 'Consultoria', 'S', '02917', '0', 1)",
            "Insert Into FatProduto (Pk_Produto, Descricao, ProdutoServico, Fk_CodigoServico, Cst1Digito, Fk_ClasFiscal) "
            "Values ('SRV2', 'Manutenção', 'S', '07498', '1', 1)",
            "Insert Into FatProduto (Pk_Produto, Descricao, ProdutoServico, Fk_CodigoServico, Cst1Digito, Fk_ClasFiscal) "
            "Values ('SRV3', 'Sem código', 'S', Null, '0', 1)",
            "Insert Into AllCliFor (Pk_CliFor, Nome, TipoPessoa, Cpf, Email) "
            "Values (100, 'Ação Consultores Ltda', 'J', '12.345.678/0001-95', 'contato@acao.com.br')",
            "Insert Into AllCliFor (Pk_CliFor, Nome, TipoPessoa, Cpf, Email) Values (101, 'José da Silva', 'F', '', Null)",
            "Insert Into AllCliFor (Pk_CliFor, Nome, TipoPessoa, Cpf, Email) "
            "Values (102, 'Campos Serviços S/A', 'J', '98765432000110', 'fiscal@campos.com.br')",
            "Insert Into AllCliFor (Pk_CliFor, Nome, TipoPessoa, Cpf) Values (103, 'Sem Inscrição ME', 'J', '11222333000181')",
            "Insert Into AllCliForConfig (Pk_CliFor, DestacaIrNfe) Values (100, '1')",
            // Commercial addresses (1xx0) and delivery addresses (1xx1).
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Complemento, Bairro, Fk_Municipio, Fk_UF, "
            "Cep, Ccm, Ie) Values (1000, 100, 'AVENIDA PAULISTA', '1000', 'conj. 12', 'Bela Vista', 1, 'SP', '01310-100', "
            "'1.111.111-1', '111.222.333.444')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep) "
            "Values (1001, 100, 'Rua Augusta', '500', 'Consolação', 1, 'SP', '01305000')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep, Ie) "
            "Values (1010, 101, 'R. XV DE NOVEMBRO', '15', 'Centro', 3509502, 'SP', '13.015100', 'ISENTO 123')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep) "
            "Values (1011, 101, 'R. XV DE NOVEMBRO', '15', 'Centro', 3509502, 'SP', '13015100')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep, Ccm) "
            "Values (1020, 102, 'TRAVESSA DAS FLORES', '7', 'Cambuí', 3509502, 'SP', '13025000', '00987654')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep) "
            "Values (1021, 102, 'Av. Norte-Sul', '900', 'Cambuí', 3509502, 'SP', '13025001')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep) "
            "Values (1030, 103, 'Alameda Santos', '1', 'Jardins', 1, 'SP', '01419000')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Endereco, Numero, Bairro, Fk_Municipio, Fk_UF, Cep) "
            "Values (1031, 103, 'Alameda Santos', '1', 'Jardins', 1, 'SP', '01419000')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        m_usuarioAntigo = RunTimeSession()->GetERPInfo()->IdCooperador;
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
    }

    ~NfseTest() override { RunTimeSession()->GetERPInfo()->IdCooperador = m_usuarioAntigo; }

    void InsereNota(const TNotaTeste& n)
    {
        const QString pk = QString::number(n.pk);
        const QString cliente = QString::number(n.cliente);
        QStringList sql;
        sql << QStringLiteral("Insert Into PedidoNotaImposto (Pk_PedidoNotaImposto, VlrIssRetido, VlrIr) Values (%1, %2, 0)")
                   .arg(n.pk * 100)
                   .arg(Num(n.issRetido));
        double total = 0;
        for (const TItemTeste& i : n.itens)
            total += i.quantidade * i.unitario;
        sql << QStringLiteral("Insert Into PedidoNota (Pk_PedidoNota, Numero, Fk_CliFor, Fk_Empresa, TipoDocumento, "
                              "Fk_OperNota, Fk_EndComercial, Fk_PedidoNotaImposto, TotalServico, TotalGeral) "
                              "Values (%1, '%2', %3, 1, '4', %4, %5, %6, %7, %7)")
                   .arg(pk, QString::fromLatin1(n.numero), cliente)
                   .arg(n.operacao)
                   .arg(n.cliente * 10)
                   .arg(n.pk * 100)
                   .arg(Num(total));
        sql << QStringLiteral("Insert Into Nota (Pk_PedidoNota, Fk_SerieNota, DataEmissao) Values (%1, '%2', '%3')")
                   .arg(pk, QString::fromLatin1(n.serie), QString::fromLatin1(n.emissao));
        sql << QStringLiteral("Insert Into NotaSaida (Pk_PedidoNota, DataSaida, Fk_NotaSaidaStatus, Fk_EndEntrega, SeuPedido) "
                              "Values (%1, '%2', %3, %4, 'PED-%1')")
                   .arg(pk, QString::fromLatin1(n.emissao))
                   .arg(n.status)
                   .arg(n.cliente * 10 + 1);
        int numeroItem = 0;
        for (const TItemTeste& i : n.itens) {
            const double bruto = i.quantidade * i.unitario;
            sql << QStringLiteral("Insert Into PedidoNotaImposto (Pk_PedidoNotaImposto, VlrPis, VlrIss, VlrCofins, VlrCsll, "
                                  "VlrInss) Values (%1, %2, %3, 0, 0, 0)")
                       .arg(i.pk * 100 + 1)
                       .arg(Num(i.vlrPis), Num(i.vlrIss));
            sql << QStringLiteral("Insert Into ItemPedidoNota (Pk_ItemPedidoNota, Fk_PedidoNota, Fk_Produto, Descricao, "
                                  "NumeroItem, Quantidade, VlrUnitario, PercDesconto, TotalBruto, TotalLiquido, AliqIss, "
                                  "Fk_Cfop, Fk_UnidadeFisica, Fk_ClasFiscal, Fk_PedidoNotaImposto, GrupoImpressao, "
                                  "AliqNbs, AliqIpbTaxFed, AliqIpbTaxImport, VlrIssRetidoItem) "
                                  "Values (%1, %2, '%3', '%4', %5, %6, %7, 0, %8, %8, 5, '5933', 'UN', 1, %9, 0, "
                                  "10, 3.5, 7, 0)")
                       .arg(QString::number(i.pk), pk, QString::fromLatin1(i.produto), QString::fromUtf8(i.descricao))
                       .arg(++numeroItem)
                       .arg(Num(i.quantidade), Num(i.unitario), Num(bruto))
                       .arg(i.pk * 100 + 1);
        }
        m_banco.Execute(sql);
    }

    static QString Pasta()
    {
        const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/nfse");
        QDir().mkpath(pasta);
        return pasta;
    }

    TKxTestDatabase m_banco;
    int m_usuarioAntigo = 0;
};

} // namespace nfseteste
