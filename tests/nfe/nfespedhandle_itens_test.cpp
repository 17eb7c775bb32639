// The NF-e item groups: product data, ICMS by situation, IPI/PIS/COFINS and
// the other taxes, the consolidated item and the complement and adjustment
// items. The note's views are filled in memory; products, preferences and the
// session company come from a test database.
#include "nfe_fixture.h"
#include "nfespedhandle_teste.h"

#include "nfedocumento.h"
#include "nfeesquema.h"
#include "nfeleiaute.h"
#include "nfespeddao.h"
#include "nfespedhandle.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "testdatabase.h"

#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <map>
#include <vector>

static void PrintTo(const QString& valor, std::ostream* os)
{
    *os << '"' << valor.toStdString() << '"';
}

namespace {

using nfeteste::MensagemDe;
using TLinha = QMap<QString, QVariant>;

QVariant D(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return QVariant::fromValue(valor);
}

// A view with the given columns and rows; a row names only what differs from `padrao`.
TNfeVisao Visao(const TLinha& padrao, const std::vector<TLinha>& linhas)
{
    TNfeVisao visao;
    const QStringList colunas = padrao.keys();
    visao.DefineColunas(colunas);
    for (const TLinha& linha : linhas) {
        QVector<QVariant> valores;
        for (const QString& coluna : colunas)
            valores << linha.value(coluna, padrao.value(coluna));
        visao.AdicionaLinha(valores);
    }
    return visao;
}

// One item row as the items query yields it: a product P1 of 10 x 100.00,
// CST 00 at 18 on the whole value, PIS and COFINS 01.
TLinha ItemPadrao()
{
    TLinha l;
    for (const char* coluna :
         {"CODIGOALTERNATIVO", "PRODUTORED", "CEST", "INDPRODESCALA", "CNPJFAB", "CODBENEFUF", "FK_CSOSN", "OBS",
          "FK_ANP", "ANP_DESCRICAO", "NUMDI", "DATADI", "LOCALDESEMB", "UFDESEMB", "DATADESEMB", "VIATRANSPORTE",
          "FORMAIMPORT", "CNPJADQUIRENTE", "UFADQUIRENTE", "CODEXPORTADOR", "FK_CODIGOSERVICO", "NUMITEMPED",
          "FK_ENQUADIPI", "MOTIVODESICMS", "EXIGIBILIDADEISS"})
        l[QString::fromLatin1(coluna)] = QVariant();
    for (const char* coluna :
         {"VLRDESC", "ALIQIPBTAXEST", "ALIQIPBTAXIMPORT", "ALIQIPBTAXFED", "ALIQREDICMS_2", "ALIQREDICMS", "VLRDIF",
          "ALIQDIF", "BASEICMSSTRET", "VLRICMSSTRET", "MARGEMLUCRO", "VALORSUBSTITUICAO", "REDUCAO",
          "ALIQSUBSTITUICAO", "BASESUBST", "VLRSUBST", "VLRICMSDESON", "VLRPARTILHADEST", "VLRFUNDOPOBREZA",
          "VLRBASEICMSDEST", "ALIQFCP", "ALIQINTERNAICMS", "VLRPARTILHAORIG", "PST", "VLRICMSSUBSTITUTO",
          "VLRFUNDOPOBREZASTA", "VLRFUNDOPOBREZAST", "VLRISS", "VLRISSRETIDO", "BASEISS", "ALIQISS",
          "VLRADICIONALMARINHA", "BASEIPI", "ALIQIPI", "VLRIPI", "VLRFRETE", "VLROUTRASDESP", "VLRSEGURO", "VLRII",
          "BASEII", "VLRICMSDEST", "PERCPARTILHA"})
        l[QString::fromLatin1(coluna)] = D("0");
    l["NUMEROITEM"] = 1;
    l["PK_ITEMPEDIDONOTA"] = 501;
    l["CODPROD"] = "P1";
    l["CODIGOBARRA"] = "";
    l["PRODUTTO"] = "Produto um";
    l["NCM"] = "84713012";
    l["FK_CFOP"] = "5102 ";
    l["UNID_VENDA"] = "UN";
    l["QTD"] = D("10");
    l["VLRUNIT"] = D("100");
    l["VLRBRUTO"] = D("1000.00");
    l["USOCONSUMO"] = "0";
    l["SITTRIB"] = "00";
    l["BASEICMS"] = D("1000.00");
    l["ALIQICMS"] = D("18.00");
    l["VLRICMS"] = D("180.00");
    l["ALIQMACRO"] = D("12.00");
    l["FK_CSTPIS"] = "01";
    l["BASEPIS"] = D("1000.00");
    l["ALIQPIS"] = D("1.65");
    l["VLRPIS"] = D("16.50");
    l["FK_CSTCOFINS"] = "01";
    l["BASECOFINS"] = D("1000.00");
    l["ALIQCOFINS"] = D("7.60");
    l["VLRCOFINS"] = D("76.00");
    l["FK_CSTIPI"] = "99";
    l["PRODUTOSERVICO"] = "P";
    l["TOTALIZADOR"] = "1";
    l["FK_UF"] = "SP";
    return l;
}

TLinha NotaPadrao()
{
    return {{"PK_PEDIDONOTA", 900}, {"CLIFORUF", "SP"}, {"CODIBGECIDEMP", "3550-308"}, {"NOTAIMPORTACAO", "0"},
            {"ATVEMP", "2"}, {"DESPADU", D("0")}, {"IOFII", D("0")}, {"DATAEMISSAO", QDate(2026, 3, 2)}};
}

QString Chave(const TSqlComando& comando)
{
    QString chave = comando.Sql;
    for (auto it = comando.Params.cbegin(); it != comando.Params.cend(); ++it)
        chave += u'|' + it.key() + u'=' + it.value().toString();
    return chave;
}

// Answers the statements a test fills; everything else reads the database.
struct TLeitorTeste {
    std::map<QString, TNfeVisao> exatos;
    std::vector<std::pair<QString, std::function<TNfeVisao(const TSqlComando&)>>> porTrecho;

