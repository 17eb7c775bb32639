// The release of a month to the outside fiscal program from a database:
// the selections, the passes in their order, extra natures and maps, the
// file compared with its reference byte for byte and read back by the
// record tables of the format, not by the writer's code.
#include "fiscaldao.h"
#include "fiscalfacade.h"
#include "fiscalhandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// ---- the checker: the record tables of the format ----

struct TNumero {
    int De, Ate, Casas;
};

// The numeric fields (n w,d) and the dates of each record, 1-based.
QVector<TNumero> Numericos(const QByteArray& id)
{
    if (id == "LCT") {
        QVector<TNumero> n{{4, 8, 0},     {91, 124, 0},   {125, 140, 2}, {141, 156, 2}, {160, 168, 0},
                           {169, 184, 2}, {185, 200, 2}};
        for (int k = 0; k < 5; ++k) {
            const int b = 201 + 74 * k;
            n << TNumero{b, b + 4, 0} << TNumero{b + 5, b + 20, 2} << TNumero{b + 21, b + 25, 2}
              << TNumero{b + 26, b + 41, 2} << TNumero{b + 42, b + 57, 2} << TNumero{b + 58, b + 73, 2};
        }
        n << TNumero{571, 586, 2} << TNumero{587, 591, 2} << TNumero{592, 607, 2} << TNumero{608, 623, 2}
          << TNumero{624, 639, 2} << TNumero{640, 644, 2} << TNumero{645, 660, 2} << TNumero{661, 676, 2}
          << TNumero{677, 692, 2} << TNumero{693, 697, 2} << TNumero{698, 713, 2} << TNumero{714, 729, 2}
          << TNumero{730, 745, 2} << TNumero{746, 750, 0} << TNumero{877, 892, 2} << TNumero{893, 908, 2}
          << TNumero{909, 913, 2};
        return n;
    }
    if (id == "ECF")
        return {{4, 8, 0},   {9, 11, 0},  {12, 27, 2}, {28, 43, 2}, {44, 59, 2},
                {60, 65, 0}, {66, 71, 0}, {72, 77, 0}, {78, 80, 0}};
    if (id == "VEN")
        return {{4, 8, 0}, {9, 10, 0}, {19, 34, 2}};
    if (id == "CLA")
        return {{4, 8, 0},   {25, 36, 4},   {40, 55, 2},   {56, 60, 2},   {61, 76, 2},  {80, 82, 0},
                {83, 98, 2}, {99, 114, 2}, {115, 120, 2}, {121, 136, 2}, {137, 142, 2}};
    if (id == "IMP")
        return {{4, 8, 0}, {9, 10, 0}, {27, 32, 0}, {33, 38, 0}, {39, 54, 6}};
    if (id == "CAN")
        return {{4, 5, 0}};
    return {};
}

QVector<int> Datas(const QByteArray& id)
{
    if (id == "LCT")
        return {37, 45};
    if (id == "VEN")
        return {11};
    if (id == "CAN")
        return {24};
    return {};
}

