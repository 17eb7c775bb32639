/*
 * Builds complete test NF-e documents by pushing named field values into a TNfeDocumento. Preenche
 * sets name/value pairs in list order. Parte and Item wrap those fields between the document's
 * matching open and save calls. NotaRegular and NotaSimples start with IniciaNota and then add the
 * header, the items, the totals, transport and payment. MensagemDe lets a test capture the message
 * of any EKxError a call throws.
 */
#pragma once

#include "kxexception.h"
#include "nfechaveacesso.h"
#include "nfedocumento.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace nfeteste {

// Returns the EKxError message when acao throws one; other exception types propagate, and a normal
// return gives the fixed "<sem exceção>" text so an expected-message comparison fails readably.
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message();
    }
    return QStringLiteral("<sem exceção>");
}

using TCampos = std::vector<std::pair<const char*, QString>>;

// Names go through fromLatin1, so they must be Latin-1 literals. Pairs are applied in order, so
// for a repeated name the later value is set last.
inline void Preenche(TNfeDocumento& doc, const TCampos& campos)
{
    for (const auto& [nome, valor] : campos)
        doc.SetCampo(QString::fromLatin1(nome), valor);
}

inline void Parte(TNfeDocumento& doc, const QString& grupo, const TCampos& campos)
{
    // The same group name opens and closes the part, so every field set in between goes to that
    // group.
    doc.IniciaParte(grupo);
    Preenche(doc, campos);
    doc.GravaParte(grupo);
}

// Every key component except CNPJ and number is fixed. cNF comes from NovoCNF seeded with the
// numeric note number, e.g. "1234" gives NovoCNF(1234); a non-numeric number makes toLongLong
// yield 0.
inline TNfeChaveAcesso ChaveTeste(const QString& cnpj, const QString& numero)
{
    TNfeChaveAcesso chave;
    chave.cUF = QStringLiteral("35");
    chave.AAMM = QStringLiteral("2612");
    chave.CNPJ = cnpj;
    chave.Modelo = QStringLiteral("55");
    chave.Serie = QStringLiteral("1");
    chave.Numero = numero;
    chave.TpEmis = QStringLiteral("1");
    chave.cNF = TNfeChaveAcesso::NovoCNF(numero.toLongLong());
    return chave;
}

