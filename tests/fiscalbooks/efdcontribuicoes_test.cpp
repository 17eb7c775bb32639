#include "efdcontribuicoes_verificacao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxwaitsink.h"
#include "spedpiscofinsescritor.h"
#include "spedpiscofinshandle.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace efdteste;

namespace {

QByteArray LeBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList LinhasDe(const QByteArray& bytes)
{
    QStringList l = KxCp1252Decode(bytes).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.constLast().isEmpty())
        l.removeLast();
    return l;
}

QStringList DoRegistro(const QStringList& linhas, const QString& registro)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(u'|' + registro + u'|'))
            r << l;
    return r;
}

QString Pasta()
{
    const QString p = QDir(TKxTestDatabase::WorkDir())
                          .filePath(QStringLiteral("efd-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(p);
    return p;
}

} // namespace

// ---------------------------------------------------------------- codes

TEST(EfdContribuicoesCodigos, CstPisECofinsDuasCasasDasTabelas)
{
    const struct {
        const char* texto;
        const char* codigo;
    } casos[] = {{"50", "50"}, {"1", "01"}, {" 06 ", "06"}, {"99", "99"}, {"49", "49"}, {"75", "75"}, {"98", "98"}};
    for (const auto& c : casos) {
        EXPECT_EQ(TSpedPisCofinsHandle::CstPis(QString::fromLatin1(c.texto)), QString::fromLatin1(c.codigo)) << c.texto;
        EXPECT_EQ(TSpedPisCofinsHandle::CstCofins(QString::fromLatin1(c.texto)), QString::fromLatin1(c.codigo))
            << c.texto;
    }
}

TEST(EfdContribuicoesCodigos, CstPisOuCofinsForaDasTabelasParaAGeracao)
{
    for (const char* texto : {"", "abc", "0", "10", "48", "57", "68", "76", "97", "100", "1,5"}) {
        try {
            TSpedPisCofinsHandle::CstPis(QString::fromLatin1(texto));
            ADD_FAILURE() << "PIS aceitou " << texto;
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Não definida a CST de PIS em algum documento. Verifique.")) << texto;
        }
        try {
            TSpedPisCofinsHandle::CstCofins(QString::fromLatin1(texto));
            ADD_FAILURE() << "COFINS aceitou " << texto;
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Não definida a CST de COFINS em algum documento. Verifique."))
                << texto;
        }
    }
}

TEST(EfdContribuicoesCodigos, CstIcmsTresCasasOuVazio)
{
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {{0, "000"},   {10, "010"},  {41, "041"}, {90, "090"}, {110, "110"}, {190, "190"}, {290, "290"},
                 {101, "101"}, {203, "203"}, {300, "300"}, {900, "900"}, {310, ""},   {42, ""},    {5, ""},
                 {-1, ""},     {1000, ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TSpedPisCofinsHandle::CstIcms(c.codigo), QString::fromLatin1(c.texto)) << c.codigo;
}

TEST(EfdContribuicoesCodigos, CstIpiDaTabelaOuZeroZero)
{
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {{0, "00"}, {5, "05"}, {49, "49"}, {50, "50"}, {55, "55"}, {99, "99"}, {7, "00"}, {56, "00"}, {-3, "00"}};
    for (const auto& c : casos)
        EXPECT_EQ(TSpedPisCofinsHandle::CstIpi(c.codigo), QString::fromLatin1(c.texto)) << c.codigo;
}

TEST(EfdContribuicoesCodigos, LimpaTextoTiraEspacosDuplosBarrasEQuebras)
{
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"Caneta  azul | ponta\r\nfina", "Canetaazul  pontafina"},
        {"um dois tres", "um dois tres"},
        {"a   b", "a b"},
        {"||", ""},
        {"linha\nsó", "linha\nsó"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TSpedPisCofinsHandle::LimpaTexto(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida))
            << c.entrada;
}

TEST(EfdContribuicoesCodigos, IncidenciaPeloRegimeEscolhido)
{
    EXPECT_EQ(TSpedPisCofinsHandle::CodIncTrib(0), QStringLiteral("1"));
    EXPECT_EQ(TSpedPisCofinsHandle::CodIncTrib(1), QStringLiteral("2"));
    EXPECT_EQ(TSpedPisCofinsHandle::CodIncTrib(2), QStringLiteral("3"));
}

// ---------------------------------------------------------------- writer

TEST(EfdContribuicoesEscritor, RecusasAntesDeQualquerArquivo)
{
    const QString destino = QDir(Pasta()).filePath(QStringLiteral("recusa.txt"));
    QFile::remove(destino);
    const struct {
        QDate inicio, fim;
        QString arquivo;
        const char* mensagem;
    } casos[] = {
        {QDate(), QDate(2016, 3, 31), destino, "-Informe a data inicial das informações contidas no arquivo!"},
        {QDate(2016, 3, 1), QDate(), destino, "-Informe a data final das informações contidas no arquivo!"},
        {QDate(2016, 3, 1), QDate(2016, 3, 31), QString(), "-Caminho ou nome do arquivo não informado!"},
        {QDate(2016, 3, 1), QDate(2016, 3, 31), QStringLiteral("   "), "-Caminho ou nome do arquivo não informado!"},
    };
    for (const auto& c : casos) {
        TSpedPisCofinsEscritor e;
        e.DataInicial = c.inicio;
        e.DataFinal = c.fim;
        e.Arquivo = c.arquivo;
        try {
            e.IniciaGeracao();
            ADD_FAILURE() << c.mensagem;
        } catch (const EKxError& erro) {
            EXPECT_EQ(erro.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(destino));
}

// The layout of each period by table 3.1.1 of the Guia Prático (1.35): "003"
// from 07/2012, "004" from 06/2018, "005" from 01/2019, "006" from 01/2020;
// nothing before July 2012 nor after the current month, and no period across
// two layouts.
TEST(EfdContribuicoesEscritor, LeiauteDoPeriodoOuRecusa)
{
    const QDate hoje(2026, 12, 17);
    const struct {
        QDate inicio, fim;
        const char* versao;  // nullptr: refused
        const char* recusa;
    } casos[] = {
        {QDate(2012, 6, 1), QDate(2012, 6, 30), nullptr, "anterior a 01/07/2012"},
        {QDate(2012, 7, 1), QDate(2012, 7, 31), "003", nullptr},
        {QDate(2017, 12, 1), QDate(2017, 12, 31), "003", nullptr},
        {QDate(2018, 5, 1), QDate(2018, 5, 31), "003", nullptr},
        {QDate(2018, 6, 1), QDate(2018, 6, 30), "004", nullptr},
        {QDate(2018, 12, 1), QDate(2018, 12, 31), "004", nullptr},
        {QDate(2019, 1, 1), QDate(2019, 1, 31), "005", nullptr},
        {QDate(2019, 12, 1), QDate(2019, 12, 31), "005", nullptr},
        {QDate(2020, 1, 1), QDate(2020, 1, 31), "006", nullptr},
        {QDate(2026, 12, 1), QDate(2026, 12, 31), "006", nullptr},
        {QDate(2027, 1, 1), QDate(2027, 1, 31), nullptr, "depois do mês corrente"},
        {QDate(2026, 12, 1), QDate(2027, 1, 31), nullptr, "depois do mês corrente"},
        {QDate(2018, 5, 1), QDate(2018, 6, 30), nullptr, "abrange os leiautes \"003\" e \"004\""},
    };
    for (const auto& c : casos) {
        TSpedPisCofinsEscritor e;
        e.DataInicial = c.inicio;
        e.DataFinal = c.fim;
        e.Hoje = hoje;
        e.Arquivo = QDir(Pasta()).filePath(QStringLiteral("periodo.txt"));
        const std::string caso = c.inicio.toString(Qt::ISODate).toStdString();
        try {
            e.IniciaGeracao();
            ASSERT_NE(c.versao, nullptr) << caso;
            EXPECT_EQ(e.Versao(), QString::fromLatin1(c.versao)) << caso;
        } catch (const EKxError& erro) {
            EXPECT_EQ(c.versao, nullptr) << caso;
            EXPECT_TRUE(erro.IsRefusal());
            EXPECT_TRUE(erro.Message().contains(QString::fromUtf8(c.recusa ? c.recusa : "?")))
                << erro.Message().toStdString();
        }
    }
}

// Each record's fields in each layout: the writer's table against the
// reader's, taken from the guide.
TEST(EfdContribuicoesEscritor, CamposDeCadaLeiauteComoOGuia)
{
    for (const TLeiauteEfd& l : TSpedPisCofinsEscritor::Leiautes()) {
        const QString versao = QString::fromLatin1(l.Codigo);
        const QHash<QString, int> guia = CamposDaVersao(versao);
        const QHash<QString, int> escritor = TSpedPisCofinsEscritor::CamposDoLeiaute(versao);
        for (auto it = escritor.cbegin(); it != escritor.cend(); ++it)
            EXPECT_EQ(it.value(), guia.value(it.key())) << versao.toStdString() << " " << it.key().toStdString();
    }
}

TEST(EfdContribuicoesEscritor, BlocosNaOrdemComAberturaFechamentoEBloco9)
{
    const QString destino = QDir(Pasta()).filePath(QStringLiteral("minimo.txt"));
    for (const bool de2014 : {false, true}) {
        TSpedPisCofinsEscritor e;
        e.DataInicial = de2014 ? QDate(2014, 1, 1) : QDate(2013, 5, 1);
        e.DataFinal = de2014 ? QDate(2014, 1, 31) : QDate(2013, 5, 31);
        e.Arquivo = destino;
        e.IniciaGeracao();
        TRegistroEfd& r = e.Registro0000();
        for (int i = 0; i < 13; ++i)
            r.Txt(QStringLiteral("x"));
        e.Adiciona(u'0', QStringLiteral("0110")).Txt("1").Txt("1").Txt("1").Txt("");
        e.Adiciona(u'C', QStringLiteral("C010")).Txt("11222333000181").Txt("2");
        // Block C asked first: block A goes out before it, empty.
        e.EscreveBloco(u'C');
        e.Conclui();
        const QByteArray bytes = LeBytes(destino);
        EXPECT_EQ(VerificaEfd(bytes, de2014), QStringList()) << bytes.constData();
        const QStringList l = LinhasDe(bytes);
        EXPECT_EQ(DoRegistro(l, QStringLiteral("A001")), QStringList{QStringLiteral("|A001|1|")});
        EXPECT_EQ(DoRegistro(l, QStringLiteral("I001")).size(), de2014 ? 1 : 0);
        EXPECT_EQ(l.constLast(), QStringLiteral("|9999|%1|").arg(l.size()));
    }
}

TEST(EfdContribuicoesEscritor, NumerosComVirgulaECasasDoCampoTextoAparado)
{
    TRegistroEfd r(QStringLiteral("C481"));
    r.Vl(TKxDecimal(10000, 2))
        .Num(TKxDecimal(65, 2), 4)
        .Num(TKxDecimal(), 3)
        .Vl(TKxDecimal(-4, 3))
        .Vl(TKxDecimal(12345, 4))
        .Txt(QStringLiteral("  P1 "))
        .Data(QDate(2016, 3, 9))
        .Data(QDate())
        .Int(3550308);
    EXPECT_EQ(r.Campos, (QStringList{"100,00", "0,6500", "0,000", "0,00", "1,23", "P1", "09032016", "", "3550308"}));
}

// ---------------------------------------------------------------- the month of a matrix and its branch

namespace {

struct TNota {
    int Pk = 0;
    int Empresa = 1;
    bool Entrada = false;
    const char* Numero = "";
    const char* Serie = "1";
    int CliFor = 100;
    int Operacao = 1;
    const char* Emissao = "2016-03-05";
    const char* Movimento = nullptr;  // entry or exit date
    int Status = 2;
    const char* Total = "0";
    const char* Produtos = "0";
    const char* Servicos = "0";
    const char* IdNfe = nullptr;
    const char* EmissaoPropria = "0";
    const char* BaseIcms = "0";
    const char* Icms = "0";
    const char* Ipi = "0";
    const char* BasePis = "0";
    const char* Pis = "0";
    const char* BaseCofins = "0";
    const char* Cofins = "0";
    const char* Iss = "0";
};

struct TItem {
    int Pk = 0;
    int Nota = 0;
    int Numero = 1;
    const char* Produto = "P1";
    const char* Macro = "M1";
    const char* Descricao = nullptr;
    const char* Qtd = "1";
    const char* Bruto = "0";
    const char* Desconto = "0";  // percent
    const char* Csosn = "NULL";
    const char* BasePis = "0";
    const char* Pis = "0";
    const char* BaseCofins = "0";
    const char* Cofins = "0";
};

QString Q(const char* v)
{
    return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
}

} // namespace

class EfdContribuicoesMes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[this](const QString& t, int) {
                                      m_textos << t;
                                      ++m_visivel;
                                  },
                                  [] {}, [this] { m_visivel = 0; }});
        m_db.Execute({
            // 0400 lists every note operation: only the month's own, not the
            // ones a new database ships.
            "DELETE FROM AUTOFISCALPADRAO",
            "DELETE FROM FATOPERNOTA",
            "UPDATE ALLMUNICIPIO SET CODIBGE = '35-50308' WHERE PK_MUNICIPIO = 1",
            "UPDATE ALLEMPRESAS SET CNPJ = '11.222.333/0001-81', IE = '110.042.490.114', "
            "NOMEEMPRESA = 'Kova Comércio Ltda', FK_UF = 'SP', CCM = '12345', FK_MUNICIPIO = 1, FK_MATRIZ = NULL, "
            "CONTADOR = 'Ana Contadora', CPFCONTADOR = '111.444.777-35', CRCCONTADOR = 'SP123456' "
            "WHERE PK_EMPRESAS = 1",
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, FK_MATRIZ, CNPJ, "
            "IE, CCM) VALUES (2, 'Kova Filial Centro', 1, 1, 'SP', 1, '11222333000262', '110.042.490.115', '678')",
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, CNPJ) "
            "VALUES (3, 'Outra Empresa', 1, 1, 'SP', '99888777000166')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA, CLIENTE) VALUES (100, 'Cliente Ágil Ltda', "
            "'33.000.167/0001-01', 'J', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA, FORNECEDOR) VALUES (200, 'Fornecedor Minas', "
            "'11444777000161', 'J', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA, FORNECEDOR) VALUES (400, 'Frete Ligeiro', "
            "'44555666000177', 'J', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA, CLIENTE) VALUES (500, 'José da Silva', "
            "'111.444.777-35', 'F', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
            "FK_MUNICIPIO, IE, ENDERECO, NUMERO, BAIRRO, FK_PAIS, CODIGOSUFRAMA) VALUES (1000, 100, '1', '1', '1', "
            "'SP', 1, '123.456.789.110', 'Rua Um', '10', 'Centro', NULL, '1234')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
            "FK_MUNICIPIO, IE, ENDERECO, NUMERO, BAIRRO, FK_PAIS) VALUES (2000, 200, '1', '1', '1', 'MG', 1, "
            "'ISENTO', 'Rua Dois', '20', 'Bairro', '1058')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
            "FK_MUNICIPIO, IE, ENDERECO, NUMERO, BAIRRO, FK_PAIS) VALUES (4000, 400, '1', '1', '1', 'SP', NULL, "
            "'555', 'Rua Quatro', '40', 'Porto', '1058')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, ENDDEFAULT, FK_UF, "
            "FK_MUNICIPIO, IE, ENDERECO, NUMERO, BAIRRO, FK_PAIS) VALUES (5000, 500, '1', '1', '1', 'SP', 1, "
            "NULL, 'Rua Cinco', '50', 'Centro', '1058')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('2', 'NFE', '55', '2')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('S', 'NFS', '0', 'S')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('8', 'CTRC', '8', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('57', 'CTE', '57', '3')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE) "
            "VALUES (1, 'Venda', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE) "
            "VALUES (2, 'Compra', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE) "
            "VALUES (5, 'Frete', '0', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE) "
            "VALUES (6, 'Serviço', '1', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, PIS, COFINS, FK_SITTRIBPIS, "
            "FK_SITTRIBCOFINS) VALUES ('M1', 'TRIBUTADA', '000', 1.65, 7.6, '01', '01')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, PIS, COFINS, FK_SITTRIBPIS, "
            "FK_SITTRIBCOFINS) VALUES ('M2', 'SIMPLES', NULL, 0, 0, '50', '50')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO, FK_SITTRIBIPIENTRADA, "
            "FK_SITTRIBIPISAIDA) VALUES (1, '84713019', 'NCM', '00', '50')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO) VALUES ('UN', 'Unidade') "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO) VALUES ('KG', 'Quilograma') "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, CST1DIGITO, "
            "FK_CLASFISCAL) VALUES ('P1', 'Caneta  azul | ponta fina', 'UN', 'UN', '0', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, CST1DIGITO, "
            "FK_CLASFISCAL) VALUES ('P2', 'Parafuso sextavado', 'KG', 'KG', '1', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, CST1DIGITO, "
            "FK_CLASFISCAL) VALUES ('S1', 'Manutenção', 'UN', 'UN', '0', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, CST1DIGITO, "
            "FK_CLASFISCAL) VALUES ('P9', 'Sem classificação', 'UN', 'UN', '0', NULL)",
        });
        // Goods of the matrix: a model 01 sale, a cancelled NF-e, a purchase with a simple-national item.
        TNota n1;
        n1.Pk = 1, n1.Numero = "1001", n1.Movimento = "2016-03-06", n1.Total = "110", n1.Produtos = "100",
        n1.BaseIcms = "100", n1.Icms = "18", n1.Ipi = "10", n1.Pis = "1.65", n1.Cofins = "7.6";
        Nota(n1);
        Item({11, 1, 1, "P1", "M1", nullptr, "2", "100", "10", "NULL", "90", "1.49", "90", "6.84"});
        TNota n2;
        n2.Pk = 2, n2.Numero = "2001", n2.Serie = "2", n2.CliFor = 500, n2.Status = 4, n2.Total = "50",
        n2.IdNfe = "35160311222333000181550020000020011000020011";
        Nota(n2);
        Item({21, 2, 1, "P1", "M1", nullptr, "1", "50"});
        TNota n3;
        n3.Pk = 3, n3.Entrada = true, n3.Numero = "7001", n3.Serie = "2", n3.CliFor = 200, n3.Operacao = 2,
        n3.Emissao = "2016-03-07", n3.Movimento = "2016-03-08", n3.Total = "200", n3.Produtos = "200",
        n3.IdNfe = "31160311444777000161550020000070011000070011";
        Nota(n3);
        Item({31, 3, 1, "P2", "M2", nullptr, "10.5", "200", "0", "102", "200", "3.3", "200", "15.2"});
        // Services of the matrix: with an NFS-e number, without any number, cancelled.
        TNota s1;
        s1.Pk = 10, s1.Numero = "3001", s1.Serie = "S", s1.Operacao = 6, s1.Emissao = "2016-03-10", s1.Total = "300",
        s1.Servicos = "300", s1.BasePis = "300", s1.Pis = "4.95", s1.BaseCofins = "300", s1.Cofins = "22.8",
        s1.Iss = "15";
        Nota(s1);
        Item({101, 10, 1, "S1", "M1", "Revisão  geral |\r\ncom troca de peças e ajuste fino do equipamento inteiro",
              "1", "300", "0", "NULL", "300", "4.95", "300", "22.8"});
        m_db.Execute({"INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (1, 10, '77')"});
        TNota s2 = s1;
        s2.Pk = 11, s2.Numero = nullptr, s2.CliFor = 500, s2.Emissao = "2016-03-11", s2.Total = "80",
        s2.BasePis = "0", s2.Pis = "0", s2.BaseCofins = "0", s2.Cofins = "0", s2.Iss = "4";
        Nota(s2);
        Item({111, 11, 1, "S1", "M1", "Visita", "1", "80"});
        TNota s3 = s1;
        s3.Pk = 12, s3.Numero = "3003", s3.Status = 4, s3.Emissao = "2016-03-12";
        Nota(s3);
        Item({121, 12, 1, "S1", "M1", "Cancelado", "1", "300"});
        // Freight bills of the matrix: one issued in March and entered in April, one cancelled.
        TNota f1;
        f1.Pk = 20, f1.Entrada = true, f1.Numero = "888", f1.Serie = "8", f1.CliFor = 400, f1.Operacao = 5,
        f1.Emissao = "2016-03-15", f1.Movimento = "2016-04-02", f1.Total = "150.5", f1.BaseIcms = "150.5",
        f1.Icms = "18.06", f1.IdNfe = "35160344555666000177080010000008881000008881";
        Nota(f1);
        TNota f2 = f1;
        f2.Pk = 21, f2.Numero = "889", f2.Serie = "57", f2.Status = 5, f2.Movimento = "2016-03-20",
        f2.IdNfe = "35160344555666000177570030000008891000008891";
        Nota(f2);
        m_db.Execute({
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS, FK_CSTPIS, FK_CSTCOFINS) "
            "VALUES (201, 20, 'M1', '1.352', 150.5, 2.48, 150.5, 11.44, '50', '50')",
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS, FK_CSTPIS, FK_CSTCOFINS) "
            "VALUES (211, 21, 'M1', '1.352', 10, 0.17, 10, 0.76, '50', '50')",
        });
        // The branch: one NF-e to a person.
        TNota b1;
        b1.Pk = 30, b1.Empresa = 2, b1.Numero = "5001", b1.Serie = "2", b1.CliFor = 500, b1.Emissao = "2016-03-20",
        b1.Total = "40", b1.Produtos = "40", b1.IdNfe = "35160311222333000262550020000050011000050011";
        Nota(b1);
        Item({301, 30, 1, "P1", "M1", nullptr, "4", "40"});
        // A note of another company and one of February: neither belongs to the file.
        TNota o1 = b1;
        o1.Pk = 40, o1.Empresa = 3, o1.Numero = "9001", o1.IdNfe = nullptr;
        Nota(o1);
        TNota o2 = n1;
        o2.Pk = 41, o2.Numero = "999", o2.Emissao = "2016-02-27", o2.Movimento = "2016-02-27";
        Nota(o2);
        // Two printers of the matrix (boxes 5 and 6) with a reduction each on the 10th, and the
        // coupons of their boxes; box 9 is another shop's and must never be summed in.
        m_db.Execute({
            "INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (1, 'ECF-IF', 'BE01', 5, 1)",
            "INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (2, 'ECF-IF', 'BE02', 6, 1)",
            "INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (3, 'OUTRA', 'ZZ09', 9, 3)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (1, 1, '2016-03-10', 1, 11, 120, 5100, 100)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (2, 2, '2016-03-10', 1, 21, 220, 7050, 50)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (3, 3, '2016-03-10', 1, 91, 920, 999, 999)",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (1, 5, '2016-03-10 09:00:00', 100, 60, 60, 'N')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (2, 5, '2016-03-10 18:30:00', 101, 40, 40, 'N')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (3, 6, '2016-03-10 10:00:00', 200, 50, 50, 'N')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (4, 9, '2016-03-10 11:00:00', 900, 999, 999, 'N')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (5, 5, '2016-03-11 08:00:00', 102, 7, 7, 'N')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL) VALUES (1, 1, 'P1', 6, 60)",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL) VALUES (2, 1, 'P1', 4, 40)",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL) VALUES (3, 1, 'P2', 5, 50)",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL) VALUES (4, 1, 'P1', 99, 999)",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL) VALUES (5, 1, 'P1', 1, 7)",
        });
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    void Nota(const TNota& n)
    {
        const QString mov = QLatin1String(n.Movimento ? n.Movimento : n.Emissao);
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, VLRIPI, BASEPIS, "
                           "VLRPIS, BASECOFINS, VLRCOFINS, BASESUBST, VLRSUBST, BASEISS, VLRISS) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 0, 0, 0, %9)")
                .arg(n.Pk)
                .arg(QLatin1String(n.BaseIcms), QLatin1String(n.Icms), QLatin1String(n.Ipi), QLatin1String(n.BasePis),
                     QLatin1String(n.Pis), QLatin1String(n.BaseCofins), QLatin1String(n.Cofins),
                     QLatin1String(n.Iss)),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, "
                           "FK_PEDIDONOTAIMPOSTO, FK_OPERNOTA, TIPODOCUMENTO, TOTALGERAL, TOTALPRODUTO, TOTALSERVICO, "
                           "TOTALDESCONTOITEM, VLRFRETE, VLRSEGURO, VLROUTRASDESP) "
                           "VALUES (%1, %2, %3, %4, %5, %1, %6, '%7', %8, %9, %10, 0, 0, 0, 0)")
                .arg(n.Pk)
                .arg(n.Empresa)
                .arg(n.CliFor)
                .arg(Q(n.Numero))
                .arg(n.CliFor * 10)
                .arg(n.Operacao)
                .arg(n.Entrada ? 3 : 4)
                .arg(QLatin1String(n.Total), QLatin1String(n.Produtos), QLatin1String(n.Servicos)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO, ID_NFE) "
                           "VALUES (%1, '%2', '%3', %4)")
                .arg(n.Pk)
                .arg(QLatin1String(n.Serie), QLatin1String(n.Emissao), Q(n.IdNfe)),
            n.Entrada ? QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA, "
                                       "EMISSAOPROPRIA) VALUES (%1, %2, '%3', '%4')")
                            .arg(n.Pk)
                            .arg(n.Status)
                            .arg(mov, QLatin1String(n.EmissaoPropria))
                      : QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) "
                                       "VALUES (%1, %2, '%3')")
                            .arg(n.Pk)
                            .arg(n.Status)
                            .arg(mov),
        });
    }

    void Item(const TItem& i)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, BASEIPI, VLRIPI, "
                           "BASESUBST, VLRSUBST, BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS) "
                           "VALUES (%1, %2, %3, 0, 0, 0, 0, %4, %5, %6, %7)")
                .arg(i.Pk + 1000)
                .arg(QLatin1String(i.Bruto), QStringLiteral("%1 * 0.18").arg(QLatin1String(i.Bruto)),
                     QLatin1String(i.BasePis), QLatin1String(i.Pis), QLatin1String(i.BaseCofins),
                     QLatin1String(i.Cofins)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_MACRO, "
                           "FK_CFOP, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, QUANTIDADE, TOTALBRUTO, TOTALLIQUIDO, "
                           "PERCDESCONTO, ALIQICMS, ALIQIPI, ALIQPIS, ALIQCOFINS, FK_CLASFISCAL, FK_CSOSN, DESCRICAO) "
                           "VALUES (%1, %2, '%3', '%4', '5.102', %5, %6, %7, %8, %8, %9, 18, 0, 1.65, 7.6, 1, %10, "
                           "%11)")
                .arg(i.Pk)
                .arg(i.Nota)
                .arg(QLatin1String(i.Produto), QLatin1String(i.Macro))
                .arg(i.Pk + 1000)
                .arg(i.Numero)
                .arg(QLatin1String(i.Qtd), QLatin1String(i.Bruto), QLatin1String(i.Desconto),
                     QLatin1String(i.Csosn), Q(i.Descricao)),
        });
    }

    // The March 2016 file of the matrix with the screen's answers for the printers.
    void Gera(const QString& destino, int regime = 0, const QString& cstPis = QStringLiteral("1"), int ano = 2016)
    {
        TSpedPisCofinsHandle h;
        h.EmpresaSessao = 1;
        h.RegimeApuracao = regime;
        h.CstPisEcf = cstPis;
        h.CstCofinsEcf = QStringLiteral("01");
        h.AliqPisEcf = TKxDecimal(65, 2);
        h.AliqCofinsEcf = TKxDecimal(3, 0);
        h.GeraArquivo(destino, QDate(ano, 3, 31), QDate(ano, 3, 1));
    }

    // Every date of the month's documents and printers moved by whole years.
    void MoveAnos(int anos)
    {
        const auto move = [anos](const char* tabela, const char* coluna) {
            return QStringLiteral("UPDATE %1 SET %2 = DATEADD(%3 YEAR TO %2)")
                .arg(QLatin1String(tabela), QLatin1String(coluna))
                .arg(anos);
        };
        m_db.Execute({move("NOTA", "DATAEMISSAO"), move("NOTAENTRADA", "DATAENTRADA"), move("NOTASAIDA", "DATASAIDA"),
                      move("ECF_RED_Z", "DATAMOV"), move("ECFVENDA", "VD_DATA")});
    }

    QString Destino(const char* nome) const { return QDir(Pasta()).filePath(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QStringList m_textos;
    int m_visivel = 0;
};

TEST_F(EfdContribuicoesMes, MesPassaNaVerificacaoDoGuiaEComparaByteAByte)
{
    const QString destino = Destino("efd_marco.txt");
    Gera(destino);
    const QByteArray bytes = LeBytes(destino);
    EXPECT_EQ(VerificaEfd(bytes, true, QStringLiteral("003")), QStringList());
    EXPECT_EQ(m_visivel, 0) << "caixa de espera ainda visível";
    QFile esperado(QStringLiteral(KOVA_FISCALBOOKS_TEST_DATA "/efd_contribuicoes_marco2016.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    const QByteArray esperadoBytes = esperado.readAll();
    if (bytes != esperadoBytes) {
        const QStringList a = LinhasDe(bytes), b = LinhasDe(esperadoBytes);
        for (int i = 0; i < qMax(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << "linha " << i + 1 << ": " << a.value(i).toStdString() << " <> esperado "
                              << b.value(i).toStdString();
                break;
            }
    }
}

// The same month in the layouts of 2019 ("005") and of today ("006"): each
// expected file is the March 2016 one changed by the guide's rule alone (the
// dates' year, COD_VER, and M210/M610 with their fields 05 to 07 at zero).
TEST_F(EfdContribuicoesMes, MesDe2019EDe2026NosSeusLeiautesComparaByteAByte)
{
    const struct {
        int ano;
        const char* versao;
    } casos[] = {{2019, "005"}, {2026, "006"}};
    int anoDosDados = 2016;
    for (const auto& c : casos) {
        MoveAnos(c.ano - anoDosDados);
        anoDosDados = c.ano;
        const QString destino = Destino("efd_ano.txt");
        Gera(destino, 0, QStringLiteral("1"), c.ano);
        const QByteArray bytes = LeBytes(destino);
        EXPECT_EQ(VerificaEfd(bytes, true, QString::fromLatin1(c.versao)), QStringList()) << c.ano;
        QFile esperado(QStringLiteral(KOVA_FISCALBOOKS_TEST_DATA "/efd_contribuicoes_marco%1.txt").arg(c.ano));
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly)) << c.ano;
        const QStringList a = LinhasDe(bytes), b = LinhasDe(esperado.readAll());
        EXPECT_EQ(a.size(), b.size()) << c.ano;
        for (int i = 0; i < qMax(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << c.ano << " linha " << i + 1 << ": " << a.value(i).toStdString() << " <> esperado "
                              << b.value(i).toStdString();
                break;
            }
    }
}

TEST_F(EfdContribuicoesMes, CadaImpressoraComSeuC400ESoAsVendasDoSeuCaixa)
{
    const QString destino = Destino("efd_ecf.txt");
    Gera(destino);
    const QStringList l = LinhasDe(LeBytes(destino));
    EXPECT_EQ(DoRegistro(l, QStringLiteral("C400")),
              (QStringList{"|C400|2D|ECF-IF|BE01|5|", "|C400|2D|ECF-IF|BE02|6|"}));
    // Box 5 sold 60 + 40 of P1 that day; box 9's 999 belongs to another shop.
    EXPECT_EQ(DoRegistro(l, QStringLiteral("C481")),
              (QStringList{"|C481|01|100,00|100,00|0,6500|0,000|0,0000|0,65|P1||",
                           "|C481|01|50,00|50,00|0,6500|0,000|0,0000|0,33|P2||"}));
    const int c400 = int(l.indexOf(QStringLiteral("|C400|2D|ECF-IF|BE02|6|")));
    ASSERT_GT(c400, 0);
    EXPECT_TRUE(l.value(c400 + 1).startsWith(QStringLiteral("|C405|10032016|1|21|")));
}

TEST_F(EfdContribuicoesMes, IncidenciaEIndicadoresDo0110PeloRegime)
{
    const struct {
        int regime;
        const char* linha;
    } casos[] = {{0, "|0110|1|1|1||"}, {1, "|0110|2||1|1|"}, {2, "|0110|3|1|1||"}};
    for (const auto& c : casos) {
        const QString destino = Destino("efd_regime.txt");
        Gera(destino, c.regime);
        EXPECT_EQ(DoRegistro(LinhasDe(LeBytes(destino)), QStringLiteral("0110")),
                  QStringList{QString::fromLatin1(c.linha)});
    }
}

TEST_F(EfdContribuicoesMes, CstInvalidaParaAGeracaoSemArquivoNemCaixaDeEspera)
{
    const QString destino = Destino("efd_cst.txt");
    QFile::remove(destino);
    // The screen's PIS code of the printers' sales.
    try {
        Gera(destino, 0, QStringLiteral("x"));
        ADD_FAILURE() << "gerou com CST de PIS inválida";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não definida a CST de PIS em algum documento. Verifique."));
    }
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(m_visivel, 0);
    // A note's item: the message names the note.
    m_db.Execute({"UPDATE FATMACRO SET FK_SITTRIBCOFINS = '10' WHERE PK_MACRO = 'M2'"});
    try {
        Gera(destino);
        ADD_FAILURE() << "gerou com CST de COFINS fora da tabela";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não definida a CST de COFINS em algum documento. Verifique. ID Nota: 3"));
    }
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(m_visivel, 0);
}

TEST_F(EfdContribuicoesMes, PeriodoForaDoLeiauteNaoLeNemGrava)
{
    const QString destino = Destino("efd_futuro.txt");
    QFile::remove(destino);
    TSpedPisCofinsHandle h;
    h.EmpresaSessao = 1;
    int consultas = 0;
    h.AoConsultar = [&](const TSqlComando&) { ++consultas; };
    // Next month has not begun.
    const QDate inicio = QDate::currentDate().addMonths(1);
    const QDate proximo(inicio.year(), inicio.month(), 1);
    EXPECT_THROW(h.GeraArquivo(destino, proximo.addMonths(1).addDays(-1), proximo), EKxError);
    EXPECT_EQ(consultas, 0);
    EXPECT_FALSE(QFileInfo::exists(destino));
}

TEST_F(EfdContribuicoesMes, EmpresaSemNotasNemServicosSoTemA010)
{
    // The branch's only note moves to April: it still has its 0140 and A010, nothing in C.
    m_db.Execute({"UPDATE NOTA SET DATAEMISSAO = '2016-04-02' WHERE PK_PEDIDONOTA = 30"});
    const QString destino = Destino("efd_filial.txt");
    Gera(destino);
    const QByteArray bytes = LeBytes(destino);
    EXPECT_EQ(VerificaEfd(bytes, true), QStringList());
    const QStringList l = LinhasDe(bytes);
    EXPECT_EQ(DoRegistro(l, QStringLiteral("C010")), QStringList{QStringLiteral("|C010|11222333000181|2|")});
    EXPECT_EQ(DoRegistro(l, QStringLiteral("A010")),
              (QStringList{"|A010|11222333000181|", "|A010|11222333000262|"}));
    EXPECT_EQ(DoRegistro(l, QStringLiteral("0140")).size(), 2);
}