    void Responde(const TSqlComando& comando, const TNfeVisao& visao) { exatos[Chave(comando)] = visao; }
    TNfeVisao operator()(const TSqlComando& comando) const
    {
        const auto it = exatos.find(Chave(comando));
        if (it != exatos.end())
            return it->second;
        for (const auto& [trecho, resposta] : porTrecho)
            if (comando.Sql.contains(trecho))
                return resposta(comando);
        return TNfeVisao::Le(comando);
    }
};

TNfeVisao Vazia(const QStringList& colunas)
{
    TNfeVisao v;
    v.DefineColunas(colunas);
    return v;
}

class NfeItensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_banco.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO) VALUES (9, '22030000')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO) VALUES ('P1', 'P1', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO) VALUES ('IMP', 'IMPORTADO', '0')",
            "INSERT INTO ORIGMERCEMPRESA (PK_ORIGMERCEMP, FK_PRODUTO, FK_EMPRESA, ORIGMERC) VALUES (1, 'IMP', 1, '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO, FK_UNIDADETRIB, FATORCONVUNIDTRIB) "
            "VALUES ('EXP', 'EXPORTADO', '0', 'KG', 2.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO, FK_UNIDADETRIB, FATORCONVUNIDTRIB) "
            "VALUES ('ZERO', 'SEM FATOR', '0', 'KG', 0)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, CST1DIGITO, FK_CLASFISCAL) VALUES ('HIST', 'HISTORICO', "
            "'2', 9)",
            "UPDATE FATPREFERENCIA SET VERSAONFE = 'vm40', PERCPARTILHA = 100, AMBIENTENFE = '2'",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);

        // The lookups of an item find nothing unless a test says otherwise.
        for (int item : {501, 502, 503}) {
            m_leitor.Responde(TNfeSpedDao::SqlPedidoDoItem(item), Vazia({"SEUPEDIDO", "NUMEROITEM"}));
            m_leitor.Responde(TNfeSpedDao::SqlLoteDoItem(item, 900), Vazia({"FK_PRODUTO", "NUMEROLOTE"}));
            m_leitor.Responde(TNfeSpedDao::SqlAliquotaCreditoSN(item), Vazia({"PERCCREDSN"}));
            m_leitor.Responde(TNfeSpedDao::SqlAliquotaClasseIcms(item, "SP"), Vazia({"ALIQICMS"}));
        }
        for (const char* produto : {"P1", "IMP", "EXP", "ZERO", "HIST"})
            m_leitor.Responde(TNfeSpedDao::SqlCodigoFci(QString::fromLatin1(produto)), Vazia({"CODIGOFCI"}));
        m_leitor.Responde(TNfeSpedDao::SqlMensagens(900), Vazia({"MENSAGEM"}));
    }

    void Preferencia(const QString& sql)
    {
        m_banco.Execute({sql});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Builds one NF-e item per row, within a note of the given regime.
    void MontaItens(const std::vector<TLinha>& linhas, const QString& crt = "3", const TLinha& nota = {},
                    bool exportacao = false)
    {
        TLinha cabecalho = NotaPadrao();
        for (auto it = nota.cbegin(); it != nota.cend(); ++it)
            cabecalho[it.key()] = it.value();
        TNfeSpedHandleTeste::Prepara(m_handle, Visao(cabecalho, {TLinha()}), Visao(ItemPadrao(), linhas), 900,
                                     crt == "1", exportacao);
        m_handle.Leitor = std::cref(m_leitor);
        m_doc.Limpa();
        m_doc.IniciaNota();
        m_doc.SetCampo("CRT_C21", crt);
        m_doc.SetCampo("finNFe_B25", m_finalidade);
        for (int i = 0; i < int(linhas.size()); ++i) {
            TNfeSpedHandleTeste::Posiciona(m_handle, i);
            m_doc.IniciaItem();
            TNfeSpedHandleTeste::MontaItem(m_handle, m_doc);
            m_doc.GravaItem();
        }
    }

    QString Campo(int item, const char* nome) const
    {
        const TNfeCampo* campo = TNfeLeiaute::Campo(QString::fromLatin1(nome));
        EXPECT_NE(campo, nullptr) << nome;
        return m_doc.Itens().value(item).Valores.value(campo).Texto;
    }

    // Completes the note around the items built and checks it against the
    // official schema; unsigned here, so the missing signature is the only
    // failure allowed. Empty when valid, else the failures and the XML.
    QString FalhasDoEsquema(const QString& crt)
    {
        nfeteste::Cabecalho(m_doc, crt, "1234");
        nfeteste::Totais(m_doc, {{"vProd_W07", "3000.00"}, {"vNF_W16", "3000.00"}});
        m_doc.SetCampo("modFrete_X02", "9");
        nfeteste::Parte(m_doc, "YA", {{"indPag_YA01b", "0"}, {"tPag_YA02", "01"}, {"vPag_YA03", "3000.00"}});
        const QByteArray xml = m_doc.GravaNota();
        QStringList falhas = MensagemDe([&] { TNfeEsquema::Valida(xml); }).split('\n').mid(1);
        falhas.removeIf([](const QString& linha) { return linha.contains("Signature"); });
        return falhas.isEmpty() ? QString() : falhas.join('\n') + u'\n' + QString::fromUtf8(xml);
    }

    TKxTestDatabase m_banco;
    TLeitorTeste m_leitor;
    TNfeSpedHandle m_handle;
    TNfeDocumento m_doc;
    QString m_finalidade = "1";
};

// --------------------------------------------------------------- ICMS

