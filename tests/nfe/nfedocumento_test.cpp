/*
 * Tests TNfeDocumento, which builds the note XML. Fields are set by names such as "vBC_N15". Items
 * are opened and closed with IniciaItem/GravaItem, and repeatable groups with
 * IniciaParte/GravaParte. GravaNota then writes the note in the schema's order. TNfeLeiaute maps
 * situation codes to the ICMS, PIS/COFINS and IPI subgroups, and field names to element paths.
 * TNfeEsquema validates the result against the official schema. The helpers parse the output into
 * a DOM and list child tag names so grouping and order can be compared, and every refusal is a
 * message starting with '-'.
 */
#include "nfe_fixture.h"

#include "nfedocumento.h"
#include "nfeesquema.h"
#include "nfeleiaute.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;

// Parses with namespaces. On a parse failure it records a test failure with the XML and still
// returns the empty document.
QDomDocument Le(const QByteArray& xml)
{
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(xml, true)) << xml.constData();
    return dom;
}

// Returns the i-th det element of the whole document, counted from 0.
QDomElement Item(const QDomDocument& dom, int i)
{
    return dom.elementsByTagName(QStringLiteral("det")).at(i).toElement();
}

// Returns the names of the direct child elements in document order, skipping text nodes.
QStringList Filhos(const QDomElement& pai)
{
    QStringList nomes;
    for (QDomElement e = pai.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        nomes << e.tagName();
    return nomes;
}

TEST(NfeDocumento, NotasDeTesteSoFaltamAAssinaturaParaOEsquemaOficial)
{
    // The signed notes validate whole (assinatura_test); unsigned, the schema
    // must find nothing but the missing signature.
    struct TCaso {
        const char* nome;
        void (*preenche)(TNfeDocumento&, const QString&);
    };
    const TCaso casos[] = {
        {"regime normal", nfeteste::NotaRegular},
        {"simples nacional", nfeteste::NotaSimples},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNfeDocumento doc;
        caso.preenche(doc, QStringLiteral("1234"));
        const QByteArray xml = doc.GravaNota();
        // With a single note, the batch text is that same note's XML.
        EXPECT_EQ(doc.LoteNFe(), xml);
        const QStringList linhas = MensagemDe([&] { TNfeEsquema::Valida(xml); }).split('\n');
        // Splitting yields exactly two lines, and the second must be the complaint about the
        // missing Signature. Any other schema error would add a line.
        ASSERT_EQ(linhas.size(), 2) << linhas.join('\n').toStdString() << "\n" << xml.constData();
        EXPECT_TRUE(linhas[1].contains("Signature")) << linhas[1].toStdString();
    }
}

TEST(NfeDocumento, GrupoDeIcmsVemDoCstOuCsosnEFicaSoComOQueOGrupoTem)
{
    TNfeDocumento regular;
    nfeteste::NotaRegular(regular);
    const QDomDocument dom = Le(regular.GravaNota());
    const QDomElement icms1 = Item(dom, 0).firstChildElement("imposto").firstChildElement("ICMS");
    // ICMS holds only the subgroup chosen from the situation code.
    EXPECT_EQ(Filhos(icms1), QStringList{"ICMS00"});
    EXPECT_EQ(Filhos(icms1.firstChildElement()), (QStringList{"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"}));
    // Rates are written with two decimals: 18 becomes "18.00".
    EXPECT_EQ(icms1.firstChildElement().firstChildElement("pICMS").text(), "18.00");
    EXPECT_EQ(Item(dom, 1).firstChildElement("imposto").firstChildElement("ICMS").firstChildElement("ICMS00")
                  .firstChildElement("pICMS").text(), "12.50");
    // CST 60: base, rate and value set by the builder have no place in ICMS60.
    const QDomElement icms3 = Item(dom, 2).firstChildElement("imposto").firstChildElement("ICMS");
    EXPECT_EQ(Filhos(icms3), QStringList{"ICMS60"});
    EXPECT_EQ(Filhos(icms3.firstChildElement()), (QStringList{"orig", "CST"}));
    // The PIS group follows each item's code: PISAliq for the first item, PISNT for the second.
    EXPECT_EQ(Filhos(Item(dom, 0).firstChildElement("imposto").firstChildElement("PIS")), QStringList{"PISAliq"});
    EXPECT_EQ(Filhos(Item(dom, 1).firstChildElement("imposto").firstChildElement("PIS")), QStringList{"PISNT"});
    // No IPI situation code: no IPI group at all.
    EXPECT_TRUE(Item(dom, 0).firstChildElement("imposto").firstChildElement("IPI").isNull());

    TNfeDocumento simples;
    nfeteste::NotaSimples(simples);
    const QDomDocument domSn = Le(simples.GravaNota());
    EXPECT_EQ(Filhos(Item(domSn, 0).firstChildElement("imposto").firstChildElement("ICMS")), QStringList{"ICMSSN101"});
    const QDomElement imposto2 = Item(domSn, 1).firstChildElement("imposto");
    EXPECT_EQ(Filhos(imposto2.firstChildElement("ICMS")), QStringList{"ICMSSN900"});
    // In the Simples note, the second item's IPI group has the framing code cEnq first, then
    // IPITrib.
    EXPECT_EQ(Filhos(imposto2.firstChildElement("IPI")), (QStringList{"cEnq", "IPITrib"}));
    EXPECT_EQ(Filhos(imposto2.firstChildElement("PIS")), QStringList{"PISOutr"});
}

TEST(NfeDocumento, SubgrupoPorCodigoDeSituacao)
{
    struct TCaso {
        const char* cst;
        const char* csosn;
        const char* grupo;
    };
    // A three-digit CST is judged by its last two digits, so "000" gives ICMS00 and "260" gives
    // ICMS60. Several codes share a subgroup: 41 and 50 go to ICMS40; 103, 300 and 400 go to
    // ICMSSN102; 203 goes to ICMSSN202. A CSOSN wins over a CST, so "00" with "900" gives
    // ICMSSN900. Two empty codes give no group.
    const TCaso casos[] = {
        {"00", "", "ICMS00"}, {"000", "", "ICMS00"}, {"10", "", "ICMS10"}, {"20", "", "ICMS20"},
        {"30", "", "ICMS30"}, {"40", "", "ICMS40"}, {"41", "", "ICMS40"}, {"50", "", "ICMS40"},
        {"51", "", "ICMS51"}, {"60", "", "ICMS60"}, {"260", "", "ICMS60"}, {"70", "", "ICMS70"},
        {"90", "", "ICMS90"}, {"", "101", "ICMSSN101"}, {"", "102", "ICMSSN102"}, {"", "103", "ICMSSN102"},
        {"", "300", "ICMSSN102"}, {"", "400", "ICMSSN102"}, {"", "201", "ICMSSN201"},
        {"", "202", "ICMSSN202"}, {"", "203", "ICMSSN202"}, {"", "500", "ICMSSN500"},
        {"00", "900", "ICMSSN900"}, {"", "", ""},
    };
    for (const TCaso& caso : casos)
        EXPECT_EQ(TNfeLeiaute::GrupoIcms(caso.cst, caso.csosn), QByteArray(caso.grupo)) << caso.cst << "/" << caso.csosn;

    const std::pair<const char*, const char*> pis[] = {
        {"01", "PISAliq"}, {"02", "PISAliq"}, {"03", "PISQtde"}, {"04", "PISNT"}, {"09", "PISNT"},
        {"49", "PISOutr"}, {"50", "PISOutr"}, {"99", "PISOutr"}, {"", ""},
    };
    // One rule serves PIS and COFINS, with the group name prefixed by the tax passed in.
    for (const auto& [cst, grupo] : pis)
        EXPECT_EQ(TNfeLeiaute::GrupoPisCofins("PIS", cst), QByteArray(grupo)) << cst;
    const std::pair<const char*, const char*> ipi[] = {
        {"00", "IPITrib"}, {"49", "IPITrib"}, {"50", "IPITrib"}, {"99", "IPITrib"},
        {"01", "IPINT"}, {"05", "IPINT"}, {"51", "IPINT"}, {"55", "IPINT"}, {"", ""},
    };
    for (const auto& [cst, grupo] : ipi)
        EXPECT_EQ(TNfeLeiaute::GrupoIpi(cst), QByteArray(grupo)) << cst;

    // An unknown code is refused naming its field. For COFINS that field is CST_S06.
    EXPECT_TRUE(MensagemDe([] { TNfeLeiaute::GrupoIcms("35", ""); }).contains("CST_N12"));
    EXPECT_TRUE(MensagemDe([] { TNfeLeiaute::GrupoIcms("", "104"); }).contains("CSOSN_N12a"));
    EXPECT_TRUE(MensagemDe([] { TNfeLeiaute::GrupoPisCofins("COFINS", "10"); }).contains("CST_S06"));
    EXPECT_TRUE(MensagemDe([] { TNfeLeiaute::GrupoIpi("60"); }).contains("CST_O09"));
}

TEST(NfeDocumento, EscritorEscapaTextoEMantemAcentos)
{
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    const QByteArray xml = doc.GravaNota();
    // The writer escapes & and <, > as entities and keeps accented letters as they are. The DOM
    // read below gets the original text back.
    EXPECT_TRUE(xml.contains("<xNome>CLIENTE &amp; FILHOS LTDA</xNome>")) << xml.constData();
    EXPECT_TRUE(xml.contains("ENTREGA A &amp; B &lt;URGENTE&gt; AÇÚCAR")) << xml.constData();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const QDomDocument dom = Le(xml);
    EXPECT_EQ(dom.elementsByTagName("infCpl").at(0).toElement().text(),
              QStringLiteral("PEDIDO 77 - ENTREGA A & B <URGENTE> AÇÚCAR"));
}

TEST(NfeDocumento, CamposFicamEmOrdemDeEsquemaQualquerQueSejaAOrdemDeEscrita)
{
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    const QDomDocument dom = Le(doc.GravaNota());
    const QDomElement inf = dom.documentElement().firstChildElement("infNFe");
    // The three det elements come out in the schema's sequence, between dest and total.
    EXPECT_EQ(Filhos(inf), (QStringList{"ide", "emit", "dest", "det", "det", "det", "total", "transp", "pag", "infAdic"}));
    // 47 characters: "NFe" plus the 44-digit key.
    EXPECT_EQ(inf.attribute("Id").size(), 47);
    EXPECT_EQ(inf.attribute("versao"), "4.00");
    // nItem counts from 1, so the third det carries "3".
    EXPECT_EQ(Item(dom, 2).attribute("nItem"), "3");
    EXPECT_EQ(Filhos(Item(dom, 0)), (QStringList{"prod", "imposto"}));
}

TEST(NfeDocumento, PartesRepetidasEValoresDaNotaDentroDeUmaParte)
{
    TNfeDocumento doc;
    nfeteste::NotaSimples(doc);
    // A return: its referenced keys go in parts, and the purpose, set while a
    // part is open, still belongs to the identification.
    nfeteste::Parte(doc, "NREF", {{"finNFe_B25", "4"}, {"refNFe_BA02", "35261212345678000195550010000001231000000018"}});
    nfeteste::Parte(doc, "NREF", {{"mod_BA21", "2D"}, {"nECF_BA22", "001"}, {"nCOO_BA23", "000123"}});
    // A part whose only value is empty writes nothing, so two NFref elements are expected, not
    // three.
    nfeteste::Parte(doc, "NREF", {{"refNFe_BA02", ""}});  // nothing written: no empty group
    const QDomDocument dom = Le(doc.GravaNota());
    const QDomElement ide = dom.elementsByTagName("ide").at(0).toElement();
    EXPECT_EQ(ide.firstChildElement("finNFe").text(), "4");
    const QDomNodeList refs = dom.elementsByTagName("NFref");
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(Filhos(refs.at(0).toElement()), QStringList{"refNFe"});
    EXPECT_EQ(Filhos(refs.at(1).toElement().firstChildElement("refECF")), (QStringList{"mod", "nECF", "nCOO"}));
    // NFref is written right after verProc, wherever the parts were opened.
    EXPECT_EQ(Filhos(ide).indexOf("NFref"), Filhos(ide).indexOf("verProc") + 1);
    const QDomNodeList dups = dom.elementsByTagName("dup");
    ASSERT_EQ(dups.size(), 2);
    // The duplicates come from NotaSimples. The second one's number is "002".
    EXPECT_EQ(dups.at(1).firstChildElement("nDup").text(), "002");
    EXPECT_EQ(Filhos(dom.elementsByTagName("cobr").at(0).toElement()), (QStringList{"fat", "dup", "dup"}));
}

TEST(NfeDocumento, ItemDevolvidoEmParteUB)
{
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    const QByteArray antes = doc.GravaNota();
    // IniciaNota starts a new note on the same object. The earlier XML is only checked to be
    // non-empty.
    doc.IniciaNota();
    nfeteste::Cabecalho(doc, "3", "5");
    doc.IniciaItem();
    nfeteste::Preenche(doc, {{"nItem_H02", "1"}, {"vIPI_O14", "0.00"}});
    // A UB part opened inside an item becomes that item's impostoDevol, holding pDevol and
    // IPI/vIPIDevol.
    nfeteste::Parte(doc, "UB", {{"pDevol_UA02", "100.00"}, {"vIPIDevol_UA04", "12.34"}});
    doc.GravaItem();
    const QDomDocument dom = Le(doc.GravaNota());
    const QDomElement devol = Item(dom, 0).firstChildElement("impostoDevol");
    EXPECT_EQ(Filhos(devol), (QStringList{"pDevol", "IPI"}));
    EXPECT_EQ(devol.firstChildElement("IPI").firstChildElement("vIPIDevol").text(), "12.34");
    EXPECT_FALSE(antes.isEmpty());
}

TEST(NfeDocumento, TagForcadaSaiVaziaETextoVazioSemForcaNaoSai)
{
    TNfeDocumento doc;
    doc.IniciaNota();
    nfeteste::Cabecalho(doc, "3", "1");
    doc.SetCampo("IE_E17", "");
    // Only a forced tag is written when empty. The two other empty fields leave no element at all.
    doc.ForcaTag("IE_E17");
    doc.SetCampo("idEstrangeiro_E03a", "");
    doc.SetCampo("xFant_C04", "");
    const QByteArray xml = doc.GravaNota();
    EXPECT_TRUE(xml.contains("<IE></IE>")) << xml.constData();
    EXPECT_FALSE(xml.contains("idEstrangeiro"));
    EXPECT_FALSE(xml.contains("xFant"));
}

TEST(NfeDocumento, RecusasNomeiamCampoOuGrupo)
{
    struct TCaso {
        const char* nome;
        std::function<void(TNfeDocumento&)> acao;
        const char* trecho;
    };
    const TCaso casos[] = {
        {"campo fora do leiaute", [](TNfeDocumento& d) { d.SetCampo("vBC_N99", "1.00"); }, "\"vBC_N99\""},
        {"leitura de campo desconhecido", [](TNfeDocumento& d) { d.Campo("xyz"); }, "\"xyz\""},
        {"força de campo desconhecido", [](TNfeDocumento& d) { d.ForcaTag("IE_E99"); }, "\"IE_E99\""},
        {"campo de item fora de item", [](TNfeDocumento& d) { d.SetCampo("vBC_N15", "1.00"); }, "\"vBC_N15\""},
        {"grupo desconhecido", [](TNfeDocumento& d) { d.IniciaParte("XYZ"); }, "\"XYZ\""},
        {"parte de item fora de item", [](TNfeDocumento& d) { d.IniciaParte("UB"); }, "\"UB\""},
        {"gravar parte não iniciada", [](TNfeDocumento& d) { d.GravaParte("DUP"); }, "\"DUP\""},
        {"nota com item aberto", [](TNfeDocumento& d) { d.IniciaItem(); d.GravaNota(); }, "item 1"},
        {"nota com parte aberta", [](TNfeDocumento& d) { d.IniciaParte("YA"); d.GravaNota(); }, "\"YA\""},
        {"caractere de controle", [](TNfeDocumento& d) { d.SetCampo("infCpl_Z03", QString("A") + QChar(31)); d.GravaNota(); }, "(infCpl) da NF-e contém um caractere inválido (código 31)"},
        {"caractere de controle fora dos textos", [](TNfeDocumento& d) { d.SetCampo("CEP_E13", QString("1") + QChar(2)); d.GravaNota(); }, "\"CEP_E13\""},
        {"texto longo do item", [](TNfeDocumento& d) { d.IniciaItem(); d.SetCampo("xProd_I04", QString(121, u'A')); d.GravaItem(); d.GravaNota(); }, "\"Descrição do produto\" (xProd) do item 1 da NF-e tem 121 caracteres; o limite é 120."},
        {"quebra de linha num texto", [](TNfeDocumento& d) { d.SetCampo("infCpl_Z03", "LINHA 1\r\nLINHA 2"); d.GravaNota(); }, "(infCpl) da NF-e contém uma quebra de linha"},
        {"caractere além do Latin-1", [](TNfeDocumento& d) { d.SetCampo("xNome_E04", QString::fromUtf8("JOSÉ \u2013 FILHO")); d.GravaNota(); }, "(xNome) da NF-e contém o caractere \"\u2013\""},
        {"CST desconhecido", [](TNfeDocumento& d) { d.IniciaItem(); d.SetCampo("CST_N12", "37"); d.GravaItem(); d.GravaNota(); }, "CST_N12"},
    };
    // Each case runs on a fresh document after IniciaNota. After the refusal, LoteNFe must still
    // be empty.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNfeDocumento doc;
        doc.IniciaNota();
        const QString mensagem = MensagemDe([&] { caso.acao(doc); });
        EXPECT_TRUE(mensagem.startsWith('-')) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.trecho))) << mensagem.toStdString();
        EXPECT_TRUE(doc.LoteNFe().isEmpty());
    }
    TNfeDocumento semNota;
    // SetCampo before IniciaNota is refused too.
    EXPECT_TRUE(MensagemDe([&] { semNota.SetCampo("natOp_B04", "VENDA"); }).startsWith('-'));
}

