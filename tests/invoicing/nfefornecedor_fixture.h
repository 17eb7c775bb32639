#pragma once

// A supplier's NF-e 4.00 (or 2.00) in the official layout, billed to the
// test company, for the import of supplier XML files: signed with the test
// certificate and carrying the authority's protocol, as a supplier sends it.
#include "../nfe/certificadoteste.h"

#include "certificadoa1.h"
#include "nfeassinatura.h"

#include <QByteArray>
#include <QString>

namespace nfefornecedor {

inline const QString kChave = QStringLiteral("35261211222333000181550010000012341000012349");

// Supplier 11.222.333/0001-81 bills company 99.888.777/0001-66: item 1 F1
// (4 CX, ICMS 18 %, IPI 5 %), item 2 F2 (10 UN under CSOSN 102); freight by
// `modFrete`; duplicates of 100 and 300; `infCpl` as given.
struct TFixture {
    QString Destino = QStringLiteral("99888777000166");
    QString ModFrete = QStringLiteral("0");
    QString Versao = QStringLiteral("4.00");
    QString Complemento = QString(400, QLatin1Char('x'));
    QString CodigoItem2 = QStringLiteral("F2");
    QString UnidadeItem2 = QStringLiteral("UN");
    // The carrier group of `transp`, when any.
    QString Transporta;
    // The authority's protocol: its status and the key it names (empty: the
    // note's own); none at all without `Protocolo`.
    bool Protocolo = true;
    // The access key of the Id.
    QString Chave = kChave;
    QString CStat = QStringLiteral("100");
    QString ChaveProtocolo;
};

// The note as the supplier's program writes it before signing; the
// protocol's digVal waits as "@DIGVAL@" for Assina.
inline QByteArray NotaNaoAssinada(const TFixture& f = {})
{
    const bool novo = f.Versao == QLatin1String("4.00");
    const QString data = novo ? QStringLiteral("<dhEmi>2026-12-10T09:15:00-03:00</dhEmi>")
                              : QStringLiteral("<dEmi>2010-05-04</dEmi>");
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"%5\">"
               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe versao=\"%5\" Id=\"NFe%1\">"
               "<ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
               "<nNF>1234</nNF>%6<tpNF>1</tpNF><idDest>1</idDest>"
               "<cMunFG>3550308</cMunFG><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>9</cDV><tpAmb>2</tpAmb>"
               "<finNFe>1</finNFe><indFinal>0</indFinal><indPres>9</indPres><procEmi>0</procEmi>"
               "<verProc>1.0</verProc></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro>"
               "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP>"
               "<fone>1133334444</fone></enderEmit><IE>111222333444</IE><CRT>3</CRT></emit>"
               "<dest><CNPJ>%2</CNPJ><xNome>EMPRESA</xNome><indIEDest>9</indIEDest></dest>"
               "<det nItem=\"1\"><prod><cProd>F1</cProd><cEAN>SEM GTIN</cEAN><xProd>PARAFUSO AÇO INOX</xProd>"
               "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>CX</uCom><qCom>4.0000</qCom><vUnCom>25.0000000000</vUnCom>"
               "<vProd>100.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>CX</uTrib><qTrib>4.0000</qTrib>"
               "<vUnTrib>25.0000000000</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC>"
               "<pICMS>18.0000</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS>"
               "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.0000</pIPI><vIPI>5.00</vIPI>"
               "</IPITrib></IPI>"
               "<PIS><PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.6500</pPIS><vPIS>1.65</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>7.60</vCOFINS>"
               "</COFINSAliq></COFINS></imposto></det>"
               "<det nItem=\"2\"><prod><cProd>%7</cProd><cEAN>SEM GTIN</cEAN><xProd>ARRUELA</xProd>"
               "<NCM>73182200</NCM><CFOP>5102</CFOP><uCom>%8</uCom><qCom>10.0000</qCom><vUnCom>30.0000000000</vUnCom>"
               "<vProd>300.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>10.0000</qTrib>"
               "<vUnTrib>30.0000000000</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
               "<PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>"
               "</imposto></det>"
               "<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
               "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
               "<vProd>400.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
               "<vIPI>5.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>1.65</vPIS><vCOFINS>7.60</vCOFINS>"
               "<vOutro>0.00</vOutro><vNF>405.00</vNF></ICMSTot></total>"
               "<transp><modFrete>%3</modFrete>%9<vol><qVol>3</qVol><esp>CAIXA</esp><pesoL>12.500</pesoL>"
               "<pesoB>13.000</pesoB></vol></transp>"
               "<cobr><dup><nDup>001</nDup><dVenc>2027-01-10</dVenc><vDup>100.00</vDup></dup>"
               "<dup><nDup>002</nDup><dVenc>2027-02-10</dVenc><vDup>300.00</vDup></dup></cobr>"
               "<pag><detPag><tPag>15</tPag><vPag>405.00</vPag></detPag></pag>"
               "<infAdic><infCpl>%4</infCpl></infAdic>"
               "</infNFe>"
               "</NFe>%10</nfeProc>")
        .arg(f.Chave, f.Destino, f.ModFrete, f.Complemento, f.Versao, data, f.CodigoItem2, f.UnidadeItem2, f.Transporta,
             !f.Protocolo ? QString()
                          : QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                                           "<chNFe>%1</chNFe><dhRecbto>2026-12-10T09:20:00-03:00</dhRecbto>"
                                           "<nProt>135260000012345</nProt><digVal>@DIGVAL@</digVal><cStat>%2</cStat>"
                                           "<xMotivo>%3</xMotivo></infProt></protNFe>")
                                .arg(f.ChaveProtocolo.isEmpty() ? f.Chave : f.ChaveProtocolo, f.CStat,
                                     f.CStat == QLatin1String("110") ? QStringLiteral("Uso Denegado")
                                                                     : QStringLiteral("Autorizado o uso da NF-e")))
        .toUtf8();
}

// Signs infNFe with the test certificate, and the protocol repeats the
// signed digest as the authority does.
inline QByteArray Assina(const QByteArray& xml)
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(nfeteste::TCertificadoTeste::Instancia().Pfx(), nfeteste::TCertificadoTeste::Senha);
    TNfeAssinatura assinatura(certificado);
    QByteArray assinado = assinatura.Assinar(xml, "infNFe", nullptr);
    const qsizetype inicio = assinado.indexOf("<DigestValue>") + qsizetype(sizeof "<DigestValue>") - 1;
    const QByteArray resumo = assinado.mid(inicio, assinado.indexOf("</DigestValue>") - inicio);
    return assinado.replace("@DIGVAL@", resumo);
}

inline QByteArray NotaFornecedor(const TFixture& f = {})
{
    return Assina(NotaNaoAssinada(f));
}

} // namespace nfefornecedor
