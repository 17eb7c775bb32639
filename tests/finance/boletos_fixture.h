#pragma once

// One slip each bank's rules accept, for the tests that draw, save and read
// slips back.
#include "freeboleto.h"

#include <QDate>

#include <functional>
#include <vector>

namespace boletos_fixture {

struct TBanco {
    const char* Codigo;
    std::function<void(TFreeBoleto&)> Preenche;
};

// Each bank's least slip its rules accept.
inline void Base(TFreeBoleto& b, const char* banco)
{
    b.Cedente.CodigoBanco = QLatin1String(banco);
    b.Vencimento = QDate(2026, 12, 31);
    b.Valor = TKxDecimal(1234500, 4);
}

inline void BancoDoBrasil(TFreeBoleto& b)
{
    Base(b, "001");
    b.Cedente.Banco001.Convenio = QStringLiteral("7654");
    b.Cedente.Agencia = QStringLiteral("12345");
    b.Cedente.CodigoCedente = QStringLiteral("00012345");
    b.Cedente.DigitoContaCorrente = QStringLiteral("6");
    b.NossoNumero = QStringLiteral("98765");
}

inline void Santander(TFreeBoleto& b)
{
    Base(b, "033");
    b.Cedente.CodigoCedente = QStringLiteral("1234567");
    b.Cedente.Agencia = QStringLiteral("12345");
    b.Carteira = QStringLiteral("101");
    b.NossoNumero = QStringLiteral("98765");
}

inline void Nordeste(TFreeBoleto& b)
{
    Base(b, "004");
    b.Cedente.Agencia = QStringLiteral("0016");
    b.Cedente.ContaCorrente = QStringLiteral("012345");
    b.Cedente.DigitoContaCorrente = QStringLiteral("6");
    b.Cedente.CodigoCedente = QStringLiteral("0123456");
    b.Carteira = QStringLiteral("21");
    b.NossoNumero = QStringLiteral("98765432");
}

inline void Caixa(TFreeBoleto& b)
{
    Base(b, "104");
    b.Cedente.Agencia = QStringLiteral("0123");
    b.Cedente.CodigoCedente = QStringLiteral("123456");
    b.NossoNumero = QStringLiteral("123456789012345");
}

inline void Bradesco(TFreeBoleto& b)
{
    Base(b, "237");
    b.Cedente.Agencia = QStringLiteral("1234");
    b.Cedente.ContaCorrente = QStringLiteral("1234567");
    b.Cedente.DigitoContaCorrente = QStringLiteral("0");
    b.Cedente.Banco237.DigitoAg = QStringLiteral("5");
    b.Carteira = QStringLiteral("06");
    b.NossoNumero = QStringLiteral("000000876544");
}

inline void Itau(TFreeBoleto& b)
{
    Base(b, "341");
    b.Cedente.Agencia = QStringLiteral("0057");
    b.Cedente.ContaCorrente = QStringLiteral("72401");
    b.Cedente.DigitoContaCorrente = QStringLiteral("2");
    b.Carteira = QStringLiteral("109");
    b.NossoNumero = QStringLiteral("98765432");
}

inline void NossaCaixa(TFreeBoleto& b)
{
    Base(b, "151");
    b.Cedente.Agencia = QStringLiteral("0057");
    b.Cedente.Banco151.ModalidadeConta = QStringLiteral("04");
    b.Cedente.ContaCorrente = QStringLiteral("765432");
    b.Cedente.DigitoContaCorrente = QStringLiteral("1");
    b.NossoNumero = QStringLiteral("9876543");
}

inline void Real(TFreeBoleto& b)
{
    Base(b, "356");
    b.Cedente.Agencia = QStringLiteral("0057");
    b.Cedente.ContaCorrente = QStringLiteral("7654321");
    b.NossoNumero = QStringLiteral("0000009876543");
}

inline void Hsbc(TFreeBoleto& b)
{
    Base(b, "399");
    b.Cedente.Banco399.Convenio = QStringLiteral("76543");
    b.Cedente.Banco399.DigitoCC = QStringLiteral("6");
    b.Cedente.Agencia = QStringLiteral("1234");
    b.Cedente.ContaCorrente = QStringLiteral("12345");
    b.Cedente.CodigoCedente = QStringLiteral("1234567");
    b.NossoNumero = QStringLiteral("98");
}

inline void Unibanco(TFreeBoleto& b)
{
    Base(b, "409");
    b.Cedente.Agencia = QStringLiteral("0123");
    b.Cedente.ContaCorrente = QStringLiteral("123456");
    b.Cedente.DigitoContaCorrente = QStringLiteral("7");
    b.Cedente.CodigoCedente = QStringLiteral("1234567");
    b.Carteira = QStringLiteral("1");
    b.NossoNumero = QStringLiteral("9876543210");
}

inline void Safra(TFreeBoleto& b)
{
    Base(b, "422");
    b.Cedente.Agencia = QStringLiteral("12345");
    b.Cedente.ContaCorrente = QStringLiteral("12345678");
    b.Cedente.DigitoContaCorrente = QStringLiteral("9");
    b.Cedente.CodigoCedente = QStringLiteral("123456");
    b.NossoNumero = QStringLiteral("98765432");
}

inline void Citibank(TFreeBoleto& b)
{
    Base(b, "745");
    b.Cedente.Agencia = QStringLiteral("12345");
    b.Cedente.ContaCorrente = QStringLiteral("1234567890");
    b.Cedente.DigitoContaCorrente = QStringLiteral("1");
    b.Cedente.CodigoCedente = QStringLiteral("1234567890");
    b.Carteira = QStringLiteral("100");
    b.NossoNumero = QStringLiteral("98765432109");
}

// What the printed slip shows beside what the bank's rules need.
inline void DadosImpressos(TFreeBoleto& b)
{
    b.Cedente.Nome = QStringLiteral("COMERCIAL EXEMPLO LTDA");
    b.LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    b.DataDocumento = QDate(2026, 12, 1);
    b.DataProcessamento = QDate(2026, 12, 2);
    b.Documento = QStringLiteral("000123-1");
    b.EspecieDoc = QStringLiteral("DM");
    b.Aceite = QStringLiteral("N");
    b.Especie = QStringLiteral("R$");
    b.Sacado.Nome = QStringLiteral("CLIENTE DE TESTE");
    b.Sacado.CNPJ_CPF = QStringLiteral("11.222.333/0001-81");
    b.Sacado.Endereco = QStringLiteral("RUA DAS FLORES, 100");
    b.Sacado.Bairro = QStringLiteral("CENTRO");
    b.Sacado.Cep = QStringLiteral("01000-000");
    b.Sacado.Cidade = QStringLiteral("SÃO PAULO");
    b.Sacado.Estado = QStringLiteral("SP");
}

inline const std::vector<TBanco>& Bancos()
{
    static const std::vector<TBanco> bancos = {
        {"001", [](TFreeBoleto& b) { BancoDoBrasil(b); DadosImpressos(b); }},
        {"033", [](TFreeBoleto& b) { Santander(b); DadosImpressos(b); }},
        {"004", [](TFreeBoleto& b) { Nordeste(b); DadosImpressos(b); }},
        {"104", [](TFreeBoleto& b) { Caixa(b); DadosImpressos(b); }},
        {"237", [](TFreeBoleto& b) { Bradesco(b); DadosImpressos(b); }},
        {"341", [](TFreeBoleto& b) { Itau(b); DadosImpressos(b); }},
        {"151", [](TFreeBoleto& b) { NossaCaixa(b); DadosImpressos(b); }},
        {"356", [](TFreeBoleto& b) { Real(b); DadosImpressos(b); }},
        {"399", [](TFreeBoleto& b) { Hsbc(b); DadosImpressos(b); }},
        {"409", [](TFreeBoleto& b) { Unibanco(b); DadosImpressos(b); }},
        {"422", [](TFreeBoleto& b) { Safra(b); DadosImpressos(b); }},
        {"745", [](TFreeBoleto& b) { Citibank(b); DadosImpressos(b); }},
    };
    return bancos;
}

// A new slip of the bank at that position of Bancos().
inline TFreeBoleto* Novo(int banco = 0)
{
    auto* b = new TFreeBoleto;
    Bancos().at(banco).Preenche(*b);
    return b;
}

}  // namespace boletos_fixture