TEST_F(NfeItensTest, IcmsSegueOCstOuOCsosnDoItem)
{
    struct TCaso {
        const char* nome;
        const char* crt;
        TLinha item;
        std::vector<std::pair<const char*, const char*>> esperados;  // "" = not written
        const char* creditoFormula = nullptr;
        const char* aliquotaClasse = nullptr;
    };
    const TCaso casos[] = {
        {"CST 00 a 18", "3", {},
         {{"CST_N12", "00"}, {"modBC_N13", "3"}, {"vBC_N15", "1000.00"}, {"pICMS_N16", "18"},
          {"vICMS_N17", "180.00"}, {"CSOSN_N12a", ""}, {"vBCST_N21", ""}}},
        // The layout takes two to four decimals: a bare "12.5" would be refused.
        {"CST 00 a 12,5", "3", {{"ALIQICMS", D("12.5")}, {"VLRICMS", D("125.00")}},
         {{"pICMS_N16", "12.50"}, {"vICMS_N17", "125.00"}}},
        {"CST 60", "3",
         {{"SITTRIB", "60"}, {"BASESUBST", D("50")}, {"VLRSUBST", D("9")}, {"BASEICMSSTRET", D("40")},
          {"VLRICMSSTRET", D("7.2")}},
         {{"CST_N12", "60"}, {"vBCST_N21", "50.00"}, {"vICMSST_N23", "9.00"}, {"vBCSTRet_N26", "40.00"},
          {"vICMSSTRet_N27", "7.20"}, {"modBC_N13", ""}, {"pICMS_N16", ""}, {"modBCST_N18", ""}}},
        {"CST 51 com diferimento", "3",
         {{"SITTRIB", "51"}, {"VLRICMS", D("100")}, {"VLRDIF", D("20")}, {"ALIQDIF", D("16.67")},
          {"BASEICMSSTRET", D("40")}},
         {{"pICMS_N16", "18.00"}, {"vICMSOp_N16a", "120.00"}, {"pDif_N16b", "16.67"}, {"vICMSDif_N16c", "20.00"},
          {"vBCSTRet_N26", ""}}},
        {"CST 20: a redução do item vence a da classe", "3",
         {{"SITTRIB", "20"}, {"ALIQREDICMS_2", D("10")}, {"ALIQREDICMS", D("33.33")}},
         {{"pRedBC_N14", "33.33"}}},
        {"CST 10 sem margem usa o valor de substituição", "3",
         {{"SITTRIB", "10"}, {"VALORSUBSTITUICAO", D("40")}, {"ALIQSUBSTITUICAO", D("18")},
          {"BASESUBST", D("1400")}, {"VLRSUBST", D("72")}},
         {{"modBCST_N18", "4"}, {"pMVAST_N19", "40.00"}, {"pICMSST_N22", "18.00"}, {"vBCST_N21", "1400.00"},
          {"vICMSST_N23", "72.00"}, {"pRedBCST_N20", ""}}},
        {"CSOSN 101 com crédito da fórmula", "1", {{"FK_CSOSN", 101}, {"VLRBRUTO", D("500")}},
         {{"CSOSN_N12a", "101"}, {"CST_N12", ""}, {"pCredSN_N29", "2.56"}, {"vCredICMSSN_N30", "12.80"},
          {"vBC_N15", ""}},
         "2.56"},
        {"CSOSN 101 sem crédito na fórmula usa a classe do estado", "1", {{"FK_CSOSN", 101}, {"VLRBRUTO", D("500")}},
         {{"pCredSN_N29", "3.10"}, {"vCredICMSSN_N30", "15.50"}}, "0", "3.10"},
        // The credit is the Simples credit rate on the item, as for 101, never the ICMS itself.
        {"CSOSN 900 sem margem com valor de substituição", "1",
         {{"FK_CSOSN", 900}, {"BASEICMS", D("30")}, {"VLRICMS", D("5.40")}, {"VALORSUBSTITUICAO", D("40")},
          {"VLRBRUTO", D("40")}},
         {{"CSOSN_N12a", "900"}, {"modBC_N13", "3"}, {"vBC_N15", "30.00"}, {"pICMS_N16", "18"},
          {"vICMS_N17", "5.40"}, {"pMVAST_N19", "40.00"}, {"pCredSN_N29", "1.25"}, {"vCredICMSSN_N30", "0.50"}},
         "1.25"},
        {"CSOSN 900 sem margem nem valor", "1", {{"FK_CSOSN", 900}}, {{"pMVAST_N19", "0.00"}}},
        {"regime normal com CSOSN no item: só o CST", "3", {{"FK_CSOSN", 102}},
         {{"CST_N12", "00"}, {"CSOSN_N12a", ""}, {"vBC_N15", ""}, {"pICMS_N16", ""}}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.creditoFormula)
            m_leitor.Responde(TNfeSpedDao::SqlAliquotaCreditoSN(501), Visao({{"PERCCREDSN", D(caso.creditoFormula)}}, {TLinha()}));
        if (caso.aliquotaClasse)
            m_leitor.Responde(TNfeSpedDao::SqlAliquotaClasseIcms(501, "SP"),
                              Visao({{"ALIQICMS", D(caso.aliquotaClasse)}}, {TLinha()}));
        MontaItens({caso.item}, QString::fromLatin1(caso.crt));
        for (const auto& [nome, esperado] : caso.esperados)
            EXPECT_EQ(Campo(0, nome), QString::fromUtf8(esperado)) << nome;
    }
}

TEST_F(NfeItensTest, ForaDaVersao40OCsosnEIgnoradoEValemAsRegrasDoCst)
{
    Preferencia("UPDATE FATPREFERENCIA SET VERSAONFE = 'vm31'");
    MontaItens({{{"FK_CSOSN", 101}}}, "1");
    EXPECT_EQ(Campo(0, "CST_N12"), "00");
    EXPECT_EQ(Campo(0, "CSOSN_N12a"), "");
    EXPECT_EQ(Campo(0, "vICMS_N17"), "180.00");
    EXPECT_EQ(Campo(0, "indTot_I17b"), "0");
}