// Every problem found in a whole file, one text each.
QStringList VerificaArquivo(const QByteArray& arquivo)
{
    static const QMap<QByteArray, int> tamanhos{{"LCT", 913}, {"ECF", 80}, {"VEN", 40},
                                                {"CLA", 232}, {"IMP", 54}, {"CAN", 71}};
    static const QByteArray ordem = "EVCI";  // ECF, VEN, CLA, IMP after their LCT
    QStringList p;
    if (!arquivo.isEmpty() && !arquivo.endsWith("\r\n"))
        p << QStringLiteral("sem CR LF no fim");
    QList<QByteArray> linhas = arquivo.split('\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    QByteArray nlct;
    QByteArray ultimoNf;
    int etapa = 0;
    bool canceladas = false;
    QSet<QByteArray> entradas;
    for (int i = 0; i < linhas.size(); ++i) {
        QByteArray l = linhas[i];
        const QString onde = QStringLiteral("linha %1").arg(i + 1);
        if (!l.endsWith('\r')) {
            p << onde + QStringLiteral(" sem CR");
            continue;
        }
        l.chop(1);
        const QByteArray id = l.left(3);
        if (!tamanhos.contains(id)) {
            p << onde + QStringLiteral(": registro desconhecido ") + QString::fromLatin1(id);
            continue;
        }
        if (l.size() != tamanhos.value(id))
            p << onde + QStringLiteral(" (%1) com %2 posições").arg(QString::fromLatin1(id)).arg(l.size());
        for (const TNumero& n : Numericos(id)) {
            const QByteArray campo = l.mid(n.De - 1, n.Ate - n.De + 1);
            for (int k = 0; k < campo.size(); ++k) {
                const bool ponto = n.Casas > 0 && k == campo.size() - n.Casas - 1;
                if (ponto ? campo[k] != '.' : (campo[k] < '0' || campo[k] > '9'))
                    p << onde + QStringLiteral(" (%1): campo %2-%3 \"%4\" fora do formato")
                                    .arg(QString::fromLatin1(id))
                                    .arg(n.De)
                                    .arg(n.Ate)
                                    .arg(QString::fromLatin1(campo));
            }
        }
        for (int d : Datas(id))
            if (!QDate::fromString(QString::fromLatin1(l.mid(d - 1, 8)), QStringLiteral("yyyyMMdd")).isValid())
                p << onde + QStringLiteral(": data na posição %1 inválida").arg(d);
        if (id == "CAN") {
            canceladas = true;
            continue;
        }
        if (canceladas)
            p << onde + QStringLiteral(": registro depois das notas canceladas");
        if (id == "LCT") {
            nlct = l.mid(3, 5);
            if (entradas.contains(nlct))
                p << onde + QStringLiteral(": lançamento %1 repetido").arg(QString::fromLatin1(nlct));
            entradas.insert(nlct);
            const QByteArray nf = l.mid(8, 10);
            if (nf < ultimoNf)
                p << onde + QStringLiteral(": lançamentos fora da ordem das notas");
            ultimoNf = nf;
            etapa = 0;
            if (l.mid(59, 5) != "     " || l.mid(69, 2) != "-0" || l.mid(71, 1) != "F" || l.mid(790, 4) != "F001")
                p << onde + QStringLiteral(": constantes do lançamento fora do lugar");
            continue;
        }
        if (nlct.isEmpty() || l.mid(3, 5) != nlct)
            p << onde + QStringLiteral(": %1 fora do seu lançamento").arg(QString::fromLatin1(id));
        const int posicao = ordem.indexOf(id.at(0));
        if (posicao < etapa)
            p << onde + QStringLiteral(": %1 fora de ordem").arg(QString::fromLatin1(id));
        etapa = posicao;
    }
    return p;
}

QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> Linhas(const QByteArray& arquivo)
{
    QList<QByteArray> linhas;
    for (QByteArray l : arquivo.split('\n'))
        if (!l.isEmpty()) {
            l.chop(1);
            linhas << l;
        }
    return linhas;
}

QByteArray Campo(const QByteArray& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

// ---- a small month ----

class LiberacaoFiscalMes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE, "
            "MOVERSERIEPARALIBERACAOFISCAL) VALUES ('1', 'SERIE 1', '01', 'NF', '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE, SERIE, "
            "MOVERSERIEPARALIBERACAOFISCAL) VALUES ('U', 'SERIE UNICA', '01', 'NFS', 'U', '0')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO) "
            "VALUES (1, '8471.30.19', 'NCM', 2)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO, CODIGOALTERNATIVO) "
            "VALUES ('P1', 'CANETA AZUL', 'Caneta azul', '0', 'ALT-1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO, FK_CODIGOSERVICO) "
            "VALUES ('P2', 'INSTALACAO', 'Instalação', '0', '1401')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, CST1DIGITO) "
            "VALUES ('P3', 'PARAFUSO', 'Parafuso sextavado', '2')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (5, '12', 'VENDAS', 1)",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (6, '340', 'OBRAS', 1)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE RJ', '1', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR MG', '1', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (300, 'PESSOA', '1', 'F')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF, ZFMCODMUNICIPIO) "
            "VALUES (1000, 100, '1', 'RJ', '33.000.167/0001-01', '255')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF) "
            "VALUES (2000, 200, '1', 'MG', '11444777000161')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FK_UF, CNPJ_CPF) "
            "VALUES (3000, 300, '1', 'SP', '111.444.777-35')",
            // Two maps of one printer, the first of two rates.
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, CODFISCALMFD) VALUES (1, 'MFD0001', 7)",
            "INSERT INTO ECF (PK_ECF, MFD, VLR_CANCELAMENTO, VLR_DESCONTOS, VLR_ISS, COO, CF_INICIAL, CF_FINAL, CRO, "
            "FK_EMPRESA, NUMEROMAPA) VALUES (1, 'MFD0001', 5, 3, 0, 500, 100, 150, 2, 1, 10)",
            "INSERT INTO ECF (PK_ECF, MFD, VLR_CANCELAMENTO, VLR_DESCONTOS, VLR_ISS, COO, CF_INICIAL, CF_FINAL, CRO, "
            "FK_EMPRESA, NUMEROMAPA) VALUES (2, 'MFD0001', 0, 1.5, 0, 600, 151, 190, 2, 1, 11)",
            "INSERT INTO ECF (PK_ECF, MFD, COO, CF_INICIAL, CF_FINAL, CRO, FK_EMPRESA, NUMEROMAPA) "
            "VALUES (3, 'MFD0001', 700, 191, 199, 2, 1, 0)",
            "INSERT INTO ECFFISCAL (PK_ECFFISCAL, FK_ECF, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
            "VLR_ISICMS, VLR_OUTICMS, VLR_SUBTRIB) VALUES (1, 1, '2026-03-15', 1000, 1000, 18, 180, 0, 0, 0)",
            "INSERT INTO ECFFISCAL (PK_ECFFISCAL, FK_ECF, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
            "VLR_ISICMS, VLR_OUTICMS, VLR_SUBTRIB) VALUES (2, 1, '2026-03-15', 200, 200, 7, 14, 0, 10, 0)",
            "INSERT INTO ECFFISCAL (PK_ECFFISCAL, FK_ECF, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
            "VLR_ISICMS, VLR_OUTICMS, VLR_SUBTRIB) VALUES (3, 2, '2026-03-16', 500, 500, 18, 90, 0, 0, 0)",
            "INSERT INTO ECFFISCAL (PK_ECFFISCAL, FK_ECF, DATA, VLR_LIQUIDO, BASE_ICMS, ALIQ_ICMS, VLR_ICMS, "
            "VLR_ISICMS, VLR_OUTICMS, VLR_SUBTRIB) VALUES (4, 3, '2026-03-17', 80, 80, 18, 14.4, 0, 0, 0)",
        });
        // Outgoing 123: two CFOPs; its first item shared by two cost centres.
        Nota(10, false, "123", "1", 100, 1000, "2026-03-05", 3, "1000", "0");
        Item(101, 10, 1, "P1", "5102", "UN", "2", "300", "18", "300", "54", "10", "300", "30");
        Item(102, 10, 2, "P3", "6102", "CX", "1", "700", "12", "700", "84");
        m_db.Execute({"INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, "
                      "QUANTIDADE) VALUES (1, 5, 101, 1.5)",
                      "INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, "
                      "QUANTIDADE) VALUES (2, 6, 101, 0.5)"});
        // Outgoing 124 to a person: a service with ISS, and an extra nature.
        Nota(11, false, "124", "U", 300, 3000, "2026-03-10", 3, "550", "500");
        Item(111, 11, 1, "P2", "5933", "UN", "1", "500", "0", "0", "0", "0", "0", "0", "500", "25", "5");
        m_db.Execute({"INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_CFOP, "
                      "BASEICMS, ALIQICMS, VLRICMS, VLRCONTABIL) VALUES (1, 11, '5949', 50, 18, 9, 50)",
                      "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_TIPODOC, FK_ORIGEMDOCID, DTVENCIMENTO, "
                      "VALORPARCELA) VALUES (1, 1, 15, 11, '2026-04-10', 550)"});
        // Outgoing 125, cancelled, two CFOPs.
        Nota(12, false, "125", "1", 100, 1000, "2026-03-12", 4, "300", "0");
        Item(121, 12, 1, "P1", "5102", "UN", "1", "200", "18", "200", "36");
        Item(122, 12, 2, "P3", "6102", "UN", "1", "100", "12", "100", "12");
        // Outgoing 126: six rates and two IPI rates.
        Nota(13, false, "126", "1", 100, 1000, "2026-03-20", 3, "600", "0");
        const char* taxas[] = {"12", "7", "18", "4", "25", "17"};
        const char* icms[] = {"12", "7", "18", "4", "25", "17"};
        for (int i = 0; i < 6; ++i)
            Item(131 + i, 13, i + 1, "P1", "5102", "UN", "1", "100", taxas[i], "100", icms[i], i % 2 ? "10" : "5",
                 "100", i % 2 ? "10" : "5");
        // Incoming 5001, entered on the 2nd: an item for use and consumption.
        Nota(20, true, "5001", "1", 200, 2000, "2026-02-27", 3, "210", "0", "2026-03-02");
        Item(201, 20, 1, "P3", "1556", "UN", "4", "200", "12", "200", "24", "5", "200", "10", "0", "0", "0", "1");
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    void Nota(int pk, bool entrada, const char* numero, const char* serie, int cliFor, int endereco,
              const char* emissao, int status, const char* total, const char* servico,
              const char* dataEntrada = nullptr)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(pk),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, "
                           "FK_PEDIDONOTAIMPOSTO, TOTALGERAL, TOTALSERVICO, TOTALPRODUTO, VLRFRETE, TIPOFRETE) "
                           "VALUES (%1, 1, %2, '%3', %4, %1, %5, %6, %5 - %6, 0, '1')")
                .arg(pk)
                .arg(cliFor)
                .arg(QLatin1String(numero))
                .arg(endereco)
                .arg(QLatin1String(total), QLatin1String(servico)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (%1, '%2', '%3')")
                .arg(pk)
                .arg(QLatin1String(serie), QLatin1String(emissao)),
            entrada ? QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA) "
                                     "VALUES (%1, %2, '%3')")
                          .arg(pk)
                          .arg(status)
                          .arg(QLatin1String(dataEntrada))
                    : QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, SEUPEDIDO) "
                                     "VALUES (%1, %2, 'PED-%3')")
                          .arg(pk)
                          .arg(status)
                          .arg(QLatin1String(numero)),
        });
    }

    void Item(int pk, int nota, int numero, const char* produto, const char* cfop, const char* unidade,
              const char* qtd, const char* total, const char* aliq, const char* base, const char* icms,
              const char* aliqIpi = "0", const char* baseIpi = "0", const char* ipi = "0", const char* baseIss = "0",
              const char* iss = "0", const char* aliqIss = "0", const char* consumo = "0")
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, ISENTOICMS, "
                           "OUTROSICMS, BASEIPI, VLRIPI, ISENTOIPI, OUTROSIPI, BASEISS, VLRISS) "
                           "VALUES (%1, %2, %3, 0, 0, %4, %5, 0, 0, %6, %7)")
                .arg(pk)
                .arg(QLatin1String(base), QLatin1String(icms), QLatin1String(baseIpi), QLatin1String(ipi),
                     QLatin1String(baseIss), QLatin1String(iss)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                           "FK_UNIDADEFISICA, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, SITTRIBUTARIA, QUANTIDADE, "
                           "PERCDESCONTO, VLRUNITARIO, TOTALBRUTO, TOTALLIQUIDO, ALIQICMS, ALIQIPI, ALIQISS, "
                           "FK_CLASFISCAL, DESCZFM, CONSUMO) VALUES (%1, %2, '%3', '%4', '%5', %1, %6, '00', %7, 0, "
                           "%8 / %7, %8, %8, %9, %10, %11, 1, '0', '%12')")
                .arg(pk)
                .arg(nota)
                .arg(QLatin1String(produto), QLatin1String(cfop), QLatin1String(unidade))
                .arg(numero)
                .arg(QLatin1String(qtd), QLatin1String(total), QLatin1String(aliq), QLatin1String(aliqIpi),
                     QLatin1String(aliqIss), QLatin1String(consumo)),
        });
    }

    QString Caminho() const
    {
        QDir pasta(TKxTestDatabase::WorkDir());
        pasta.mkpath(QStringLiteral("liberacaofiscal"));
        return pasta.filePath(QStringLiteral("liberacaofiscal/FISCAL_%1.TXT"))
            .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void Prepara(TFiscalHandle& h)
    {
        h.Empresa = 1;
        h.DataInicial = QDate(2026, 3, 1);
        h.DataFinal = QDate(2026, 3, 31);
        h.ConsumidorFinal = 99;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
};

TEST_F(LiberacaoFiscalMes, MonthMatchesItsReferenceAndTheRecordTables)
{
    TFiscalHandle h;
    Prepara(h);
    h.GerarVencimentos = false;
    TKxScriptedMessageSink mensagens;
    const QString arquivo = Caminho();
    ASSERT_TRUE(TFiscalFacade::GeraArquivo(h, arquivo, QString(), QString(), true, false, false));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    const QByteArray gerado = Le(arquivo);
    EXPECT_EQ(VerificaArquivo(gerado), QStringList());
    const QByteArray referencia = Le(QStringLiteral(KOVA_FISCALBOOKS_TEST_DATA "/liberacaofiscal_marco.txt"));
    EXPECT_FALSE(referencia.isEmpty());
    EXPECT_EQ(gerado, referencia);

    // What the reference shows, line by line.
    const QList<QByteArray> linhas = Linhas(gerado);
    QList<QByteArray> lct;
    for (const QByteArray& l : linhas)
        if (l.startsWith("LCT"))
            lct << l;
    // 5001 (1), 123 in two CFOPs (2, 3), 124 (4), the cancelled 125 skips 5 and 6,
    // 126 (7), the extra nature of 124 (8), the maps (9, 10); by note number.
    QStringList numeros;
    for (const QByteArray& l : lct)
        numeros << QString::fromLatin1(Campo(l, 4, 8) + "/" + Campo(l, 9, 18).trimmed());
    EXPECT_EQ(numeros, (QStringList{"00009/000100", "00002/000123", "00003/000123", "00004/000124",
                                    "00008/000124", "00007/000126", "00010/000151", "00001/005001"}));
    EXPECT_EQ(linhas.last().left(11), QByteArray("CAN03000125"));
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const QByteArray& l) { return l.startsWith("CAN"); }),
              1);
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const QByteArray& l) { return l.startsWith("VEN"); }),
              0);
}

