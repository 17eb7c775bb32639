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

inline void Base(TFreeBoleto& b, const char* banco)
{
    b.Cedente.CodigoBanco = QLatin1String(banco);
    b.Cedente.Nome = QStringLiteral("COMERCIAL EXEMPLO LTDA");
    b.Vencimento = QDate(2026, 12, 31);
    b.Valor = TKxDecimal(1234500, 4);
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
        {"001", [](TFreeBoleto& b) {
             Base(b, "001");
             b.Cedente.Banco001.Convenio = QStringLiteral("7654");
             b.Cedente.Agencia = QStringLiteral("12345");
             b.Cedente.CodigoCedente = QStringLiteral("00012345");
             b.Cedente.DigitoContaCorrente = QStringLiteral("6");
             b.NossoNumero = QStringLiteral("98765");
         }},
        {"033", [](TFreeBoleto& b) {
             Base(b, "033");
             b.Cedente.CodigoCedente = QStringLiteral("1234567");
             b.Cedente.Agencia = QStringLiteral("12345");
             b.Carteira = QStringLiteral("101");
             b.NossoNumero = QStringLiteral("98765");
         }},
        {"004", [](TFreeBoleto& b) {
             Base(b, "004");
             b.Cedente.Agencia = QStringLiteral("0016");
             b.Cedente.ContaCorrente = QStringLiteral("012345");
             b.Cedente.DigitoContaCorrente = QStringLiteral("6");
             b.Cedente.CodigoCedente = QStringLiteral("0123456");
             b.Carteira = QStringLiteral("21");
             b.NossoNumero = QStringLiteral("98765432");
         }},
        {"104", [](TFreeBoleto& b) {
             Base(b, "104");
             b.Cedente.Agencia = QStringLiteral("0123");
             b.Cedente.CodigoCedente = QStringLiteral("123456");
             b.NossoNumero = QStringLiteral("123456789012345");
         }},
        {"237", [](TFreeBoleto& b) {
             Base(b, "237");
             b.Cedente.Agencia = QStringLiteral("1234");
             b.Cedente.ContaCorrente = QStringLiteral("1234567");
             b.Cedente.DigitoContaCorrente = QStringLiteral("0");
             b.Cedente.Banco237.DigitoAg = QStringLiteral("5");
             b.Carteira = QStringLiteral("06");
             b.NossoNumero = QStringLiteral("000000876544");
         }},
        {"341", [](TFreeBoleto& b) {
             Base(b, "341");
             b.Cedente.Agencia = QStringLiteral("0057");
             b.Cedente.ContaCorrente = QStringLiteral("72401");
             b.Cedente.DigitoContaCorrente = QStringLiteral("2");
             b.Carteira = QStringLiteral("109");
             b.NossoNumero = QStringLiteral("98765432");
         }},
        {"151", [](TFreeBoleto& b) {
             Base(b, "151");
             b.Cedente.Agencia = QStringLiteral("0057");
             b.Cedente.Banco151.ModalidadeConta = QStringLiteral("04");
             b.Cedente.ContaCorrente = QStringLiteral("765432");
             b.Cedente.DigitoContaCorrente = QStringLiteral("1");
             b.NossoNumero = QStringLiteral("9876543");
         }},
        {"356", [](TFreeBoleto& b) {
             Base(b, "356");
             b.Cedente.Agencia = QStringLiteral("0057");
             b.Cedente.ContaCorrente = QStringLiteral("7654321");
             b.NossoNumero = QStringLiteral("0000009876543");
         }},
        {"399", [](TFreeBoleto& b) {
             Base(b, "399");
             b.Cedente.Banco399.Convenio = QStringLiteral("76543");
             b.Cedente.Banco399.DigitoCC = QStringLiteral("6");
             b.Cedente.Agencia = QStringLiteral("1234");
             b.Cedente.ContaCorrente = QStringLiteral("12345");
             b.Cedente.CodigoCedente = QStringLiteral("1234567");
             b.NossoNumero = QStringLiteral("98");
         }},
        {"409", [](TFreeBoleto& b) {
             Base(b, "409");
             b.Cedente.Agencia = QStringLiteral("0123");
             b.Cedente.ContaCorrente = QStringLiteral("123456");
             b.Cedente.DigitoContaCorrente = QStringLiteral("7");
             b.Cedente.CodigoCedente = QStringLiteral("1234567");
             b.Carteira = QStringLiteral("1");
             b.NossoNumero = QStringLiteral("9876543210");
         }},
        {"422", [](TFreeBoleto& b) {
             Base(b, "422");
             b.Cedente.Agencia = QStringLiteral("12345");
             b.Cedente.ContaCorrente = QStringLiteral("12345678");
             b.Cedente.DigitoContaCorrente = QStringLiteral("9");
             b.Cedente.CodigoCedente = QStringLiteral("123456");
             b.NossoNumero = QStringLiteral("98765432");
         }},
        {"745", [](TFreeBoleto& b) {
             Base(b, "745");
             b.Cedente.Agencia = QStringLiteral("12345");
             b.Cedente.ContaCorrente = QStringLiteral("1234567890");
             b.Cedente.DigitoContaCorrente = QStringLiteral("1");
             b.Cedente.CodigoCedente = QStringLiteral("1234567890");
             b.Carteira = QStringLiteral("100");
             b.NossoNumero = QStringLiteral("98765432109");
         }},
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
