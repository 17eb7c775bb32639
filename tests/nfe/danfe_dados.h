/*
 * Builds the hand-written note XML that the DANFE tests load, driven by a few switches in
 * TNotaXml, and reads back a PDF's text through pdftotext. NotaAutorizada places as many identical
 * items as asked inside a fixed issuer, recipient, totals block and two instalments. It then wraps
 * the NFe in an nfeProc with a protocol, unless told not to. ChaveDaNota supplies the key the note
 * is written under.
 */
#pragma once

// A small authorised note written by hand (nfeProc), so that what draws or
// mails a DANFE is tested apart from the builder, and the text a reader of
// its PDF finds.
#include "nfe_fixture.h"
#include "nfechaveacesso.h"
#include "poppler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nfeteste {

// The defaults give a note in environment "2" with three items and a protocol; both strings start
// empty and then add nothing.
struct TNotaXml {
    QString tpAmb = QStringLiteral("2");
    int itens = 3;
    bool protocolo = true;
    QString descricaoLonga;  // appended to every item's description
    QString totaisIcms;      // further elements of the ICMS totals
};

inline QString ChaveDaNota()
{
    // The key for CNPJ 12345678000195 and number 1234, the same emit CNPJ and nNF that the XML
    // writes.
    return nfeteste::ChaveTeste(QStringLiteral("12345678000195"), QStringLiteral("1234")).Chave();
}

// A small authorised note as the authority returns it (nfeProc), written by
// hand so the DANFE is tested apart from the builder.
inline QByteArray NotaAutorizada(const TNotaXml& nota, const QString& chave)
{
    // Every item is the same: 2 units at 617.25 make 1234.50, with ICMS at 18% of that base,
    // 222.21. Only cProd and xProd carry the number, and xProd gets descricaoLonga appended. Three
    // items give the 3703.50 and 666.63 written in the totals, but those totals are fixed and do
    // not change with itens.
    QString det;
    for (int i = 1; i <= nota.itens; ++i) {
        det += QStringLiteral(
                   "<det nItem=\"%1\"><prod><cProd>P%1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRODUTO %1%2</xProd>"
                   "<NCM>84713012</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>617.2500000000</vUnCom>"
                   "<vProd>1234.50</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib>"
                   "<vUnTrib>617.25</vUnTrib><indTot>1</indTot></prod>"
                   "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1234.50</vBC>"
                   "<pICMS>18.00</pICMS><vICMS>222.21</vICMS></ICMS00></ICMS></imposto></det>")
                   .arg(i)
                   .arg(nota.descricaoLonga);
    }
    // %1 is the key, used both in Id as "NFe" plus the key and nowhere else here. %2 is the
    // environment, %3 the items, and %4 the extra ICMS total elements, placed just before vProd.
    // The two instalments of 1851.75 add up to the 3703.50 total. The multi-argument arg fills all
    // four at once, so a '%' inside the items or totals is not read as a placeholder.
    const QString infNFe = QStringLiteral(
        "<infNFe versao=\"4.00\" Id=\"NFe%1\">"
        "<ide><cUF>35</cUF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie><nNF>1234</nNF>"
        "<dhEmi>2026-12-14T10:00:00-03:00</dhEmi><dhSaiEnt>2026-12-14T10:30:00-03:00</dhSaiEnt><tpNF>1</tpNF>"
        "<tpAmb>%2</tpAmb></ide>"
        "<emit><CNPJ>12345678000195</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
        "<nro>100</nro><xBairro>CENTRO</xBairro><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit>"
        "<IE>111222333444</IE></emit>"
        "<dest><CNPJ>98765432000198</CNPJ><xNome>CLIENTE &amp; FILHOS LTDA</xNome><enderDest><xLgr>AVENIDA BRASIL</xLgr>"
        "<nro>2000</nro><xBairro>JARDIM</xBairro><xMun>CAMPINAS</xMun><UF>SP</UF><CEP>13010000</CEP></enderDest>"
        "<IE>244111222113</IE></dest>"
        "%3"
        "<total><ICMSTot><vBC>3703.50</vBC><vICMS>666.63</vICMS>%4<vProd>3703.50</vProd><vNF>3703.50</vNF></ICMSTot></total>"
        "<transp><modFrete>9</modFrete><vol><qVol>3</qVol><esp>CAIXA</esp></vol></transp>"
        "<cobr><dup><nDup>001</nDup><dVenc>2027-01-13</dVenc><vDup>1851.75</vDup></dup>"
        "<dup><nDup>002</nDup><dVenc>2027-02-12</dVenc><vDup>1851.75</vDup></dup></cobr>"
        "<infAdic><infCpl>PEDIDO 778 - OBRIGADO PELA PREFERENCIA</infCpl></infAdic>"
        "</infNFe>")
                               .arg(chave, nota.tpAmb, det, nota.totaisIcms);
    const QString nfe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">%1</NFe>").arg(infNFe);
    // Without a protocol the bare NFe element is returned, with no XML declaration.
    if (!nota.protocolo)
        return nfe.toUtf8();
    // protNFe repeats the same key and environment and adds the protocol 135260000012345 with
    // status 100.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">%1"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>%2</tpAmb><verAplic>SP_NFE</verAplic><chNFe>%3</chNFe>"
               "<dhRecbto>2026-12-14T10:05:00-03:00</dhRecbto><nProt>135260000012345</nProt>"
               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(nfe, nota.tpAmb, chave)
        .toUtf8();
}

// With pagina 0 every page is converted; a positive pagina limits both -f and -l to that one page.
// The "-" asks pdftotext to write the text to standard output.
inline QString TextoPdf(const QString& pdf, int pagina = 0)
{
    QStringList argumentos;
    if (pagina > 0)
        argumentos << "-f" << QString::number(pagina) << "-l" << QString::number(pagina);
    return Poppler("pdftotext", argumentos << pdf << "-");
}

}  // namespace nfeteste