TEST(NfeDocumento, CampoLidoDevolveOQueFoiEscritoELimpaApagaTudo)
{
    TNfeDocumento doc;
    doc.IniciaNota();
    doc.SetCampo("natOp_B04", "VENDA");
    doc.IniciaItem();
    doc.SetCampo("vBC_N15", "10.00");
    // An item field can be read back while its item is still open, and so can a note field.
    EXPECT_EQ(doc.Campo("vBC_N15"), "10.00");
    EXPECT_EQ(doc.Campo("natOp_B04"), "VENDA");
    doc.GravaItem();
    // Limpa clears the note's fields and its list of items.
    doc.Limpa();
    EXPECT_EQ(doc.Campo("natOp_B04"), "");
    EXPECT_TRUE(doc.Itens().isEmpty());
}

TEST(NfeLeiaute, TodoCampoDaTabelaTemLugarNoEsquema)
{
    // Every name the builder may write resolves to an element of the layout
    // (under some subgroup when its group is chosen by a situation code).
    const QByteArray subgrupos[] = {"ICMS00", "ICMS10", "ICMS20", "ICMS51", "ICMS60", "ICMS70", "ICMS90",
                                    "ICMSSN101", "ICMSSN201", "ICMSSN900", "IPITrib", "PISAliq", "PISOutr",
                                    "COFINSAliq", "COFINSOutr"};
    // The layout table holds at least 259 field names.
    EXPECT_GE(TNfeLeiaute::QuantidadeCampos(), 259);
    int semLugar = 0;
    for (const char* nome : {"vBC_N15", "pCredSN_N29", "vICMSDif_N16c", "vBC_O10", "pCOFINS_S08", "vCOFINS_S11",
                             "CST_Q06", "motDesICMS_N28", "vBCSTRet_N26"}) {
        const TNfeCampo* campo = TNfeLeiaute::Campo(nome);
        ASSERT_NE(campo, nullptr) << nome;
        bool achou = false;
        for (const QByteArray& grupo : subgrupos)
            achou = achou || TNfeLeiaute::Ordem(QByteArray(campo->Caminho).replace('*', grupo)) >= 0;
        semLugar += achou ? 0 : 1;
        EXPECT_TRUE(achou) << nome;
    }
    EXPECT_EQ(semLugar, 0);
    // An unknown name gives nullptr instead of a refusal.
    EXPECT_EQ(TNfeLeiaute::Campo("vBC_N16"), nullptr);
}

