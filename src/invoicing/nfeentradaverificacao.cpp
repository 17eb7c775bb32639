/*
 * Checks an incoming NF-e file before import. VerificaAutenticidade tests the access key's form,
 * check digit, issuer and number against the XML, verifies the signature, and when a protocol is
 * present requires it to name this key, carry an accepted status and repeat the signed digest.
 * Only then is the result marked authorised. Without a protocol, ConfirmaSemProtocolo lets the
 * user choose whether to go on. VerificaValores bounds every amount it reads through Le, compares
 * the item sums with ICMSTot, vNF with its components, and the invoice and instalments with vNF;
 * every refusal is an EKxError whose text starts with "-".
 */
#include "nfeentradaverificacao.h"

#include "nfechaveacesso.h"

#include "kxexception.h"
#include "kxmessagesink.h"
#include "nfexml.h"

#include <QRegularExpression>

#include <algorithm>

namespace nfeentradaverificacao {

// Money columns are NUMERIC(15,2): 13 whole digits.
const TKxDecimal kMaximoValor(10000000000000LL, 0);
// ITEMPEDIDONOTA.QUANTIDADE NUMERIC(15,4) and VLRUNITARIO NUMERIC(18,10).
const TKxDecimal kMaximoQuantidade(100000000000LL, 0);
// The bounds are exclusive: NUMERIC(18,10) leaves 18 - 10 = 8 whole digits, so a unit value must
// stay below 10^8, a quantity below 10^11 and money below 10^13.
const TKxDecimal kMaximoUnitario(100000000LL, 0);
// Units 1 at scale 2, that is 0,01: the tolerance allowed per item or per instalment.
const TKxDecimal kCentavo(1, 2);

// "1.234.567,89" from a value of any scale, written from its digits.
QString Formata(const TKxDecimal& valor, int casas = 2)
{
    // Only a value with more places than asked is rescaled; one with fewer gets zeros appended
    // below.
    const TKxDecimal arredondado = valor.Scale() > casas ? valor.Rescaled(casas) : valor;
    const bool negativo = arredondado.Sign() < 0;
    QString digitos = QString::number(arredondado.Units()).remove(QLatin1Char('-'));
    const int escala = arredondado.Scale();
    // Ensures at least one whole digit: units 5 at scale 2 give "5", padded to "005", hence "0"
    // and "05", printed "0,05".
    if (digitos.size() <= escala)
        digitos = digitos.rightJustified(escala + 1, QLatin1Char('0'));
    QString inteiros = digitos.left(digitos.size() - escala);
    QString decimais = digitos.right(escala);
    while (decimais.size() < casas)
        decimais += QLatin1Char('0');
    // Dots go in from the right every three digits: "1234567" becomes "1.234.567".
    for (qsizetype i = inteiros.size() - 3; i > 0; i -= 3)
        inteiros.insert(i, QLatin1Char('.'));
    // With no places asked and none held there is no comma: the money bound at 0 places prints
    // "10.000.000.000.000".
    return (negativo ? QStringLiteral("-") : QString()) + inteiros + (decimais.isEmpty() ? QString() : QLatin1Char(',') + decimais);
}

// A value of the file, refused when negative or beyond its column; money
// comes at two places.
TKxDecimal Le(const TNoXml* no, const char* campo, const QString& onde, const TKxDecimal& maximo = kMaximoValor,
              int casas = 2)
{
    // A missing node yields an empty text, so an absent group or field goes through the same parse
    // as a present one.
    const QString texto = no ? no->Valor(QString::fromLatin1(campo)) : QString();
    const TKxDecimal valor = TNFeXml::Decimal(texto);
    // The label joins field and place, as in "vProd do item 3"; trimming drops the space when the
    // place is empty.
    const QString nome = QStringLiteral("%1 %2").arg(QString::fromLatin1(campo), onde).trimmed();
    if (valor.Sign() < 0)
        throw EKxError(QStringLiteral("-O valor %1 da NF-e é negativo (%2).").arg(nome, texto.trimmed()));
    // A value equal to the bound is refused too.
    if (valor >= maximo)
        throw EKxError(QStringLiteral("-O valor %1 da NF-e (%2) passa do que a nota comporta (menos de %3).")
                           .arg(nome, texto.trimmed(), Formata(maximo, 0)));
    // The returned value carries at most `casas` places, so the sums are built from values already
    // cut to the column's precision.
    return valor.Scale() > casas ? valor.Rescaled(casas) : valor;
}

// The first child of a group whatever its name (ICMS00, PISAliq, ...).
const TNoXml* Unico(const TNoXml* grupo)
{
    // A null group, or one with no children, gives null, which Le then reads as an empty text.
    return grupo && !grupo->Filhos.isEmpty() ? &grupo->Filhos.first() : nullptr;
}

void ConfereSoma(const char* campo, const TKxDecimal& itens, const TKxDecimal& total, const TKxDecimal& folga)
{
    // The check is absolute in both directions: with three items the tolerance is 0,03, so 100,02
    // against 100,00 passes while 100,04 fails.
    if ((itens - total).Abs() > folga)
        throw EKxError(QStringLiteral("-Os itens da NF-e somam %1 em %2, mas o total da nota (ICMSTot) diz %3.")
                           .arg(Formata(itens), QString::fromLatin1(campo), Formata(total)));
}

} // namespace nfeentradaverificacao