// The export itself, entry by entry: what each pass gives from the database.
TEST_F(LiberacaoFiscalMes, PassesGiveTheirEntriesFromTheSelections)
{
    TFiscalHandle h;
    Prepara(h);
    TKxScriptedMessageSink mensagens;
    ASSERT_TRUE(h.GeraArquivo(Caminho(), false, QString(), QString(), true, false));
    auto lancamento = [&](int nlct) -> const TFiscalHandle::TLancamento& {
        for (const auto& l : h.Lancamentos)
            if (l.Nlct == nlct)
                return l;
        static const TFiscalHandle::TLancamento nenhum;
        ADD_FAILURE() << "sem lançamento " << nlct;
        return nenhum;
    };
    ASSERT_EQ(h.Lancamentos.size(), 8);
    // Incoming use and consumption: the ICMS base as other only, IPI base and value as other.
    const auto& entrada = lancamento(1);
    EXPECT_EQ(entrada.DtEnt, QDate(2026, 3, 2));
    EXPECT_EQ(entrada.IcmOut[0], TKxDecimal(200, 0));
    EXPECT_EQ(entrada.BscIcm[0], TKxDecimal());
    EXPECT_EQ(entrada.IpiOut1, TKxDecimal(210, 0));
    EXPECT_EQ(entrada.ForCliCgc, QStringLiteral("11444777000161"));
    // 123 in 5.102: its party's free-trade-zone code and the order reference of the note.
    const auto& nota123 = lancamento(2);
    EXPECT_EQ(nota123.NatOp, QStringLiteral("5102"));
    EXPECT_EQ(nota123.CodZfm, 255);
    EXPECT_EQ(nota123.SeuPedidoNf, QStringLiteral("PED-123"));
    EXPECT_EQ(nota123.PerIpi1, TKxDecimal(10, 0));
    // 124: ISS in slot 1, the service code of the product, the extra nature in the note's value.
    const auto& nota124 = lancamento(4);
    EXPECT_EQ(nota124.BscIcm[0], TKxDecimal(500, 0));
    EXPECT_EQ(nota124.VlrIcm[0], TKxDecimal(25, 0));
    EXPECT_EQ(nota124.PerIcm[0], TKxDecimal(5, 0));
    EXPECT_EQ(nota124.LctCodSrv, QStringLiteral("1401"));
    EXPECT_EQ(nota124.VlNf, TKxDecimal(600, 0));
    // With instalments asked, the service note gets its title.
    ASSERT_EQ(h.Vencimentos.size(), 1);
    EXPECT_EQ(h.Vencimentos[0].Nlct, 4);
    EXPECT_EQ(h.Vencimentos[0].Valor, TKxDecimal(550, 0));
    // 126: six rates, the sixth has no slot; mixed IPI rates give 0.
    const auto& nota126 = lancamento(7);
    EXPECT_EQ(nota126.PerIcm[0], TKxDecimal(12, 0));
    EXPECT_EQ(nota126.PerIcm[4], TKxDecimal(25, 0));
    EXPECT_EQ(nota126.PerIpi1, TKxDecimal());
    // The extra nature: its own entry, its accounting value, one classification of the first item.
    const auto& extra = lancamento(8);
    EXPECT_EQ(extra.NatOp, QStringLiteral("5949"));
    EXPECT_EQ(extra.VlCtb, TKxDecimal(50, 0));
    EXPECT_EQ(extra.BscIcm[0], TKxDecimal(50, 0));
    EXPECT_EQ(extra.CodZfm, 0);
    int classificacoesExtra = 0;
    for (const auto& c : h.Classificacoes)
        if (c.Nlct == 8) {
            ++classificacoesExtra;
            EXPECT_EQ(c.QtdCla, TKxDecimal(1, 0));
            EXPECT_EQ(c.VlrPro, TKxDecimal(50, 0));
            EXPECT_EQ(c.PkProduto, QStringLiteral("P2"));
            EXPECT_EQ(c.CodCla, QStringLiteral("8471.30.19-00002"));
        }
    EXPECT_EQ(classificacoesExtra, 1);
    // Maps: the final consumer, the whole net value of the map, its rates in its slots.
    const auto& mapa = lancamento(9);
    EXPECT_EQ(mapa.ForCli, QStringLiteral("     00099-0"));
    EXPECT_EQ(mapa.VlNf, TKxDecimal(1200, 0));
    EXPECT_EQ(mapa.PerIcm[0], TKxDecimal(7, 0));
    EXPECT_EQ(mapa.PerIcm[1], TKxDecimal(18, 0));
    EXPECT_EQ(mapa.IcmOut[0], TKxDecimal(10, 0));
    ASSERT_EQ(h.MapasEcf.size(), 2);
    EXPECT_EQ(h.MapasEcf[0].CodMaq, 7);
    EXPECT_EQ(h.MapasEcf[0].LeitZ, 500);
}