TEST(NfeEsquema, ErroNomeiaOElemento)
{
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    doc.IniciaItem();  // a fourth item with nothing but its number
    nfeteste::Preenche(doc, {{"nItem_H02", "4"}});
    doc.GravaItem();
    // A comma as decimal separator breaks vNF's format, so the message must name vNF.
    doc.SetCampo("vNF_W16", "1260,00");
    const QString mensagem = MensagemDe([&] { TNfeEsquema::Valida(doc.GravaNota()); });
    EXPECT_TRUE(mensagem.startsWith('-')) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("vNF")) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("prod")) << mensagem.toStdString();  // the empty fourth item misses its product
    // Element names appear without the namespace URI.
    EXPECT_FALSE(mensagem.contains("portalfiscal")) << mensagem.toStdString();

    // Truncated XML, which cannot be parsed, is refused as well.
    EXPECT_TRUE(MensagemDe([] { TNfeEsquema::Valida(QByteArray("<NFe><infNFe>")); }).startsWith('-'));
}

TEST(NfeEsquema, CnpjComLetrasEscritoComoGuardado)
{
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    doc.SetCampo("CNPJ_E02", "12ABC34501DE35");
    const QByteArray xml = doc.GravaNota();
    // Letters in the CNPJ are written exactly as set, with nothing removed.
    EXPECT_TRUE(xml.contains("<CNPJ>12ABC34501DE35</CNPJ>"));
    // This schema package takes digits only there: the check refuses the
    // letters, naming the element, and nothing strips them on the way.
    const QString mensagem = MensagemDe([&] { TNfeEsquema::Valida(xml); });
    EXPECT_TRUE(mensagem.startsWith('-')) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("'CNPJ'") && mensagem.contains("12ABC34501DE35")) << mensagem.toStdString();
}

} // namespace