TEST_F(NfeItensTest, Cst40SomaAoDescontoOAbatimentoDaMensagemDaNota)
{
    m_leitor.Responde(TNfeSpedDao::SqlMensagens(900),
                      Visao({{"MENSAGEM", ""}}, {{{"MENSAGEM", "OBSERVACAO QUALQUER"}},
                                                 {{"MENSAGEM", " 7 % ICMS - abatimento Zona Franca"}}}));
    MontaItens({{{"SITTRIB", "40"}, {"VLRBRUTO", D("100")}, {"VLRDESC", D("5")}}});
    EXPECT_EQ(Campo(0, "vDesc_I17"), "12.00");

    m_leitor.Responde(TNfeSpedDao::SqlMensagens(900), Visao({{"MENSAGEM", "SETE% ICMS - x"}}, {TLinha()}));
    const QString erro = MensagemDe([&] { MontaItens({{{"SITTRIB", "40"}, {"VLRDESC", D("5")}}}); });
    EXPECT_TRUE(erro.startsWith('-')) << erro.toStdString();
    EXPECT_TRUE(erro.contains("SETE")) << erro.toStdString();
}

TEST_F(NfeItensTest, PartilhaSemFundoDePobrezaEscreveZerosENaoOFcpProprio)
{
    // The share is the one the item's tax row was split with, not today's preference.
    Preferencia("UPDATE FATPREFERENCIA SET PERCPARTILHA = 40");
    MontaItens({{{"VLRPARTILHADEST", D("30")}, {"VLRPARTILHAORIG", D("0")}, {"VLRBASEICMSDEST", D("1000")},
                 {"ALIQINTERNAICMS", D("18")}, {"ALIQICMS", D("0")}, {"PERCPARTILHA", D("100")}}});
    EXPECT_EQ(Campo(0, "vBCUFDest_NA03"), "1000.00");
    EXPECT_EQ(Campo(0, "vBCFCPUFDest_NA04"), "0.00");
    EXPECT_EQ(Campo(0, "vFCPUFDest_NA13"), "0.00");
    EXPECT_EQ(Campo(0, "pICMSInter_NA09"), "12.00");  // the class rate when the item has none
    EXPECT_EQ(Campo(0, "pICMSInterPart_NA11"), "100.00");
    EXPECT_EQ(Campo(0, "vFCP_N17c"), "");
}

// A row kept without its percentage: pICMSInterPart is the destination's
// share of the note's date (art. 99 ADCT: 60 % in 2017, 80 % in 2018, all
// from 2019), never 0.00 beside the values; before 2016, the share the
// values show.
TEST_F(NfeItensTest, PartilhaSemPercentualGravadoSegueADataDaNota)
{
    const struct {
        QDate emissao;
        const char* destino;
        const char* origem;
        const char* percentual;
    } casos[] = {
        {QDate(2017, 5, 10), "36", "24", "60.00"},
        {QDate(2018, 8, 1), "48", "12", "80.00"},
        {QDate(2026, 3, 2), "60", "0", "100.00"},
        {QDate(2015, 12, 1), "30", "30", "50.00"},
    };
    for (const auto& c : casos) {
        MontaItens({{{"VLRPARTILHADEST", D(c.destino)}, {"VLRPARTILHAORIG", D(c.origem)},
                     {"VLRBASEICMSDEST", D("1000")}, {"ALIQINTERNAICMS", D("18")}, {"ALIQICMS", D("12")},
                     {"PERCPARTILHA", QVariant()}}},
                   "3", {{"DATAEMISSAO", c.emissao}});
        EXPECT_EQ(Campo(0, "pICMSInterPart_NA11"), c.percentual) << c.emissao.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(Campo(0, "vICMSUFDest_NA15"), QString::fromLatin1(c.destino) + ".00");
    }
}

// --------------------------------------------------------------- product data

TEST_F(NfeItensTest, DadosDoProdutoDescricaoLongaECodigoDeBarras)
{
    const QString descricao = QString(120, u'a') + QStringLiteral("0123456789");
    MontaItens({{{"PRODUTTO", descricao}, {"OBS", "entrega parcial "}, {"CODIGOBARRA", "  "}}});
    EXPECT_EQ(Campo(0, "xProd_I04"), QString(120, u'A'));
    EXPECT_EQ(Campo(0, "infAdProd_V01"), "0123456789 entrega parcial");
    EXPECT_EQ(Campo(0, "cEAN_I03"), "SEM GTIN");
    EXPECT_EQ(Campo(0, "cEANTrib_I12"), "SEM GTIN");
    EXPECT_EQ(Campo(0, "CFOP_I08"), "5102");
    EXPECT_EQ(Campo(0, "qCom_I10"), "10.0000");
    EXPECT_EQ(Campo(0, "vUnCom_I10a"), "100.0000000000");
    EXPECT_EQ(Campo(0, "orig_N11"), "0");
}

TEST_F(NfeItensTest, ExportacaoConverteParaAUnidadeTributavelDoProduto)
{
    MontaItens({{{"CODPROD", "EXP"}, {"QTD", D("3")}, {"VLRUNIT", D("30")}, {"VLRBRUTO", D("90")}}}, "3", {}, true);
    EXPECT_EQ(Campo(0, "uTrib_I13"), "KG");
    EXPECT_EQ(Campo(0, "qTrib_I14"), "7.5000");
    EXPECT_EQ(Campo(0, "vUnTrib_I14a"), "12.0000000000");
    EXPECT_EQ(Campo(0, "uCom_I09"), "UN");

    // Not an export and not an export-purpose CFOP: the sale unit stays.
    MontaItens({{{"CODPROD", "EXP"}, {"QTD", D("3")}}});
    EXPECT_EQ(Campo(0, "uTrib_I13"), "UN");
}

TEST_F(NfeItensTest, FatorDeConversaoZeroERecusadoNomeandoOProduto)
{
    const QString erro =
        MensagemDe([&] { MontaItens({{{"CODPROD", "ZERO"}, {"FK_CFOP", "5501"}, {"NUMEROITEM", 3}}}); });
    EXPECT_TRUE(erro.startsWith('-')) << erro.toStdString();
    EXPECT_TRUE(erro.contains("ZERO")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("item 3")) << erro.toStdString();
}