TEST_F(LiberacaoFiscalMes, KindsSeriesAndKeysNarrowTheExport)
{
    struct TCaso {
        const char* nome;
        bool entrada, todas, saida;
        const char* serie;
        const char* notas;
        QStringList notasEsperadas;
    };
    const TCaso casos[] = {
        {"entradas", true, false, false, "", "", {"005001"}},
        {"saídas com mapas", false, false, true, "", "",
         {"000100", "000123", "000123", "000124", "000124", "000126", "000151"}},
        {"série U (a natureza extra não tem filtro)", false, false, true, "U", "",
         {"000100", "000124", "000124", "000151"}},
        {"só a nota 13", false, false, true, "", "13", {"000100", "000124", "000126", "000151"}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiscalHandle h;
        Prepara(h);
        TKxScriptedMessageSink mensagens;
        h.GeraArquivo(Caminho(), c.entrada, QString::fromLatin1(c.notas), QString::fromLatin1(c.serie), c.todas,
                      c.saida);
        QStringList notas;
        for (const QByteArray& l : Linhas(Le(Caminho())))
            if (l.startsWith("LCT"))
                notas << QString::fromLatin1(Campo(l, 9, 18)).trimmed();
        EXPECT_EQ(notas, c.notasEsperadas);
    }
}

TEST_F(LiberacaoFiscalMes, NoteKeysThatAreNotNumbersAreRefused)
{
    TFiscalHandle h;
    Prepara(h);
    TKxScriptedMessageSink mensagens;
    try {
        h.GeraArquivo(Caminho(), false, QStringLiteral("13) OR (1=1"), QString(), false, true);
        FAIL() << "aceitou";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Chave de nota inválida"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(Caminho()));
}

TEST_F(LiberacaoFiscalMes, NoteListOfEachKindAndTheMapList)
{
    TFiscalHandle h;
    Prepara(h);
    auto numeros = [&] {
        QStringList n;
        TKxDataSet* ds = h.ListaNotas();
        for (ds->First(); !ds->Eof(); ds->Next())
            n << ds->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
        return n;
    };
    m_db.Execute({"INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, NUMERONFE) VALUES (1, 13, '9126')"});
    h.CarregaNotas(1, QString(), false);
    EXPECT_EQ(numeros(), (QStringList{"123", "124", "Nota: 126 / NF-e: 9126"}));
    EXPECT_EQ(h.ListaMapas()->RecordCount(), 2);
    h.CarregaNotas(1, QString(), true);
    EXPECT_EQ(numeros().size(), 4);
    h.CarregaNotas(2, QString(), true);
    EXPECT_EQ(numeros(), QStringList{"5001"});
    EXPECT_FALSE(h.ListaMapas()->Active());
    h.CarregaNotas(3, QStringLiteral("1"), true);
    EXPECT_EQ(numeros(), (QStringList{"123", "125", "5001", "Nota: 126 / NF-e: 9126"}));
    h.Cliente = 200;
    h.CarregaNotas(3, QString(), true);
    EXPECT_EQ(numeros(), QStringList{"5001"});
}

} // namespace
