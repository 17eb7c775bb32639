#pragma once

#include "kxvalues.h"

#include <QString>

class TKxDataSet;

// What a bank slip's bar code or typed line holds, as the readers below take
// it apart. Texts stay texts (leading zeros matter); the amount is exact.
struct TCodBarrasInfo {
    int Banco = 0;
    int Moeda = 0;
    int DV = 0;           // the general check digit as read
    int DVCalculado = 0;  // the one computed (not for utility bills)
    int FatorVencimento = 0;
    TKxDecimal Valor = TKxDecimal(0, 2);
    int Agencia = 0;
    QString DVAgencia;
    int Carteira = 0;
    QString NossoNumero;
    QString Conta;
    QString DVConta;
    QString Campo1, Campo2, Campo3, Campo4;
    int DVCampo1 = 0, DVCampo2 = 0, DVCampo3 = 0, DVCampo4 = 0;
    int DVCampoCalculado1 = 0, DVCampoCalculado2 = 0, DVCampoCalculado3 = 0, DVCampoCalculado4 = 0;
    QString CampoLivreBruto;  // the free-field area as it stands
    QString CampoLivre;       // without the check digits the typed line interleaves
    QString Codigo;           // the typed line read
};

// Check digits of bank agencies and accounts, bank slips read apart, the
// texts of a party's kind and the card operator's fee: routines the payable,
// receivable, bank and cheque areas share. None keeps state.
namespace finlib {

// Modulus 11: the digits walked from the right, each times the weight taken
// from the right end of `pesos` leftwards (starting over when it runs out);
// `digito` is 11 less the remainder. A character that is not a digit is
// refused with an error naming it.
void CalculaModulo11(const QString& numeros, const QString& pesos, int* digito, int* resto);
// Modulus 10 with weights 2, 1, 2, 1... from the right, the two figures of
// each product added; `digito` is 10 less the remainder. Non-digits count 0.
void CalculaModulo10(const QString& numeros, int* digito, int* resto);

// The agency's check digit by the bank's rule: " " for banks whose agencies
// carry none, empty for banks with no rule known here.
QString DVAgencia(int banco, int agencia);
// The account's check digit by the bank's rule; empty when none is known.
QString DVConta(int banco, const QString& conta, int agencia);
// The typed agency digit is acceptable: the bank has no agency digit, it
// matches, or none was typed.
bool ConfereDVAgencia(const QString& digito, int banco, int agencia);
// The typed account digit is acceptable: the bank has no rule or it matches.
// HSBC (399) digits typed as two characters carry the account's last figure.
bool ConfereDVConta(const QString& digito, int banco, const QString& conta, int agencia);

// A 44-digit bar code taken apart; anything else, or a code whose general
// check digit does not match, is refused with a message. With `confereDigitos`
// false a wrong digit is left in the record for the caller to report.
TCodBarrasInfo LeCodigoBarras(const QString& codigo, bool confereDigitos = true);
// A typed line taken apart, the blanks and dots it is printed with left out:
// Bradesco's layout for bank 237, the utility-bill layout for a line starting
// with 8 (48 digits), the banks' common layout otherwise (47 digits). A bank
// slip's line is refused with a message unless its three field digits and its
// general digit match; a utility bill's field digits are left for the caller
// to compare. With `confereDigitos` false neither the size nor the digits are
// refused: a short line reads its missing fields as empty and the digits stay
// in the record for the caller to report. Characters other than figures are
// always refused.
TCodBarrasInfo LeLinhaDigitavel(const QString& linha, bool confereDigitos = true);
// The check digit of a typed line's field, its last character left out.
int DVCampoLinhaDigitavel(const QString& campo);
// The check digit of an 11-figure field of a utility bill, by modulus "11"
// or (any other text) modulus 10.
int DVCampoConcessionaria(const QString& campo, const QString& modulo);

// "Despesa" for "D", "Receita" for "R", "Fornecedor" for anything else.
QString DescricaoReceitaDespesa(const QString& codigo);
// "Cliente/Fornecedor", "Fornecedor", "Cliente", or for a party that is
// neither its revenue or expense kind; empty for no such party.
QString DescricaoTipoCliFor(int cliFor);

// A credit-card write-off row gets the card operator's fee as a deduction,
// worked on the document's value of its side ("P" payable, else receivable).
// Rows of other document kinds are left as they are.
void AplicaTaxaOperadora(TKxDataSet* baixa, const QString& lado);

}  // namespace finlib