TEST_F(NfeItensTest, TributosAproximadosPorOrigemSomamNoConstrutor)
{
    const TLinha taxas = {{"USOCONSUMO", "1"}, {"ALIQIPBTAXFED", D("10")}, {"ALIQIPBTAXEST", D("5")},
                          {"ALIQIPBTAXIMPORT", D("20")}, {"VLRBRUTO", D("100.10")}};
    TLinha importado = taxas;
    importado["CODPROD"] = "IMP";
    importado["PK_ITEMPEDIDONOTA"] = 502;
    MontaItens({taxas, importado});
    EXPECT_EQ(Campo(0, "vTotTrib_M02"), "15.02");  // 100.10 x 15% = 15.015, rounded as a person does
    EXPECT_EQ(Campo(1, "orig_N11"), "1");
    EXPECT_EQ(Campo(1, "vTotTrib_M02"), "25.03");  // state + import
    EXPECT_EQ(m_handle.TotalTributos(), TKxDecimal(4005, 2));
    EXPECT_EQ(m_handle.BaseTributos(), TKxDecimal(20020, 2));
}

TEST_F(NfeItensTest, ItemForaDaVisaoERecusadoComONumeroEACausa)
{
    // Item 2 has no rate of its ICMS class for the recipient's state: the
    // items view leaves it out, the note must not go without it.
    const TLinha todos = {{"PK_ITEMPEDIDONOTA", 0}, {"NUMEROITEM", 0}, {"FK_PRODUTO", ""}, {"FK_UF", "SP"},
                          {"TEM_IMPOSTO", "1"}, {"TEM_PRODUTO", "1"}, {"TEM_CLASSIFICACAO", "1"},
                          {"TEM_FORMULA", "1"}, {"TEM_ALIQUOTA", "1"}};
    m_leitor.Responde(TNfeSpedDao::SqlItensCompletos(900),
                      Visao(todos, {{{"PK_ITEMPEDIDONOTA", 501}, {"NUMEROITEM", 1}, {"FK_PRODUTO", "P1"}},
                                    {{"PK_ITEMPEDIDONOTA", 502}, {"NUMEROITEM", 2}, {"FK_PRODUTO", "IMP"},
                                     {"TEM_ALIQUOTA", QVariant()}}}));
    MontaItens({{}});
    const QString erro = MensagemDe([&] { TNfeSpedHandleTeste::VerificaItensAusentes(m_handle, 900); });
    EXPECT_TRUE(erro.startsWith('-')) << erro.toStdString();
    EXPECT_TRUE(erro.contains("Item 2 (IMP)")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("SP")) << erro.toStdString();
    EXPECT_FALSE(erro.contains("Item 1 ")) << erro.toStdString();
}

// --------------------------------------------------------------- IPI, PIS, COFINS and the others