namespace nev = nfeentradaverificacao;

// %1 receives the note's key when ConfirmaSemProtocolo asks.
const QString TNFeEntradaVerificacao::MsgSemProtocolo = QStringLiteral(
    "A NF-e %1 não traz o protocolo de autorização da SEFAZ (protNFe): pelo arquivo, ela nunca foi autorizada "
    "e não tem validade fiscal.\nDeseja importá-la mesmo assim?");

TNFeEntradaVerificacao::TAutenticidade TNFeEntradaVerificacao::VerificaAutenticidade(const TNFeXml& xml)
{
    // The key first: the signature and the protocol name the note by it.
    const QString id = xml.Id();
    // An Id without the "NFe" prefix leaves an empty key, which the pattern below refuses.
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
    // Forty-four characters: six digits, fourteen digits or capital letters, then twenty-four
    // digits. The pattern is built once and shared by every call.
    static const QRegularExpression forma(QStringLiteral("^[0-9]{6}[0-9A-Z]{14}[0-9]{24}$"));
    if (!forma.match(chave).hasMatch())
        throw EKxError(QStringLiteral("-A chave de acesso da NF-e (Id \"%1\") não tem a forma \"NFe\" seguida de 44 "
                                      "dígitos.")
                           .arg(id.left(60)));
    const int digito = TNfeChaveAcesso::CalculaDigito(chave.left(43));
    // The pattern guarantees that the last character is a digit, so subtracting '0' gives its
    // value, compared with the digit computed over the first 43.
    if (digito != chave.at(43).unicode() - '0')
        throw EKxError(QStringLiteral("-A chave de acesso %1 tem o dígito verificador %2; o correto é %3.")
                           .arg(chave, chave.right(1))
                           .arg(digito));
    const QString emitente = xml.CnpjCpf(QStringLiteral("emit")).trimmed();
    // Characters 6 to 19 must equal the issuer's document padded with zeros on the left to 14, so
    // an 11-digit CPF is compared with three leading zeros.
    if (chave.mid(6, 14) != emitente.rightJustified(14, QLatin1Char('0')))
        throw EKxError(QStringLiteral("-A chave de acesso %1 é de outro emitente (%2), não de %3.")
                           .arg(chave, chave.mid(6, 14), emitente));
    // Both sides are compared as numbers: key characters "000001234" match an nNF of 1234.
    if (chave.mid(25, 9).toLongLong() != TNFeXml::Inteiro(xml.Valor(QStringLiteral("ide/nNF"))))
        throw EKxError(QStringLiteral("-A chave de acesso %1 é da nota %2, não da nota %3 do XML.")
                           .arg(chave, chave.mid(25, 9), xml.Valor(QStringLiteral("ide/nNF"))));

    TAutenticidade autenticidade;
    // The signature result is kept whatever the protocol turns out to be, so even a note without a
    // protocol carries its outcome.
    autenticidade.Assinatura = TNfeAssinatura::VerificaNota(xml.Conteudo());

    const TNoXml* protocolo = xml.Protocolo();
    // Without a protocol the function returns before Autorizada is set to true.
    if (!protocolo)
        return autenticidade;
    const QString chaveProtocolo = protocolo->Valor(QStringLiteral("chNFe")).trimmed();
    if (chaveProtocolo != chave)
        throw EKxError(QStringLiteral("-O protocolo de autorização é de outra NF-e (chave %1), não desta (chave %2).")
                           .arg(chaveProtocolo.left(60), chave));
    const QString situacao = protocolo->Valor(QStringLiteral("cStat")).trimmed();
    // Only the situations "100" and "150" are accepted; the reason quoted in the error is cut to
    // 255 characters.
    if (situacao != QLatin1String("100") && situacao != QLatin1String("150"))
        throw EKxError(QStringLiteral("-A NF-e não está autorizada: o protocolo traz a situação %1 (%2).")
                           .arg(situacao.left(10), protocolo->Valor(QStringLiteral("xMotivo")).left(255)));
    // The authority repeats the digest it authorised: another content signed
    // again under the same key does not carry this protocol.
    const QString resumo = protocolo->Valor(QStringLiteral("digVal")).trimmed();
    if (resumo != autenticidade.Assinatura.DigestValue)
        throw EKxError(QStringLiteral("-O protocolo de autorização não é deste conteúdo da NF-e: o resumo autorizado "
                                      "(digVal %1) difere do assinado (%2).")
                           .arg(resumo.left(60), autenticidade.Assinatura.DigestValue));
    autenticidade.Autorizada = true;
    return autenticidade;
}

