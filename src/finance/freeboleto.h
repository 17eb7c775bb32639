#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Fields of the assignor that only some banks read.
struct TCamposBanco001 {
    QString Convenio;
};
struct TCamposBanco151 {
    QString ModalidadeConta;
};
struct TCamposBanco237 {
    QString DigitoAg;
};
struct TCamposBanco399 {
    QString Convenio;
    QString DigitoCC;
};

// The company that collects: its bank, branch, account and code there.
struct TCedente {
    QString Nome;
    QString CodigoBanco;
    QString Agencia;
    QString CodigoCedente;
    QString ContaCorrente;
    QString DigitoContaCorrente;
    TCamposBanco151 Banco151;
    TCamposBanco001 Banco001;
    TCamposBanco399 Banco399;
    TCamposBanco237 Banco237;
};

enum class TPessoa { pFisica, pJuridica };

// The payer of the slip.
struct TSacado {
    QString Nome;
    QString Endereco;
    QString Bairro;
    QString Cidade;
    QString Estado;
    QString Cep;
    TPessoa Pessoa = TPessoa::pJuridica;
    QString CNPJ_CPF;
};

// The six texts a generation produces.
struct TDadosGerados {
    QString LinhaDigitavel;
    QString CodigoBarras;
    QString AgenciaCodigoCedente;
    QString NomeBanco;
    QString NumeroBancario;
    QString CodigoBancoComDigito;
};

// One bank slip: what the receivables fill in, and the bar code, typed line
// and printed texts its bank's rules make of it. The bank's checks rewrite the
// our number, account and agency to their normal form in place, so that a
// second generation of the same slip gives the same texts.
class TFreeBoleto {
public:
    TFreeBoleto() = default;
    TFreeBoleto(const TFreeBoleto&) = delete;
    TFreeBoleto& operator=(const TFreeBoleto&) = delete;

    TCedente Cedente;
    TSacado Sacado;
    QDate Vencimento;
    QString Moeda = QStringLiteral("9");
    TKxDecimal Valor = TKxDecimal(0, 4);
    QString NossoNumero;
    QString LocalPagamento;
    QDate DataDocumento;
    QDate DataProcessamento;
    QString Documento;
    QString Especie;
    QString EspecieDoc;
    QString Aceite;
    QString Carteira;
    QStringList Instrucoes;
    QStringList Mensagens;
    QString Cip;
    TKxDecimal Desconto = TKxDecimal(0, 4);

    const TDadosGerados& DadosGerados() const { return m_dadosGerados; }
    // The free field of the last generation.
    const QString& CampoLivre() const { return m_campoLivre; }

    // Clears the title's data and the generated texts; the assignor, the
    // payer, the place of payment, Cip and Desconto stay.
    void Limpar();
    // Limpar, and the assignor and payer cleared too.
    void LimparTudo();
    // Checks and completes the slip through its bank's rules and fills
    // DadosGerados. A refusal is an EKxError with the bank's message and
    // leaves the generated texts as they were.
    void GerarDados();

private:
    TDadosGerados m_dadosGerados;
    QString m_campoLivre;
};