TEST_F(NfeItensTest, IpiPisCofinsDoItem)
{
    struct TCaso {
        const char* nome;
        TLinha item;
        std::vector<std::pair<const char*, const char*>> esperados;
    };
    const TCaso casos[] = {
        {"IPI 50 tributado", {{"FK_CSTIPI", "50"}, {"BASEIPI", D("1000")}, {"ALIQIPI", D("10")}, {"VLRIPI", D("100")}},
         {{"CST_O09", "50"}, {"cEnq_O06", "999"}, {"vBC_O10", "1000.00"}, {"pIPI_O13", "10.00"}, {"vIPI_O14", "100.00"},
          {"CST_Q06", "01"}, {"vBC_Q07", "1000.00"}, {"pPIS_Q08", "1.65"}, {"vPIS_Q09", "16.50"},
          {"CST_S06", "01"}, {"pCOFINS_S08", "7.60"}, {"vCOFINS_S11", "76.00"}}},
        {"IPI 53 tem enquadramento 999", {{"FK_CSTIPI", "53"}, {"FK_ENQUADIPI", "301"}}, {{"cEnq_O06", "999"}}},
        {"IPI 02 tem o enquadramento do item", {{"FK_CSTIPI", "02"}, {"FK_ENQUADIPI", " 301 "}}, {{"cEnq_O06", "301"}}},
        // The tax engine keeps the ISS either withheld or not; only the withheld is declared so.
        {"serviço: ISS retido", {{"PRODUTOSERVICO", "S"}, {"BASEISS", D("100")}, {"ALIQISS", D("5")},
                                 {"VLRISS", D("0")}, {"VLRISSRETIDO", D("5")}, {"FK_CODIGOSERVICO", "14.01"}},
         {{"vISSQN_U04", "5.00"}, {"vISSRet_U11", "5.00"}, {"cMunFG_U05", "3550308"}, {"cListServ_U06", "14.01"},
          {"indISS_U12", "1"}, {"CST_N12", ""}, {"CST_O09", ""}, {"cEnq_O06", ""}}},
        {"serviço: ISS não retido, exigibilidade do item", {{"PRODUTOSERVICO", "S"}, {"BASEISS", D("100")},
                                     {"ALIQISS", D("5")}, {"VLRISS", D("5")}, {"FK_CODIGOSERVICO", "14.01"},
                                     {"EXIGIBILIDADEISS", "3"}},
         {{"vISSQN_U04", "5.00"}, {"vISSRet_U11", ""}, {"indISS_U12", "3"}, {"CST_N12", ""}}},
        {"encargos do item na versão 4.00",
         {{"VLRFRETE", D("12.5")}, {"VLRSEGURO", D("0")}, {"VLROUTRASDESP", D("3")}, {"TOTALIZADOR", "2"}},
         {{"vFrete_I15", "12.50"}, {"vSeg_I16", ""}, {"vOutro_I17a", "3.00"}, {"indTot_I17b", "1"}}},
        {"formula que não totaliza", {{"TOTALIZADOR", "0"}}, {{"indTot_I17b", "0"}}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        MontaItens({caso.item});
        for (const auto& [nome, esperado] : caso.esperados)
            EXPECT_EQ(Campo(0, nome), QString::fromUtf8(esperado)) << nome;
    }
}

TEST_F(NfeItensTest, DevolucaoLevaOIpiParaOGrupoDevolvidoSoParaAtividades1E3)
{
    m_finalidade = "4";
    const TLinha item = {{"FK_CSTIPI", "50"}, {"VLRIPI", D("45")}};
    MontaItens({item}, "3", {{"ATVEMP", "3"}});
    EXPECT_EQ(Campo(0, "vIPI_O14"), "0.00");
    ASSERT_EQ(m_doc.Itens()[0].Partes.size(), 1);
    const TNfeDocumento::TParte& parte = m_doc.Itens()[0].Partes[0];
    EXPECT_EQ(parte.Grupo, "UB");
    EXPECT_EQ(parte.Valores.value(TNfeLeiaute::Campo("pDevol_UA02")).Texto, "100.00");
    EXPECT_EQ(parte.Valores.value(TNfeLeiaute::Campo("vIPIDevol_UA04")).Texto, "45.00");

    MontaItens({item}, "3", {{"ATVEMP", "2"}});
    EXPECT_EQ(Campo(0, "vIPI_O14"), "45.00");
    EXPECT_TRUE(m_doc.Itens()[0].Partes.isEmpty());
}

TEST_F(NfeItensTest, ImportacaoRepartePelosItensAsDespesasAduaneiras)
{
    const TLinha comImposto = {{"VLRII", D("50")}, {"BASEII", D("500")}, {"NUMDI", "DI-1"},
                               {"DATADI", QDate(2026, 11, 3)}, {"VIATRANSPORTE", 1},
                               {"VLRADICIONALMARINHA", D("8")}};
    TLinha segundo = comImposto;
    segundo["PK_ITEMPEDIDONOTA"] = 502;
    segundo["NUMEROITEM"] = 2;
    TLinha semImposto = {{"PK_ITEMPEDIDONOTA", 503}, {"NUMEROITEM", 3}};
    MontaItens({comImposto, segundo, semImposto}, "3",
               {{"NOTAIMPORTACAO", "1"}, {"DESPADU", D("90")}, {"IOFII", D("10")}});
    EXPECT_EQ(Campo(0, "vDespAdu_P03"), "30.00");
    EXPECT_EQ(Campo(0, "vIOF_P05"), "3.33");
    EXPECT_EQ(Campo(0, "vII_P04"), "50.00");
    EXPECT_EQ(Campo(2, "vDespAdu_P03"), "");
    EXPECT_EQ(Campo(0, "nDI_I19"), "DI-1");
    EXPECT_EQ(Campo(0, "dDI_I20"), "2026-11-03");
    EXPECT_EQ(Campo(0, "vAFRMM_I23b"), "8.00");
    EXPECT_EQ(Campo(1, "nAdicao_I26"), "2");
    EXPECT_EQ(Campo(1, "cFabricante_I28"), "P1");
}

TEST_F(NfeItensTest, TextoDoItemTerminaComObservacaoFciELote)
{
    m_leitor.Responde(TNfeSpedDao::SqlPedidoDoItem(501), Visao({{"SEUPEDIDO", " PC 12 34 "}, {"NUMEROITEM", "7"}}, {TLinha()}));
    m_leitor.Responde(TNfeSpedDao::SqlCodigoFci("P1"), Visao({{"CODIGOFCI", "b01f70af-10bf"}}, {TLinha()}));
    m_leitor.Responde(TNfeSpedDao::SqlLoteDoItem(501, 900),
                      Visao({{"FK_PRODUTO", "P1"}, {"NUMEROLOTE", "L77"}}, {TLinha()}));
    MontaItens({{{"OBS", "caixa fechada"}, {"NUMITEMPED", "4"}}});
    EXPECT_EQ(Campo(0, "infAdProd_V01"),
              QStringLiteral("caixa fechada Resolução do Senado Federal nº 13/12, Número da FCI: B01F70AF-10BF."
                             "Lote: L77"));  // no separator before the batch
    EXPECT_EQ(Campo(0, "nFCI_I70"), "B01F70AF-10BF");
    EXPECT_EQ(Campo(0, "xPed_I60"), "PC1234");
    EXPECT_EQ(Campo(0, "nItemPed_I61"), "4");
}

// --------------------------------------------------------------- a whole note

TEST_F(NfeItensTest, ItensMontadosPassamNoEsquemaOficial)
{
    struct TCaso {
        const char* nome;
        const char* crt;
        std::vector<TLinha> itens;
    };
    const TCaso casos[] = {
        {"regime normal: CST 00 a 18 e a 12,5, CST 60", "3",
         {{},
          {{"PK_ITEMPEDIDONOTA", 502}, {"NUMEROITEM", 2}, {"ALIQICMS", D("12.5")}, {"VLRICMS", D("125")},
           {"FK_CSTPIS", "07"}, {"FK_CSTCOFINS", "07"}, {"FK_CSTIPI", "53"}},
          {{"PK_ITEMPEDIDONOTA", 503}, {"NUMEROITEM", 3}, {"SITTRIB", "60"}, {"FK_CFOP", "5405"},
           {"BASESUBST", D("50")}, {"VLRSUBST", D("9")}, {"CODIGOBARRA", "7891234567895"}}}},
        {"simples: CSOSN 101 e 900", "1",
         {{{"FK_CSOSN", 101}, {"FK_CSTPIS", "99"}, {"FK_CSTCOFINS", "99"}},
          {{"PK_ITEMPEDIDONOTA", 502}, {"NUMEROITEM", 2}, {"FK_CSOSN", 900}, {"FK_CSTPIS", "99"},
           {"FK_CSTCOFINS", "99"}}}},
        // A service carrying an ICMS situation gets ISSQN alone, where the schema wants it.
        {"serviço com situação de ICMS ao lado de um produto", "3",
         {{},
          {{"PK_ITEMPEDIDONOTA", 502}, {"NUMEROITEM", 2}, {"PRODUTOSERVICO", "S"}, {"FK_CFOP", "5933"},
           {"FK_CSTIPI", "50"}, {"BASEISS", D("1000")}, {"ALIQISS", D("5")}, {"VLRISS", D("50")},
           {"FK_CODIGOSERVICO", "14.01"}}}},
    };
    m_leitor.Responde(TNfeSpedDao::SqlAliquotaCreditoSN(501), Visao({{"PERCCREDSN", D("2.56")}}, {TLinha()}));
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_doc.Limpa();
        MontaItens(caso.itens, QString::fromLatin1(caso.crt));
        const QString falhas = FalhasDoEsquema(QString::fromLatin1(caso.crt));
        EXPECT_TRUE(falhas.isEmpty()) << falhas.toStdString();
    }
}