void TNFeEntradaVerificacao::ConfirmaSemProtocolo(const TNFeXml& xml)
{
    // Any answer but yes aborts with EKxAbort.
    if (Pergunta(MsgSemProtocolo.arg(xml.Chave())) != IDYES)
        throw EKxAbort();
}

void TNFeEntradaVerificacao::VerificaValores(const TNFeXml& xml)
{
    using nev::Le;
    // One running sum per ICMSTot field that the items must add up to.
    struct TSomas {
        TKxDecimal vProd, vDesc, vFrete, vSeg, vOutro, vICMS, vST, vIPI, vII, vPIS, vCOFINS;
    } itens;
    int quantos = 0;
    for (const TNoXml* det : xml.Itens()) {
        ++quantos;
        const QString onde = QStringLiteral("do item %1").arg(det->Atributos.value(QStringLiteral("nItem")).left(10));
        const TNoXml* prod = det->Filho(QStringLiteral("prod"));
        // Quantity and unit value are read only for their bounds and places; their values are
        // dropped.
        Le(prod, "qCom", onde, nev::kMaximoQuantidade, 4);
        Le(prod, "vUnCom", onde, nev::kMaximoUnitario, 10);
        const TKxDecimal vProd = Le(prod, "vProd", onde);
        // Items outside the total (indTot 0) stay out of vProd only.
        if (prod && prod->Valor(QStringLiteral("indTot")).trimmed() != QLatin1String("0"))
            itens.vProd += vProd;
        itens.vDesc += Le(prod, "vDesc", onde);
        itens.vFrete += Le(prod, "vFrete", onde);
        itens.vSeg += Le(prod, "vSeg", onde);
        itens.vOutro += Le(prod, "vOutro", onde);
        const TNoXml* imposto = det->Filho(QStringLiteral("imposto"));
        // The ICMS group is taken by its first child, whatever its name.
        const TNoXml* icms = nev::Unico(imposto ? imposto->Filho(QStringLiteral("ICMS")) : nullptr);
        // vBC and vBCST are only bounded, never summed.
        Le(icms, "vBC", onde);
        itens.vICMS += Le(icms, "vICMS", onde);
        Le(icms, "vBCST", onde);
        itens.vST += Le(icms, "vICMSST", onde);
        itens.vIPI += Le(imposto ? imposto->Filho(QStringLiteral("IPI/IPITrib")) : nullptr, "vIPI", onde);
        itens.vII += Le(imposto ? imposto->Filho(QStringLiteral("II")) : nullptr, "vII", onde);
        itens.vPIS += Le(nev::Unico(imposto ? imposto->Filho(QStringLiteral("PIS")) : nullptr), "vPIS", onde);
        itens.vCOFINS += Le(nev::Unico(imposto ? imposto->Filho(QStringLiteral("COFINS")) : nullptr), "vCOFINS", onde);
    }

    // Without ICMSTot there is nothing to compare the item sums with, so the note is refused.
    const TNoXml* totais = xml.InfNFe().Filho(QStringLiteral("total/ICMSTot"));
    if (!totais)
        throw EKxError(QStringLiteral("-A NF-e não traz os seus totais (ICMSTot)."));
    const QString daNota = QStringLiteral("do total");
    // The tolerance grows by one cent per item, and is never less than one cent: no items give
    // 0,01, twelve give 0,12.
    const TKxDecimal folga = TKxDecimal::FromInt(std::max(quantos, 1)) * nev::kCentavo;
    // The entries hold references to the sums, and each is checked against the ICMSTot field of
    // the same name; the first mismatch in table order raises.
    const struct {
        const char* campo;
        const TKxDecimal& itens;
    } somas[] = {{"vProd", itens.vProd}, {"vDesc", itens.vDesc},   {"vFrete", itens.vFrete}, {"vSeg", itens.vSeg},
                 {"vOutro", itens.vOutro}, {"vICMS", itens.vICMS}, {"vST", itens.vST},       {"vIPI", itens.vIPI},
                 {"vII", itens.vII},       {"vPIS", itens.vPIS},   {"vCOFINS", itens.vCOFINS}};
    for (const auto& soma : somas)
        nev::ConfereSoma(soma.campo, soma.itens, Le(totais, soma.campo, daNota), folga);
    Le(totais, "vBC", daNota);
    Le(totais, "vBCST", daNota);
    const TKxDecimal vNF = Le(totais, "vNF", daNota);
    const TKxDecimal desonerado = Le(totais, "vICMSDeson", daNota);
    // A note without ISSQNtot goes through Le with a null node, like any other absent group.
    const TKxDecimal servicos = Le(xml.InfNFe().Filho(QStringLiteral("total/ISSQNtot")), "vServ", daNota);
    // Example: vProd 100, vDesc 10 and vFrete 5 give 95. A vNF of 95 passes, and so does a vNF of
    // 90 when vICMSDeson is 5.
    const TKxDecimal calculado = Le(totais, "vProd", daNota) - Le(totais, "vDesc", daNota) + Le(totais, "vST", daNota) +
                                 Le(totais, "vFCPST", daNota) + Le(totais, "vFrete", daNota) + Le(totais, "vSeg", daNota) +
                                 Le(totais, "vOutro", daNota) + Le(totais, "vII", daNota) + Le(totais, "vIPI", daNota) +
                                 Le(totais, "vIPIDevol", daNota) + servicos;
    // The relieved ICMS is taken off the total or not, item by item as the
    // issuer states (indDeduzDeson): either total stands.
    if ((calculado - vNF).Abs() > folga && (calculado - desonerado - vNF).Abs() > folga)
        throw EKxError(QStringLiteral("-O total da NF-e (vNF %1) não confere com os seus componentes, que somam %2.")
                           .arg(nev::Formata(vNF), nev::Formata(calculado)));

    const TNoXml* cobranca = xml.InfNFe().Filho(QStringLiteral("cobr"));
    const TNoXml* fatura = cobranca ? cobranca->Filho(QStringLiteral("fat")) : nullptr;
    const QString daFatura = QStringLiteral("da fatura");
    Le(fatura, "vOrig", daFatura);
    Le(fatura, "vDesc", daFatura);
    // Presence is recorded apart, since the value Le returns cannot tell an absent vLiq from a
    // present one.
    const bool temLiquido = fatura && fatura->Filho(QStringLiteral("vLiq"));
    const TKxDecimal liquido = Le(fatura, "vLiq", daFatura);
    TKxDecimal duplicatas;
    int parcelas = 0;
    if (cobranca)
        for (const TNoXml* dup : cobranca->Todos(QStringLiteral("dup"))) {
            ++parcelas;
            duplicatas += Le(dup, "vDup", QStringLiteral("da duplicata %1").arg(dup->Valor(QStringLiteral("nDup")).left(60)));
        }
    // Same one-cent-per-row rule as above, counted over instalments instead of items.
    const TKxDecimal folgaParcelas = TKxDecimal::FromInt(std::max(parcelas, 1)) * nev::kCentavo;
    // Only a net invoice value above vNF is refused; a lower one passes.
    if (temLiquido && liquido - vNF > folga)
        throw EKxError(QStringLiteral("-O valor líquido da fatura (vLiq %1) passa do total da NF-e (vNF %2).")
                           .arg(nev::Formata(liquido), nev::Formata(vNF)));
    // Instalments must match the net value in both directions, but only when both are present.
    if (temLiquido && parcelas > 0 && (duplicatas - liquido).Abs() > folgaParcelas)
        throw EKxError(QStringLiteral("-As duplicatas da NF-e somam %1, mas o valor líquido da fatura (vLiq) é %2.")
                           .arg(nev::Formata(duplicatas), nev::Formata(liquido)));
    // Applies even without an invoice group: instalments may fall short of vNF, but may not exceed
    // it beyond the tolerance.
    if (duplicatas - vNF > folgaParcelas)
        throw EKxError(QStringLiteral("-As duplicatas da NF-e somam %1, mais do que o total da nota (vNF %2).")
                           .arg(nev::Formata(duplicatas), nev::Formata(vNF)));
}