// Identification, issuer, recipient: what every test note shares. `crt` is
// "3" for a regular company and "1" for one under Simples Nacional.
inline void Cabecalho(TNfeDocumento& doc, const QString& crt, const QString& numero)
{
    const QString cnpj = QStringLiteral("12345678000195");
    // Id_A03, cNF_B03 and cDV_B23 all come from this one key, and the key uses the same CNPJ
    // written to CNPJ_C02, so these fields agree with each other.
    const TNfeChaveAcesso chave = ChaveTeste(cnpj, numero);
    Preenche(doc, {
        {"versao_A02", "4.00"}, {"Id_A03", chave.Id()},
        {"cUF_B02", "35"}, {"cNF_B03", chave.cNF}, {"natOp_B04", "VENDA DE MERCADORIA"},
        {"mod_B06", "55"}, {"serie_B07", "1"}, {"nNF_B08", numero},
        {"dhEmi_B09", "2026-12-14T10:00:00-03:00"}, {"dhSaiEnt_B10", "2026-12-14T10:30:00-03:00"},
        {"tpNF_B11", "1"}, {"idDest_B11a", "1"}, {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"},
        {"tpEmis_B22", "1"}, {"cDV_B23", chave.DigitoVerificador()}, {"tpAmb_B24", "2"},
        {"finNFe_B25", "1"}, {"indFinal_B25a", "0"}, {"indPres_B25b", "1"}, {"procEmi_B26", "0"},
        {"verProc_B27", "KOVA 1.0"},
        {"CNPJ_C02", cnpj}, {"xNome_C03", "EMPRESA TESTE LTDA"}, {"xFant_C04", "TESTE"},
        {"xLgr_C06", "RUA DAS FLORES"}, {"nro_C07", "100"}, {"xBairro_C09", "CENTRO"},
        {"cMun_C10", "3550308"}, {"xMun_C11", "SAO PAULO"}, {"UF_C12", "SP"}, {"CEP_C13", "01001000"},
        {"cPais_C14", "1058"}, {"xPais_C15", "BRASIL"}, {"fone_C16", "1133334444"},
        {"IE_C17", "111222333444"}, {"CRT_C21", crt},
        {"CNPJ_E02", "98765432000198"}, {"xNome_E04", "CLIENTE & FILHOS LTDA"},
        {"xLgr_E06", "AVENIDA BRASIL"}, {"nro_E07", "2000"}, {"xBairro_E09", "JARDIM"},
        {"cMun_E10", "3509502"}, {"xMun_E11", "CAMPINAS"}, {"UF_E12", "SP"}, {"CEP_E13", "13010000"},
        {"cPais_E14", "1058"}, {"xPais_E15", "BRASIL"}, {"indIEDest_E16a", "1"}, {"IE_E17", "244111222113"},
    });
}

// All values are strings already in layout format. impostos holds the item's tax fields, which are
// set after the product fields.
struct TItemTeste {
    QString cfop;
    QString quantidade;
    QString unitario;
    QString total;
    TCampos impostos;
};

// numero fills nItem and derives cProd "P<n>" and xProd "PRODUTO <n>". Quantity and unit value are
// copied to the taxable fields, so qTrib and vUnTrib equal qCom and vUnCom.
inline void Item(TNfeDocumento& doc, int numero, const TItemTeste& item)
{
    doc.IniciaItem();
    Preenche(doc, {
        {"nItem_H02", QString::number(numero)}, {"cProd_I02", QStringLiteral("P%1").arg(numero)},
        {"cEAN_I03", "SEM GTIN"}, {"xProd_I04", QStringLiteral("PRODUTO %1").arg(numero)},
        {"NCM_I05", "84713012"}, {"CFOP_I08", item.cfop}, {"uCom_I09", "UN"},
        {"qCom_I10", item.quantidade}, {"vUnCom_I10a", item.unitario}, {"vProd_I11", item.total},
        {"cEANTrib_I12", "SEM GTIN"}, {"uTrib_I13", "UN"}, {"qTrib_I14", item.quantidade},
        {"vUnTrib_I14a", item.unitario}, {"indTot_I17b", "1"},
    });
    // Set before GravaItem so the tax fields belong to the same item.
    Preenche(doc, item.impostos);
    doc.GravaItem();
}

inline TCampos PisCofinsNaoTributados()
{
    // Only the CST codes are set, with no base, rate or amount fields for PIS (Q) or COFINS (S).
    return {{"CST_Q06", "07"}, {"CST_S06", "07"}};
}

inline void Totais(TNfeDocumento& doc, const TCampos& campos)
{
    // Every total the layout requires, zero unless the note says otherwise.
    TCampos zeros = {
        {"vBC_W03", "0.00"}, {"vICMS_W04", "0.00"}, {"vICMSDeson_W04a", "0.00"}, {"vFCP_W04h", "0.00"},
        {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"}, {"vFCPST_W06a", "0.00"}, {"vFCPSTRet_W06b", "0.00"},
        {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"}, {"vII_W11", "0.00"},
        {"vIPI_W12", "0.00"}, {"vIPIDevol_W12a", "0.00"}, {"vPIS_W13", "0.00"}, {"vCOFINS_W14", "0.00"},
        {"vOutro_W15", "0.00"},
    };
    // Zeros are set before the caller's values, so any name in both ends with the caller's value.
    // vProd_W07 and vNF_W16 have no default, so the caller must supply them.
    Preenche(doc, zeros);
    Preenche(doc, campos);
}

// Three items of a regular company: CST 00 at 18 and at 12.5, and CST 60.
inline void NotaRegular(TNfeDocumento& doc, const QString& numero = QStringLiteral("1234"))
{
    doc.IniciaNota();
    Cabecalho(doc, QStringLiteral("3"), numero);
    // 1000.00 × 18% = 180.00 ICMS, 1000.00 × 1.65% = 16.50 PIS, 1000.00 × 7.60% = 76.00 COFINS.
    Item(doc, 1, {"5102", "10.0000", "100.0000000000", "1000.00",
                  {{"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "1000.00"},
                   {"pICMS_N16", "18.00"}, {"vICMS_N17", "180.00"},
                   {"CST_Q06", "01"}, {"vBC_Q07", "1000.00"}, {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "16.50"},
                   {"CST_S06", "01"}, {"vBC_S07", "1000.00"}, {"pCOFINS_S08", "7.60"}, {"vCOFINS_S11", "76.00"}}});
    // 200.00 × 12.5% = 25.00 ICMS; PIS and COFINS use the non-taxed CSTs.
    TCampos segundo = {{"orig_N11", "0"}, {"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "200.00"},
                       {"pICMS_N16", "12.50"}, {"vICMS_N17", "25.00"}};
    for (auto& campo : PisCofinsNaoTributados())
        segundo.push_back(campo);
    Item(doc, 2, {"5102", "4.0000", "50.0000000000", "200.00", segundo});
    // CST 60 holds no own base or rate: what the builder sets of them stays out.
    TCampos terceiro = {{"orig_N11", "0"}, {"CST_N12", "60"}, {"vBC_N15", "60.00"}, {"pICMS_N16", "18.00"},
                        {"vICMS_N17", "10.80"}};
    for (auto& campo : PisCofinsNaoTributados())
        terceiro.push_back(campo);
    Item(doc, 3, {"5405", "2.0000", "30.0000000000", "60.00", terceiro});
    // vBC 1000 + 200 = 1200 and vICMS 180 + 25 = 205 leave out item 3's CST 60 values. vProd 1000
    // + 200 + 60 = 1260, and PIS and COFINS come from item 1 alone.
    Totais(doc, {{"vBC_W03", "1200.00"}, {"vICMS_W04", "205.00"}, {"vProd_W07", "1260.00"},
                 {"vPIS_W13", "16.50"}, {"vCOFINS_W14", "76.00"}, {"vNF_W16", "1260.00"}});
    Preenche(doc, {{"modFrete_X02", "9"}});
    // A single payment equal to vNF_W16.
    Parte(doc, QStringLiteral("YA"), {{"indPag_YA01b", "0"}, {"tPag_YA02", "01"}, {"vPag_YA03", "1260.00"}});
    // Holds &, <, > and accented letters, which need escaping or encoding if the note is written
    // as XML.
    Preenche(doc, {{"infCpl_Z03", "PEDIDO 77 - ENTREGA A & B <URGENTE> AÇÚCAR"}});
}

// Two items of a Simples Nacional company: CSOSN 101 and 900.
inline void NotaSimples(TNfeDocumento& doc, const QString& numero = QStringLiteral("88"))
{
    doc.IniciaNota();
    Cabecalho(doc, QStringLiteral("1"), numero);
    // 500.00 × 2.56% = 12.80 credit; PIS and COFINS use CST 99 with zero amounts.
    Item(doc, 1, {"5102", "1.0000", "500.0000000000", "500.00",
                  {{"orig_N11", "0"}, {"CSOSN_N12a", "101"}, {"pCredSN_N29", "2.56"}, {"vCredICMSSN_N30", "12.80"},
                   {"CST_Q06", "99"}, {"vBC_Q07", "0.00"}, {"pPIS_Q08", "0.00"}, {"vPIS_Q09", "0.00"},
                   {"CST_S06", "99"}, {"vBC_S07", "0.00"}, {"pCOFINS_S08", "0.00"}, {"vCOFINS_S11", "0.00"}}});
    // 30.00 × 18% = 5.40 ICMS, plus an IPI group at a zero rate.
    Item(doc, 2, {"5102", "3.0000", "10.0000000000", "30.00",
                  {{"orig_N11", "0"}, {"CSOSN_N12a", "900"}, {"modBC_N13", "3"}, {"vBC_N15", "30.00"},
                   {"pICMS_N16", "18.00"}, {"vICMS_N17", "5.40"},
                   {"cEnq_O06", "999"}, {"CST_O09", "99"}, {"vBC_O10", "30.00"}, {"pIPI_O13", "0.00"},
                   {"vIPI_O14", "0.00"},
                   {"CST_Q06", "99"}, {"vBC_Q07", "0.00"}, {"pPIS_Q08", "0.00"}, {"vPIS_Q09", "0.00"},
                   {"CST_S06", "99"}, {"vBC_S07", "0.00"}, {"pCOFINS_S08", "0.00"}, {"vCOFINS_S11", "0.00"}}});
    // vBC and vICMS come only from item 2, since item 1 carries a credit rather than an ICMS base.
    // vProd is 500 + 30 = 530.
    Totais(doc, {{"vBC_W03", "30.00"}, {"vICMS_W04", "5.40"}, {"vProd_W07", "530.00"}, {"vNF_W16", "530.00"}});
    Preenche(doc, {{"modFrete_X02", "9"}});
    // Each installment is opened and saved on its own; 265.00 + 265.00 equals the 530.00 total.
    doc.IniciaDuplicata();
    Preenche(doc, {{"nDup_Y08", "001"}, {"dVenc_Y09", "2027-01-13"}, {"vDup_Y10", "265.00"}});
    doc.GravaDuplicata();
    doc.IniciaDuplicata();
    Preenche(doc, {{"nDup_Y08", "002"}, {"dVenc_Y09", "2027-02-12"}, {"vDup_Y10", "265.00"}});
    doc.GravaDuplicata();
    // vLiq = vOrig − vDesc = 530.00 − 0.00, equal to vNF_W16.
    Preenche(doc, {{"nFat_Y03", "88"}, {"vOrig_Y04", "530.00"}, {"vDesc_Y05", "0.00"}, {"vLiq_Y06", "530.00"}});
    // The payment amount matches vNF_W16, with indPag 1 in place of the regular note's 0.
    Parte(doc, QStringLiteral("YA"), {{"indPag_YA01b", "1"}, {"tPag_YA02", "15"}, {"vPag_YA03", "530.00"}});
}

} // namespace nfeteste