TEST_F(NfeItensTest, CodigoDeServicoForaDaFormaDaListaERecusadoNoItem)
{
    const struct {
        TLinha item;
        const char* trecho;
    } casos[] = {
        {{{"FK_CODIGOSERVICO", "1401"}}, "\"1401\" do serviço P1 (item 1) não está na forma da lista"},
        {{{"FK_CODIGOSERVICO", " "}}, "O serviço P1 (item 1) não tem o código da lista de serviços"},
        {{{"FK_CODIGOSERVICO", "14.01"}, {"EXIGIBILIDADEISS", "8"}}, "exigibilidade do ISS \"8\""},
    };
    for (const auto& caso : casos) {
        TLinha item = caso.item;
        item["PRODUTOSERVICO"] = "S";
        const QString erro = MensagemDe([&] { MontaItens({item}); });
        EXPECT_TRUE(erro.startsWith('-')) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.trecho))) << erro.toStdString();
    }
}

// --------------------------------------------------------------- consolidated item

TEST_F(NfeItensTest, ItemUnicoDoHistoricoSomaOsItensDaNota)
{
    const std::vector<TLinha> linhas = {
        {{"NUMEROITEM", 5}, {"VLRBRUTO", D("10")}, {"BASEICMS", D("10")}, {"VLRICMS", D("1.80")},
         {"BASEPIS", D("10")}, {"VLRPIS", D("0.17")}, {"FK_CSTIPI", "50"}, {"VLRIPI", D("1")}, {"BASEIPI", D("10")}},
        {{"NUMEROITEM", 6}, {"PK_ITEMPEDIDONOTA", 502}, {"VLRBRUTO", D("20")}, {"BASEICMS", D("20")},
         {"VLRICMS", D("3.60")}, {"ALIQICMS", D("7")}, {"BASEPIS", D("20")}, {"VLRPIS", D("0.33")},
         {"VLRIPI", D("2")}},
        {{"NUMEROITEM", 7}, {"PK_ITEMPEDIDONOTA", 503}, {"VLRBRUTO", D("30")}, {"BASEICMS", D("30")},
         {"VLRICMS", D("5.40")}, {"BASEPIS", D("30")}, {"VLRPIS", D("0.50")}, {"VLRIPI", D("3")}},
    };
    TNfeSpedHandleTeste::Prepara(m_handle, Visao(NotaPadrao(), {TLinha()}), Visao(ItemPadrao(), linhas), 900);
    m_handle.Leitor = std::cref(m_leitor);
    m_doc.IniciaNota();
    m_doc.SetCampo("CRT_C21", "3");
    m_doc.IniciaItem();
    TNfeSpedHandleTeste::MontaItemUnico(m_handle, m_doc, "HIST");
    m_doc.GravaItem();

    ASSERT_EQ(m_doc.Itens().size(), 1);
    const std::pair<const char*, const char*> esperados[] = {
        {"nItem_H02", "5"}, {"cProd_I02", "HIST"}, {"NCM_I05", "22030000"}, {"orig_N11", "2"},
        {"cEAN_I03", "SEM GTIN"}, {"qCom_I10", "1.0000"}, {"vUnCom_I10a", "60.00000"}, {"vProd_I11", "60.00"},
        {"vBC_N15", "60.00"}, {"vICMS_N17", "10.80"}, {"pICMS_N16", "18"}, {"pST_N26a", "0.00"},
        {"vBC_Q07", "60.00"}, {"vPIS_Q09", "1.00"}, {"pPIS_Q08", "1.65"},
        {"vIPI_O14", "1.00"},  // the first item's, not the sum
        {"vBC_O10", "10.00"}, {"infAdProd_V01", ""}, {"vBCUFDest_NA03", ""},
    };
    for (const auto& [nome, esperado] : esperados)
        EXPECT_EQ(Campo(0, nome), QString::fromLatin1(esperado)) << nome;
    // A product without a bar code and an item without a text still make a valid note.
    const QString falhas = FalhasDoEsquema("3");
    EXPECT_TRUE(falhas.isEmpty()) << falhas.toStdString();
}

// --------------------------------------------------------------- complement and adjustment

class NfeEspeciaisTest : public NfeItensTest {
protected:
    static TLinha NaturezaPadrao()
    {
        TLinha l;
        for (const char* coluna :
             {"BASEICMS", "ALIQICMS", "VLRICMS", "BASESUBST", "VLRSUBST", "BASEIPI", "ALIQIPI", "VLRIPI", "VLRCONTABIL",
              "ALIQICMSST", "BASEPIS", "VLRPIS", "BASECOFINS", "VLRCOFINS", "BASEII", "VLRII", "VLRADICIONALMARINHA",
              "BASEICMSDEST", "ALIQFCP", "VLRFCP", "ALIQICMSDEST", "ALIQICMSINTERNA", "PERCPARTILHA",
              "VLRPARTILHAORIG", "VLRPARTILHADEST", "MACRO_PIS", "MACRO_COFINS", "MACRO_PERCCREDSN"})
            l[QString::fromLatin1(coluna)] = D("0");
        for (const char* coluna : {"NUMDI", "DATADI", "LOCALDESEMB", "UFDESEMB", "DATADESEMB", "CODEXPORTADOR",
                                   "VIATRANSPORTE", "FORMAIMPORT", "CEST", "CODANP", "ORIGMERC", "MACRO_CSOSN"})
            l[QString::fromLatin1(coluna)] = QVariant();
        l["FK_CFOP"] = "5949";
        l["DESCRICAOITEM"] = "Complemento de ICMS";
        l["NCM"] = "84713012";
        l["FK_PRODUTO"] = "P1";
        l["MACRO_SITTRIBUTARIA"] = "000";
        return l;
    }

    // The note's extra natures, by key from 1, as their list and each row read whole.
    void Naturezas(const std::vector<TLinha>& linhas)
    {
        std::vector<TLinha> lista;
        for (int i = 0; i < int(linhas.size()); ++i)
            lista.push_back({{"PK_PEDIDONOTANATUREZAEXTRA", i + 1}});
        m_leitor.Responde(TNfeSpedDao::SqlNaturezas(900),
                          Visao({{"CFOP", "5949"}, {"DESCRICAO", "OUTRA"}, {"PK_PEDIDONOTANATUREZAEXTRA", 0},
                                 {"DESCANP", QVariant()}},
                                lista));
        m_leitor.porTrecho.clear();
        m_leitor.porTrecho.push_back({"FROM PEDIDONOTANATUREZAEXTRA X LEFT JOIN FATMACRO", [linhas](const TSqlComando& c) {
                                          return Visao(NaturezaPadrao(), {linhas.at(c.Params.value("PK").toInt() - 1)});
                                      }});
    }

    void Monta(bool ajuste, bool simples = false)
    {
        TNfeSpedHandleTeste::Prepara(m_handle, Visao(NotaPadrao(), {TLinha()}), Visao(ItemPadrao(), {}), 900, simples);
        m_handle.Leitor = std::cref(m_leitor);
        m_doc.Limpa();
        m_doc.IniciaNota();
        if (ajuste)
            TNfeSpedHandleTeste::MontaAjuste(m_handle, m_doc);
        else
            TNfeSpedHandleTeste::MontaComplemento(m_handle, m_doc);
    }
};

TEST_F(NfeEspeciaisTest, ComplementoDeDuasNaturezasTotalizaASomaDosItens)
{
    Naturezas({{{"VLRCONTABIL", D("100.00")}, {"BASEICMS", D("100")}, {"ALIQICMS", D("12.5")},
                {"VLRICMS", D("12.50")}, {"DESCRICAOITEM", "Diferença A & B"}},
               {{"VLRCONTABIL", D("250.50")}, {"FK_CFOP", "6949 "}, {"MACRO_SITTRIBUTARIA", "090"},
                {"ALIQICMSST", D("18")}, {"BASESUBST", D("250.50")}, {"VLRSUBST", D("45.09")}}});
    Monta(false);
    ASSERT_EQ(m_doc.Itens().size(), 2);
    EXPECT_EQ(m_handle.ValorComplemento(), TKxDecimal(35050, 2));
    const std::pair<const char*, const char*> primeiro[] = {
        {"nItem_H02", "2"}, {"CST_N12", "00"}, {"pICMS_N16", "12.50"}, {"vICMS_N17", "12.50"},
        {"vProd_I11", "100.00"}, {"vUnCom_I10a", "100.0000"}, {"qCom_I10", "0.0000"}, {"orig_N11", "0"},
        {"xProd_I04", "DIFERENCA A & B"}, {"CST_O09", "50"}, {"CST_Q06", "01"}, {"indTot_I17b", "1"},
    };
    for (const auto& [nome, esperado] : primeiro)
        EXPECT_EQ(Campo(0, nome), QString::fromUtf8(esperado)) << nome;
    EXPECT_EQ(Campo(1, "nItem_H02"), "3");
    EXPECT_EQ(Campo(1, "CFOP_I08"), "6949");
    EXPECT_EQ(Campo(1, "CST_N12"), "90");
    EXPECT_EQ(Campo(1, "modBCST_N18"), "4");
    EXPECT_EQ(Campo(1, "vICMSST_N23"), "45.09");

    // Building again starts the sum afresh.
    Monta(false);
    EXPECT_EQ(m_handle.ValorComplemento(), TKxDecimal(35050, 2));
}

TEST_F(NfeEspeciaisTest, ComplementoDoSimplesComCsosn900TemCreditoSobreABase)
{
    Naturezas({{{"MACRO_CSOSN", 900}, {"MACRO_PERCCREDSN", D("2.5")}, {"BASEICMS", D("200")},
                {"ALIQICMS", D("18")}, {"VLRICMS", D("36")}, {"BASESUBST", D("10")}, {"VLRSUBST", D("1")},
                {"VLRCONTABIL", D("200")}}});
    Monta(false, true);
    EXPECT_EQ(Campo(0, "CSOSN_N12a"), "900");
    EXPECT_EQ(Campo(0, "CST_N12"), "");
    EXPECT_EQ(Campo(0, "pCredSN_N29"), "2.50");
    EXPECT_EQ(Campo(0, "vCredICMSSN_N30"), "5.00");
    EXPECT_EQ(Campo(0, "vBCST_N21"), "10.00");
    EXPECT_EQ(Campo(0, "pICMS_N16"), "18");
}

TEST_F(NfeEspeciaisTest, AjusteTiraOEComercialETrazOsTotaisDaNota)
{
    Naturezas({{{"DESCRICAOITEM", "Ajuste A & B"}, {"VLRCONTABIL", D("77.70")}, {"BASEICMS", D("77.70")},
                {"ALIQICMS", D("4")}, {"VLRICMS", D("3.11")}}});
    Monta(true);
    ASSERT_EQ(m_doc.Itens().size(), 1);
    EXPECT_EQ(Campo(0, "nItem_H02"), "1");
    EXPECT_EQ(Campo(0, "xProd_I04"), "AJUSTE A B");
    EXPECT_EQ(Campo(0, "CST_N12"), "90");
    EXPECT_EQ(Campo(0, "pICMS_N16"), "4");
    EXPECT_EQ(Campo(0, "CST_Q06"), "08");
    EXPECT_EQ(m_doc.Campo("vProd_W07"), "77.70");
    EXPECT_EQ(m_doc.Campo("vNF_W16"), "77.70");

    Naturezas({});
    Monta(true);
    EXPECT_TRUE(m_doc.Itens().isEmpty());
    EXPECT_EQ(m_doc.Campo("vNF_W16"), "");
}

}  // namespace
